#include "params/param_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "params/name_text.h"
#include "params/parse_hex.h"

const ParamKeyRow ParamKeyTable[kParamKeyCount] = {
    {"MODELNAME", kFieldModelName},
    {"ATAPI", kFieldAtapi},
    {"TC_ENABLE", kFieldTypeCodeEnable},
    {"TC_OFFSET", kFieldTypeCodeOffset},
};

namespace {

const char kFlagTrue[] = "TRUE";
const char kFlagFalse[] = "FALSE";

// What the profile format takes for blanks around a value: also form feeds, vertical tabs and
// the DOS end-of-file mark.
bool IsBlank(char c) { return c != '\0' && std::strchr(" \t\v\f\x1a", c) != nullptr; }

// The profile format drops blanks around a value and one pair of enclosing quotes; a value
// that would lose either is stored inside quotes, so that it reads back unchanged.
CString Quoted(const CString& value) {
    const bool outerBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool enclosed = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                          value.back() == value.front();
    return outerBlank || enclosed ? "\"" + value + "\"" : value;
}

// Sections are found without regard to letter case, so two such entries would become one.
bool HasNameClash(const CDriveParamList& list) {
    for (auto a = list.begin(); a != list.end(); ++a) {
        for (auto b = list.begin(); b != a; ++b) {
            if (SameSectionName(a->productName, b->productName)) {
                return true;
            }
        }
    }
    return false;
}

// A section name that no entry of the list has.
CString UnusedSectionName(const CDriveParamList& list) {
    CString name = "cdrwupdate";
    while (std::any_of(list.begin(), list.end(), [&](const DriveParam& param) {
        return SameSectionName(param.productName, name);
    })) {
        name += '~';
    }
    return name;
}

}  // namespace

CParamFile::CParamFile(const CString& path) : CProfileFile(path), m_status(kStatusOk) {}

CParamFile::~CParamFile() = default;

bool CParamFile::Load(CDriveParamList& list) {
    list.clear();
    m_section.clear();
    m_key.clear();
    m_status = kStatusOk;

    // Taken before the reads: a change made while they run counts as a change.
    m_loadedStamp = StampOf(GetPath());
    CStringList sections;
    m_status = GetSectionNames(sections);
    if (m_status != kStatusOk) {
        return false;
    }
    bool read = false;
    for (const CString& section : sections) {
        m_section = section;
        CStringList keys;
        m_status = GetKeyNames(m_section, keys);
        DriveParam param;
        param.productName = section;
        param.typeCodeOffset = 4;
        param.atapi = 1;
        param.typeCodeEnable = 1;
        for (const CString& key : keys) {
            m_key = key;
            m_status = ReadString(m_section, m_key, m_value);
            for (const ParamKeyRow& row : ParamKeyTable) {
                if (m_key != row.key) {
                    continue;
                }
                switch (row.field) {
                    case kFieldModelName:
                        param.modelName = m_value;
                        break;
                    case kFieldAtapi:
                        param.atapi = m_value == kFlagTrue ? 1 : 0;
                        break;
                    case kFieldTypeCodeEnable:
                        param.typeCodeEnable = m_value == kFlagTrue ? 1 : 0;
                        break;
                    case kFieldTypeCodeOffset:
                        param.typeCodeOffset = ParseHex(m_value);
                        break;
                }
            }
        }
        list.push_back(param);
        read = true;
    }
    return read;
}

CString CParamFile::ValueText(ParamField field, const DriveParam& param) const {
    switch (field) {
        case kFieldModelName:
            return Quoted(param.modelName);
        case kFieldAtapi:
            return param.atapi == 1 ? kFlagTrue : kFlagFalse;
        case kFieldTypeCodeEnable:
            return param.typeCodeEnable == 1 ? kFlagTrue : kFlagFalse;
        case kFieldTypeCodeOffset: {
            char text[16];
            std::snprintf(text, sizeof text, "%lX",
                          static_cast<unsigned long>(param.typeCodeOffset));
            return text;
        }
    }
    return CString();
}

bool CParamFile::WriteEntry(const DriveParam& param) {
    m_section = param.productName;
    m_status = kStatusOk;
    bool ok = true;
    for (const ParamKeyRow& row : ParamKeyTable) {
        m_key = row.key;
        m_value = ValueText(row.field, param);
        if (m_value.empty()) {
            continue;  // an empty model name is left out
        }
        m_status = WriteString(m_section, m_key, m_value);
        if (m_status != kStatusOk) {
            ok = false;
        }
    }
    if (!ok) {
        m_status = kStatusWriteFailed;
    }
    return ok;
}

int CParamFile::DeleteAllSections() { return DeleteSectionsOtherThan(CString()); }

int CParamFile::DeleteSectionsOtherThan(const CString& kept) {
    CStringList sections;
    m_status = GetSectionNames(sections);
    if (m_status != kStatusOk) {
        return m_status;
    }
    for (const CString& section : sections) {
        if (SameSectionName(section, kept)) {
            continue;
        }
        m_section = section;
        m_status = DeleteSection(m_section);
        if (m_status != kStatusOk) {
            break;
        }
    }
    return m_status;
}

bool CParamFile::ChangedOnDisk() const { return StampOf(GetPath()) != m_loadedStamp; }

bool CParamFile::Save(const CDriveParamList& list) {
    namespace fs = std::filesystem;
    m_section.clear();
    m_key.clear();
    m_status = kStatusOk;
    if (HasNameClash(list)) {
        m_status = kStatusWriteFailed;
        return false;
    }

    // Through a symbolic link, the file it names is replaced and the link stays: the draft goes
    // beside that file. A link that leads nowhere has no file to replace.
    std::error_code ec;
    CString target = GetPath();
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec) {
            m_status = kStatusWriteFailed;
            return false;
        }
        target = resolved.string();
    }
    // Named by the process, so that two editors never share a draft; one that a killed editor
    // left is removed by the next save of the file.
    const CString draft = target + "." + std::to_string(GetCurrentProcessId()) + ".saving";
    const bool existed = fs::exists(target, ec);
    fs::remove(draft, ec);

    // Build the new file from a copy of the old one, with the same operations that would
    // change the file in place, then put it in the old one's place in one step.
    bool ok = !existed || fs::copy_file(target, draft, fs::copy_options::overwrite_existing, ec);
    // The copy is ours to write whatever the file's mode; ReplaceFileA gives it that mode back.
    fs::permissions(draft, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    ec);
    const CString path = GetPath();
    SetPath(draft);
    // Lines that the profile functions add take the line ends of the file. A file whose every
    // line belongs to a section would have none left between the deletes and the writes, so a
    // section of the save's own keeps them until the entries are in.
    const CString holder = existed ? UnusedSectionName(list) : CString();
    if (ok && !holder.empty()) {
        m_status = WriteString(holder, "KEEP", "1");
        ok = m_status == kStatusOk;
    }
    ok = ok && DeleteSectionsOtherThan(holder) == kStatusOk;
    for (auto it = list.begin(); ok && it != list.end(); ++it) {
        ok = WriteEntry(*it);
    }
    if (ok && !holder.empty()) {
        m_status = DeleteSection(holder);
        ok = m_status == kStatusOk;
    }
    SetPath(path);

    // Flushed, renamed over the file (which keeps its mode and owner), the folder synced: a
    // power loss leaves one of the two. A read-only file is refused here.
    if (ok && fs::exists(draft, ec)) {
        ok = existed ? ReplaceFileA(target.c_str(), draft.c_str(), nullptr, 0, nullptr, nullptr)
                     : MoveFileExA(draft.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (ok) {
        m_loadedStamp = StampOf(path);
    } else {
        m_status = kStatusWriteFailed;
    }
    // No draft stays behind, whatever happened.
    fs::remove(draft, ec);
    return ok;
}
