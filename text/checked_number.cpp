/*
 * Turns digit text into bounded unsigned values. ParseDecimalFields cuts the text at each
 * separator and hands every field to ParseUnsigned in base 10, so both follow one overflow rule.
 */
#include "text/checked_number.h"

namespace checked_number {
namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseUnsigned(std::string_view digits, unsigned base, uint64_t max, uint64_t& out) {
    if (digits.empty() || (base != 10 && base != 16)) return false;
    uint64_t value = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) return false;
        const uint64_t digit = static_cast<uint64_t>(d);
        // The test asks whether value * base + digit would exceed max, without computing it. With
        // max 255 and value 25, digit 6 gives (255 - 6) / 10 = 24, so 256 is refused; digit 5
        // gives 25, so 255 passes.
        if (digit > max || value > (max - digit) / base) return false;
        value = value * base + digit;
    }
    out = value;
    return true;
}

bool ParseDecimalFields(std::string_view text, char separator, uint64_t max,
                        std::vector<uint64_t>& out) {
    out.clear();
    for (;;) {
        const size_t end = text.find(separator);
        uint64_t value;
        // An empty field, as in "1::2" or after a trailing separator, fails here, and out keeps
        // the fields read before it.
        if (!ParseUnsigned(text.substr(0, end), 10, max, value)) return false;
        out.push_back(value);
        if (end == std::string_view::npos) return true;
        text.remove_prefix(end + 1);
    }
}

}  // namespace checked_number
