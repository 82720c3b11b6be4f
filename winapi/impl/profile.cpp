// Private-profile (INI) files over real files, following the behaviour of the Windows
// functions:
// - CR, LF and CR LF all end a line; spaces, tabs, form feeds, vertical tabs and the DOS
//   end-of-file mark (0x1A) around names and values are blanks and ignored;
// - a section starts with a line "[name]", the name running to the last ']' of the line;
//   inside it, "key=value" lines; a line whose first non-blank character is ';' is a comment;
// - a NUL byte ends the name or value it is in, so the program never gets one inside a text;
// - section and key names match without regard to letter case; a lookup takes the first match
//   in file order, and name lists hold every name as often as the file has it;
// - a value enclosed in matching quotes (" or ') is read without them;
// - name lists are strings each ended by a NUL, the list ended by an empty string.
// Text that is not UTF-8 is taken as Shift-JIS, the code page of the Japanese Windows that
// such files come from: the byte after a lead byte belongs to its character, and is never taken
// for a ']' or compared as a letter. profile_text.h says how files are decoded.
// Reads go through a cache of parsed files (profile_cache.h), as on Windows. Every write
// replaces the file as a whole (file_replace.h): the new text goes into a file beside it,
// which is then renamed over it, so a failure or a crash of the program never leaves a
// half-written file. Through a symbolic link, the file it names is read and replaced; a link
// that leads nowhere is neither. A read-only file is never replaced. (Like Windows' cached
// profile writes, one write is not synced to the disk: a caller that must have the result on
// disk before it goes on flushes it itself, as the parameter editor's save does.)
// Lines that the write does not concern (comments, unknown lines) are kept byte for byte, with
// their line ends; lines it adds take the file's first line end, and a new file CR LF.
// Names and values that a file cannot hold so that they read back the same (a line break,
// blanks around a name, an empty name, text that a UTF-16 file cannot hold...) are refused
// with ERROR_INVALID_PARAMETER instead of being written.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/profile_names.h"
#include "winapi/impl/file_replace.h"
#include "winapi/impl/profile_cache.h"
#include "winapi/winbase.h"

namespace {

using winapi::ProfileIndex;
using winapi::ProfileLine;
using winapi::ProfileText;

ProfileLine Parse(const std::string& raw) { return winapi::ParseProfileLine(raw); }

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// One profile file as lines, changed by a write.
struct Profile {
    ProfileText file;

    ProfileLine ParseLine(size_t i) const { return Parse(file.lines[i].text); }

    // Lines [header, end) of the first section of this name; header is npos when absent.
    void FindSection(const std::string& name, size_t& header, size_t& end) const {
        header = std::string::npos;
        end = file.lines.size();
        for (size_t i = 0; i < file.lines.size(); ++i) {
            const ProfileLine line = ParseLine(i);
            if (line.kind != ProfileLine::kSection) {
                continue;
            }
            if (header != std::string::npos) {
                end = i;
                return;
            }
            if (profile_names::SameProfileName(line.name, name)) {
                header = i;
            }
        }
    }

    // The first line of the key inside [header, end), or npos.
    size_t FindKey(size_t header, size_t end, const std::string& key) const {
        for (size_t i = header + 1; i < end; ++i) {
            const ProfileLine line = ParseLine(i);
            if (line.kind == ProfileLine::kKey && profile_names::SameProfileName(line.name, key)) {
                return i;
            }
        }
        return std::string::npos;
    }

    // Puts a new line before line `at`; a last line without a line end gets one first.
    void Insert(size_t at, const std::string& line) {
        const std::string end = file.NewLineEnd();
        if (at > 0 && file.lines[at - 1].end.empty()) {
            file.lines[at - 1].end = end;
        }
        file.lines.insert(file.lines.begin() + static_cast<long>(at), {line, end});
    }

    void Erase(size_t first, size_t end) {
        file.lines.erase(file.lines.begin() + static_cast<long>(first),
                         file.lines.begin() + static_cast<long>(end));
    }
};

std::shared_ptr<const ProfileIndex> Read(LPCSTR path) {
    std::shared_ptr<const ProfileIndex> profile;
    winapi::ReadProfile(path != nullptr ? path : "", profile);
    return profile;
}

// Copies a name list ("a\0b\0\0") into the caller's buffer. A list that does not fit is cut
// and ended by two NULs, and the result is then nSize - 2, as Windows does.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size > 1) {
            buffer[1] = '\0';
        }
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// Every section in file order, namesakes included, as Windows lists them; an empty name
// would end the list early.
std::vector<std::string> SectionNames(const ProfileIndex& profile) {
    std::vector<std::string> names;
    for (const size_t header : profile.headers()) {
        if (!profile.line(header).name.empty()) {
            names.push_back(profile.line(header).name);
        }
    }
    return names;
}

std::vector<std::string> KeyNames(const ProfileIndex& profile, const std::string& section) {
    std::vector<std::string> names;
    size_t header, end;
    profile.FindSection(section, header, end);
    if (header == std::string::npos) {
        return names;
    }
    for (size_t i = header + 1; i < end; ++i) {
        const ProfileLine& line = profile.line(i);
        if (line.kind == ProfileLine::kKey && !line.name.empty()) {
            names.push_back(line.name);
        }
    }
    return names;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Whether the line "[name]" reads back as the section `name`.
bool StorableSection(const std::string& name) {
    const ProfileLine line = Parse("[" + name + "]");
    return !name.empty() && !HasLineBreak(name) && line.kind == ProfileLine::kSection &&
           line.name == name;
}

// Whether a line "name=..." reads back as the key `name`.
bool StorableKey(const std::string& name) {
    const ProfileLine line = Parse(name + "=");
    return !name.empty() && !HasLineBreak(name) && line.kind == ProfileLine::kKey &&
           line.name == name;
}

}  // namespace

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize,
                                            LPCSTR lpFileName) {
    return CopyList(SectionNames(*Read(lpFileName)), lpszReturnBuffer, nSize);
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    const std::shared_ptr<const ProfileIndex> profile = Read(lpFileName);
    if (lpAppName == nullptr) {
        return CopyList(SectionNames(*profile), lpReturnedString, nSize);
    }
    if (lpKeyName == nullptr) {
        return CopyList(KeyNames(*profile, lpAppName), lpReturnedString, nSize);
    }
    if (lpReturnedString == nullptr || nSize == 0) {
        return 0;
    }
    // The default loses its trailing blanks, as documented.
    std::string value = lpDefault != nullptr ? lpDefault : "";
    value.erase(value.find_last_not_of(winapi::kProfileBlanks) + 1);
    size_t header, end;
    profile->FindSection(lpAppName, header, end);
    if (header != std::string::npos) {
        const size_t key = profile->FindKey(header, end, lpKeyName);
        if (key != std::string::npos) {
            value = Unquote(profile->line(key).value);
        }
    }
    const size_t length = std::min<size_t>(value.size(), nSize - 1);
    std::memcpy(lpReturnedString, value.data(), length);
    lpReturnedString[length] = '\0';
    return static_cast<DWORD>(length);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName) {
    if (lpAppName == nullptr && lpKeyName == nullptr && lpString == nullptr) {
        return TRUE;  // flushes the cache on Windows; writes are never held back here
    }
    if (lpAppName == nullptr || lpFileName == nullptr || !StorableSection(lpAppName) ||
        (lpKeyName != nullptr && !StorableKey(lpKeyName)) ||
        (lpString != nullptr && HasLineBreak(lpString))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string target;
    const DWORD resolved = winapi::FinalTarget(lpFileName, target);
    if (resolved != ERROR_SUCCESS) {
        SetLastError(resolved);  // a link that leads nowhere: nothing to write into
        return FALSE;
    }
    std::shared_ptr<const ProfileIndex> read;
    if (winapi::ReadProfile(target.c_str(), read) == winapi::ProfileRead::kFailed) {
        SetLastError(ERROR_ACCESS_DENIED);  // never replace a file that could not be read
        return FALSE;
    }
    Profile profile{read->text()};
    const bool deleting = lpKeyName == nullptr || lpString == nullptr;
    if (!deleting && !(profile.file.CanHold(lpAppName) && profile.file.CanHold(lpKeyName) &&
                       profile.file.CanHold(lpString))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t header, end;
    profile.FindSection(lpAppName, header, end);
    if (deleting) {
        if (header == std::string::npos) {
            return TRUE;
        }
        // A later section or key of the same name is hidden behind the first; it goes too,
        // so that what the caller deleted does not come back.
        if (lpKeyName == nullptr) {
            while (header != std::string::npos) {
                profile.Erase(header, end);
                profile.FindSection(lpAppName, header, end);
            }
        } else {
            size_t key = profile.FindKey(header, end, lpKeyName);
            if (key == std::string::npos) {
                return TRUE;
            }
            while (key != std::string::npos) {
                profile.Erase(key, key + 1);
                profile.FindSection(lpAppName, header, end);
                key = profile.FindKey(header, end, lpKeyName);
            }
        }
    } else if (header == std::string::npos) {
        profile.Insert(profile.file.lines.size(), std::string("[") + lpAppName + "]");
        profile.Insert(profile.file.lines.size(), std::string(lpKeyName) + "=" + lpString);
    } else {
        const size_t key = profile.FindKey(header, end, lpKeyName);
        if (key != std::string::npos) {
            // Keep the key's spelling as the file has it.
            profile.file.lines[key].text = profile.ParseLine(key).name + "=" + lpString;
        } else {
            // After the section's last non-blank line, so blank lines stay between sections.
            size_t at = end;
            while (at > header + 1 &&
                   winapi::TrimProfileBlanks(profile.file.lines[at - 1].text).empty()) {
                --at;
            }
            profile.Insert(at, std::string(lpKeyName) + "=" + lpString);
        }
    }
    const DWORD error = winapi::ReplaceContents(target, profile.file.Encode());
    winapi::ForgetProfile(target.c_str());
    winapi::ForgetProfile(lpFileName);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
