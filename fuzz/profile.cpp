// The private-profile functions over a file made from the input: name lists into buffers of
// any size, every value, then a write and a delete, each read back; a write leaves the other
// sections as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/profile_names.h"
#include "winapi/windows.h"

namespace {

std::vector<std::string> SplitList(const std::vector<char>& list, DWORD length) {
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && list[at] != '\0'; at += names.back().size() + 1) {
        names.emplace_back(&list[at]);
    }
    return names;
}

std::string Read(const std::string& file, const std::string& section, const std::string& key) {
    char value[256];
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", value,
                                                  sizeof value, file.c_str());
    if (length >= sizeof value || std::strlen(value) != length) std::abort();
    return value;
}

struct Entry {
    std::string section, key, value;
};

// Every value of the file as the profile functions read it.
std::vector<Entry> Entries(const std::string& file, size_t size) {
    std::vector<Entry> entries;
    std::vector<char> list(size * 2 + 2);
    const DWORD length =
        GetPrivateProfileSectionNamesA(list.data(), static_cast<DWORD>(list.size()), file.c_str());
    for (const std::string& section : SplitList(list, length)) {
        std::vector<char> keys(size * 2 + 2);
        const DWORD keysLength =
            GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(),
                                     static_cast<DWORD>(keys.size()), file.c_str());
        for (const std::string& key : SplitList(keys, keysLength)) {
            entries.push_back({section, key, Read(file, section, key)});
        }
    }
    return entries;
}

// A value that reads back as written: no blanks around it, not in quotes, no NUL.
bool ReadsBackAsWritten(const std::string& value) {
    if (value.empty()) return true;
    const char* blanks = " \t\v\f\x1a";
    if (std::strchr(blanks, value.front()) || std::strchr(blanks, value.back())) return false;
    return value.front() != '"' && value.front() != '\'';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallEmptyMachine();
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(32);
    const DWORD smallSize = input.ConsumeIntegralInRange<DWORD>(0, 24);
    fuzz::TempFolder folder;
    const std::string file = folder.Write("test.ini", input.ConsumeRemainingBytesAsString());

    // A list ends in two NULs, also when it is cut (to nSize - 2 characters) to fit.
    std::vector<char> small(smallSize + 1, 'x');
    const DWORD cut = GetPrivateProfileSectionNamesA(small.data(), smallSize, file.c_str());
    if (smallSize >= 1 && (cut >= smallSize || small[cut] != '\0')) std::abort();
    if (cut > 0 && small[cut - 1] != '\0' && cut + 2 != smallSize) std::abort();
    if (small[smallSize] != 'x') std::abort();  // nothing past the buffer

    const std::vector<Entry> before = Entries(file, size);
    if (WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
        const std::string written = value.substr(0, value.find('\0'));
        if (ReadsBackAsWritten(written) && Read(file, section, key) != written) std::abort();
        // Other sections are left as they were.
        for (const Entry& entry : before) {
            if (!profile_names::SameProfileName(entry.section, section.c_str()) &&
                Read(file, entry.section, entry.key) != entry.value) {
                std::abort();
            }
        }
        if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str())) {
            std::abort();
        }
        if (Read(file, section, key) != "<none>") std::abort();
    }
    WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
    return 0;
}
