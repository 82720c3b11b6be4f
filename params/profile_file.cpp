/*
 * Reads and writes an INI file through the Windows private-profile calls, all against m_path.
 * Reads go through one work buffer, and name lists grow that buffer until they fit. Each operation
 * returns a CProfileFile status code instead of throwing.
 */
#include "params/profile_file.h"

#include <cstring>
#include <new>

#include "winapi/winbase.h"

namespace {

CString ModuleFilePath() {
    // Linux paths may be longer than MAX_PATH: grow until the path is not cut.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::unique_ptr<char[]> buffer(new char[size]());
        const DWORD length = GetModuleFileNameA(nullptr, buffer.get(), size);
        // GetModuleFileNameA returns the full size when it cuts the path, so a smaller length
        // means the whole path fit.
        if (length < size) {
            return CString(buffer.get(), length);
        }
    }
    return CString();
}

}  // namespace

CProfileFile::CProfileFile(const CString& path)
    : m_buffer(new (std::nothrow) char[kBufferSize]),
      m_bufferSize(kBufferSize),
      m_path(path.empty() ? DefaultPath() : path) {}

CProfileFile::~CProfileFile() = default;

CString CProfileFile::DefaultPath() {
    CString path = ModuleFilePath();
    // Only the file name's own extension counts: a dot in a folder name is not one.
    const size_t nameStart = path.find_last_of('/') + 1;  // 0 when there is no folder
    const size_t dot = path.find_last_of('.');
    // "/opt/tool.exe" becomes "/opt/tool.INI", while "/opt/a.b/tool" keeps its dot and becomes
    // "/opt/a.b/tool.INI". A dot at nameStart, as in a name starting with a dot, is not treated as
    // an extension.
    if (dot != CString::npos && dot > nameStart) {
        path.erase(dot);
    }
    return path + ".INI";
}

int CProfileFile::ReadNames(const char* section, CStringList& names) {
    names.clear();
    for (;;) {
        if (!m_buffer) {
            return kStatusNoBuffer;
        }
        char* buffer = m_buffer.get();
        const DWORD length =
            section == nullptr
                ? GetPrivateProfileSectionNamesA(buffer, m_bufferSize, m_path.c_str())
                : GetPrivateProfileStringA(section, nullptr, "", buffer, m_bufferSize,
                                           m_path.c_str());
        // nSize - 2 says the list was cut: read it again into a buffer twice as large.
        if (length + 2 == m_bufferSize) {
            m_bufferSize *= 2;
            // If this allocation fails, the next pass returns kStatusNoBuffer.
            m_buffer.reset(new (std::nothrow) char[m_bufferSize]);
            continue;
        }
        // The names are separated by NULs. strnlen stops at the returned length, and an empty name
        // marks the end of the list.
        for (size_t at = 0; at < length;) {
            const size_t nameLength = strnlen(buffer + at, length - at);
            if (nameLength == 0) {
                break;
            }
            names.emplace_back(buffer + at, nameLength);
            at += nameLength + 1;
        }
        return kStatusOk;
    }
}

int CProfileFile::GetSectionNames(CStringList& names) { return ReadNames(nullptr, names); }

int CProfileFile::GetKeyNames(const CString& section, CStringList& names) {
    return ReadNames(section.c_str(), names);
}

int CProfileFile::ReadString(const CString& section, const CString& key, CString& value) {
    value.clear();
    if (!m_buffer) {
        return kStatusNoBuffer;
    }
    // A missing key gets the "" default and reads as empty. The buffer is not grown here.
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", m_buffer.get(),
                                                  m_bufferSize, m_path.c_str());
    value.assign(m_buffer.get(), length);
    return kStatusOk;
}

int CProfileFile::WriteString(const CString& section, const CString& key, const CString& value) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), m_path.c_str())
               ? kStatusOk
               : kStatusWriteFailed;
}

int CProfileFile::DeleteSection(const CString& section) {
    // A null key deletes the whole section with all its keys.
    return WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, m_path.c_str())
               ? kStatusOk
               : kStatusWriteFailed;
}
