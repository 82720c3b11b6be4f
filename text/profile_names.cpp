/*
 * Checks UTF-8 and compares profile names under one rule. ASCII letters match in any case, but
 * when the first name is not UTF-8, each Shift-JIS two-byte character must match exactly. IsUtf8
 * walks NextCodePoint over the text, and SameProfileName uses IsUtf8 to choose the rule.
 */
#include "text/profile_names.h"

namespace profile_names {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

size_t NextCodePoint(const std::string& text, size_t at, uint32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    size_t length;
    uint32_t least;
    if (first < 0x80) {
        cp = first;
        return 1;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2, cp = first & 0x1Fu, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, cp = first & 0x0Fu, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, cp = first & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // The caller must pass at < text.size(); this line then refuses a sequence cut short by the
    // end of the text.
    if (text.size() - at < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = cp << 6 | (byte(at + i) & 0x3Fu);
    }
    // Catches overlong forms and values that the lead-byte ranges let through. E0 80 80 decodes to
    // 0, which is under 0x800, and F4 90 80 80 decodes to 0x110000; both give 0.
    return cp >= least && cp <= 0x10FFFF ? length : 0;
}

bool IsUtf8(const std::string& text) {
    uint32_t cp;
    for (size_t at = 0, length; at < text.size(); at += length) {
        length = NextCodePoint(text, at, cp);
        if (length == 0) {
            return false;
        }
    }
    return true;
}

bool IsShiftJisLeadByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool SameProfileName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const bool shiftJis = !IsUtf8(a);
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a's bytes decide the encoding and which bytes are lead bytes. A lead byte in the
        // last position has no partner, so it falls to the letter compare.
        if (shiftJis && IsShiftJisLeadByte(a[i]) && i + 1 < a.size()) {
            if (a.compare(i, 2, b, i, 2) != 0) {
                return false;
            }
            ++i;
        } else if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace profile_names
