#include "params/param_file_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/file.h"

namespace {

const char kBlanks[] = " \t\v\f\x1a";

// What an INI file could hold: a blank line, a comment, a section header or key=value.
bool IsIniLine(const CString& line) {
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == CString::npos) {
        return true;
    }
    return line[first] == ';' || (line[first] == '[' && line.find(']', first) != CString::npos) ||
           line.find('=') != CString::npos;
}

// The text of a UTF-16 LE file as far as the test needs it: ASCII stays, any other character
// becomes one byte that is none of the format's marks; a NUL character stays a NUL.
CString NarrowedUtf16(const CString& bytes) {
    CString text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(bytes[i]) |
                              static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return text;
}

bool ReadWhole(const CString& path, CString& bytes) {
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
        return false;
    }
    try {
        char buffer[65536];
        for (UINT got; (got = file.Read(buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, got);
        }
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

bool IsParameterFileText(const CString& bytes) {
    const bool utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0;
    const CString text = utf16 ? NarrowedUtf16(bytes) : bytes;
    if (text.find('\0') != CString::npos) {
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    for (size_t start = 0; start < text.size();) {
        const size_t stop = std::min(text.find_first_of("\r\n", start), text.size());
        if (IsIniLine(text.substr(start, stop - start))) {
            return true;
        }
        start = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
    return false;
}

}  // namespace

ParamFileKind CheckParamFile(const CString& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(path, ec));
    if (!fs::exists(fs::status(path, ec))) {
        return link ? ParamFileKind::kLinkLeadsNowhere : ParamFileKind::kMissing;
    }
    CString bytes;
    if (!ReadWhole(path, bytes)) {
        return ParamFileKind::kParameterFile;  // unreadable: reads as empty, is never replaced
    }
    return IsParameterFileText(bytes) ? ParamFileKind::kParameterFile
                                      : ParamFileKind::kNotParameterFile;
}
