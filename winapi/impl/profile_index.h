// The lines of a profile file as the profile functions understand them, with its sections
// indexed by name, so that a lookup does not walk the whole file.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "winapi/impl/profile_text.h"

namespace winapi {

extern const char kProfileBlanks[];  // around names and values: ignored

std::string TrimProfileBlanks(const std::string& text);

struct ProfileLine {
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string name;   // section or key name, up to a NUL, without blanks around it
    std::string value;  // key value, quotes kept
};

ProfileLine ParseProfileLine(const std::string& raw);

class ProfileIndex {
  public:
    explicit ProfileIndex(ProfileText text);

    const ProfileText& text() const { return m_text; }
    const ProfileLine& line(size_t i) const { return m_lines[i]; }
    // Every section header in file order.
    const std::vector<size_t>& headers() const { return m_headers; }
    // Lines [header, end) of the first section of this name; header is npos when absent.
    void FindSection(const std::string& name, size_t& header, size_t& end) const;
    // The first line of the key inside [header, end), or npos.
    size_t FindKey(size_t header, size_t end, const std::string& key) const;

  private:
    ProfileText m_text;
    std::vector<ProfileLine> m_lines;
    std::vector<size_t> m_headers;
    // Headers by their name with ASCII letters upper-cased: names that are one
    // (SameProfileName) always share a bucket.
    std::unordered_map<std::string, std::vector<size_t>> m_byName;
};

}  // namespace winapi
