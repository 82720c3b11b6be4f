/*
 * Parses profile lines into sections, keys and other lines, and indexes the section headers. The
 * constructor parses each line of a ProfileText into a ProfileLine at the same position, records
 * header positions in ascending order and buckets them by ASCII-uppercased name. FindSection uses
 * the bucket to find the first header whose name matches by SameProfileName, and uses the sorted
 * header list to find where that section ends. FindKey then scans only that range.
 */
#include "winapi/impl/profile_index.h"

#include <algorithm>

#include "text/profile_names.h"

namespace winapi {

namespace {

using profile_names::IsShiftJisLeadByte;
using profile_names::IsUtf8;

// The last ']' of the text that is a character of its own, or npos.
size_t LastCloseBracket(const std::string& text) {
    // In UTF-8 no byte of a multibyte character equals ']', so rfind finds a real bracket.
    // Otherwise the text is walked as Shift-JIS and each lead byte's trail byte is skipped,
    // because a trail byte can equal ']'.
    if (IsUtf8(text)) {
        return text.rfind(']');
    }
    size_t found = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsShiftJisLeadByte(text[i])) {
            ++i;
        } else if (text[i] == ']') {
            found = i;
        }
    }
    return found;
}

// A name or value as the program gets it: up to a NUL, without the blanks around it.
std::string Piece(const std::string& text) {
    // For " ab" followed by a NUL and "cd", the piece is "ab": text after the NUL is dropped
    // before trimming.
    return TrimProfileBlanks(text.substr(0, text.find('\0')));
}

// Folds only ASCII letters and leaves every other byte as it is, so multibyte names in either
// encoding are untouched.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

const char kProfileBlanks[] = " \t\v\f\x1a";

std::string TrimProfileBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(kProfileBlanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(kProfileBlanks);
    return text.substr(first, last - first + 1);
}

ProfileLine ParseProfileLine(const std::string& raw) {
    ProfileLine line;
    const std::string text = TrimProfileBlanks(raw);
    // After trimming, blank lines and lines starting with ';' stay kOther.
    if (text.empty() || text[0] == ';') {
        return line;
    }
    if (text[0] == '[') {
        // The last ']' is used, so "[a]b]" names the section "a]b". A '[' line with no ']' stays
        // kOther.
        const size_t close = LastCloseBracket(text);
        if (close != std::string::npos) {
            line.kind = ProfileLine::kSection;
            line.name = Piece(text.substr(1, close - 1));
        }
        return line;
    }
    // The first '=' splits name from value, so "a=b=c" is key "a" with value "b=c". A line with no
    // '=' stays kOther.
    const size_t equals = text.find('=');
    if (equals != std::string::npos) {
        line.kind = ProfileLine::kKey;
        line.name = Piece(text.substr(0, equals));
        line.value = Piece(text.substr(equals + 1));
    }
    return line;
}

ProfileIndex::ProfileIndex(ProfileText text) : m_text(std::move(text)) {
    m_lines.reserve(m_text.lines.size());
    for (size_t i = 0; i < m_text.lines.size(); ++i) {
        m_lines.push_back(ParseProfileLine(m_text.lines[i].text));
        if (m_lines.back().kind == ProfileLine::kSection) {
            // Headers are pushed in loop order, so m_headers stays sorted, which the binary search
            // in FindSection relies on.
            m_headers.push_back(i);
            m_byName[UpperAscii(m_lines.back().name)].push_back(i);
        }
    }
}

void ProfileIndex::FindSection(const std::string& name, size_t& header, size_t& end) const {
    header = std::string::npos;
    end = m_lines.size();
    const auto bucket = m_byName.find(UpperAscii(name));
    if (bucket == m_byName.end()) {
        return;
    }
    // Bucket entries are in file order, so the first header that matches exactly wins over later
    // sections of the same name.
    for (const size_t candidate : bucket->second) {
        if (profile_names::SameProfileName(m_lines[candidate].name, name)) {
            header = candidate;
            // The section ends at the next header: with headers at 0, 4 and 9, the one at 4 gives
            // lines [4, 9), and the one at 9 runs to the last line.
            const auto next = std::upper_bound(m_headers.begin(), m_headers.end(), candidate);
            if (next != m_headers.end()) {
                end = *next;
            }
            return;
        }
    }
}

size_t ProfileIndex::FindKey(size_t header, size_t end, const std::string& key) const {
    // The header line itself is skipped. The first matching key is returned, so later duplicates
    // in the section are never seen.
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == ProfileLine::kKey &&
            profile_names::SameProfileName(m_lines[i].name, key)) {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace winapi
