/*
 * Small text helpers for reading a machine description: trimming, case folding, stripping
 * comments, splitting into words or fields, unquoting, and parsing numbers, yes/no flags, Win32
 * error codes and hex byte lists. Each parser reports success with a bool and writes its result
 * through an out parameter. ParseErrorCode and ParseHexBytes build on ParseNumber, which builds on
 * Trim and Lower.
 */
#include "machine/sim/text_values.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "text/checked_number.h"

namespace machine::sim {

// Blanks are space, tab, CR and LF; an all-blank string becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The unsigned char cast keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A '#' or ';' starts a comment only outside quotes and only at the line start or after a space or
// tab, so "a#b" keeps its '#' while "a #b" is cut to "a ". Inside quotes a backslash skips the
// next character, so an escaped quote does not end the quoted part.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && quoted && i + 1 < line.size()) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || c == ';') &&
                   (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Space, tab and comma all separate, and runs of them make no empty words: "a, b" gives two words.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Unlike Words, every separator counts and empty fields stay: "a::b" split on ':' gives "a", "",
// "b", and an empty string gives one empty field.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == separator)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Only a value starting with a quote is unquoted; any other value is returned as it is. Inside the
// quotes a backslash takes the next character literally, so a backslash before a quote puts that
// quote into the value.
bool Unquote(const std::string& value, std::string& out, std::string& why) {
    if (value.empty() || value[0] != '"') {
        out = value;
        return true;
    }
    out.clear();
    for (size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            // Blanks after the closing quote are allowed; anything else fails.
            if (!Trim(value.substr(i + 1)).empty()) {
                why = "text after the closing quote";
                return false;
            }
            return true;
        } else {
            out += c;
        }
    }
    // Reached when the text ends without a closing quote, including when it ends in a lone
    // backslash, which is kept as an ordinary character.
    why = "a quoted value is not closed";
    return false;
}

bool ParseNumber(const std::string& s, uint64_t& out) {
    const std::string t = Lower(Trim(s));
    // A "0x" prefix, in either case and after trimming, selects base 16 only when at least one
    // character follows it; "0x" alone is handed over as decimal text.
    const bool hex = t.size() > 2 && t[0] == '0' && t[1] == 'x';
    return hex ? checked_number::ParseUnsigned(std::string_view(t).substr(2), 16, UINT64_MAX, out)
               : checked_number::ParseUnsigned(t, 10, UINT64_MAX, out);
}

bool ParseBool(const std::string& s, bool& out) {
    std::string t = Lower(Trim(s));
    // The spellings are compared after trimming and lowering; any other text fails and leaves out
    // unchanged.
    if (t == "yes" || t == "true" || t == "on" || t == "1") {
        out = true;
        return true;
    }
    if (t == "no" || t == "false" || t == "off" || t == "0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseErrorCode(const std::string& s, DWORD& out) {
    static const std::map<std::string, DWORD> kNames = {
        {"ERROR_SUCCESS", ERROR_SUCCESS},
        {"ERROR_INVALID_FUNCTION", ERROR_INVALID_FUNCTION},
        {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND},
        {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND},
        {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
        {"ERROR_INVALID_HANDLE", ERROR_INVALID_HANDLE},
        {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY},
        {"ERROR_NOT_READY", ERROR_NOT_READY},
        {"ERROR_GEN_FAILURE", ERROR_GEN_FAILURE},
        {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION},
        {"ERROR_NOT_SUPPORTED", ERROR_NOT_SUPPORTED},
        {"ERROR_INVALID_PARAMETER", ERROR_INVALID_PARAMETER},
        {"ERROR_SEM_TIMEOUT", ERROR_SEM_TIMEOUT},
        {"ERROR_INSUFFICIENT_BUFFER", ERROR_INSUFFICIENT_BUFFER},
        {"ERROR_MORE_DATA", ERROR_MORE_DATA},
        {"ERROR_IO_DEVICE", ERROR_IO_DEVICE},
    };
    std::string t = Trim(s);
    std::string upper = t;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Names are matched in upper case, so "error_not_ready" works. Any other text is read as a
    // number that must fit a DWORD, e.g. "0x15" or "21".
    auto it = kNames.find(upper);
    if (it != kNames.end()) {
        out = it->second;
        return true;
    }
    uint64_t v;
    if (!ParseNumber(t, v) || v > 0xFFFFFFFFu) return false;
    out = static_cast<DWORD>(v);
    return true;
}

bool ParseHexBytes(const std::string& s, std::vector<uint8_t>& out) {
    out.clear();
    for (const std::string& word : Words(s)) {
        if (word.size() % 2 != 0) return false;  // "0" is not a byte: write "00"
        // Each word is read two digits at a time, so "0a1B ff" gives 0x0A, 0x1B, 0xFF. out is
        // cleared first and keeps the bytes read before a failure.
        for (size_t i = 0; i < word.size(); i += 2) {
            uint64_t v;
            if (!ParseNumber("0x" + word.substr(i, 2), v)) return false;
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return true;
}

}  // namespace machine::sim
