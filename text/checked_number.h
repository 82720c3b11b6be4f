// Numbers read from outside the program (sysfs names, terminal reports, description files):
// every digit is checked and a value that does not fit is refused, never wrapped, so a
// device named 0:0:0:4294967296 cannot pass for 0:0:0:0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace checked_number {

// The whole text is digits of `base` (10 or 16, letters in either case) and their value is
// at most `max`. Empty text, signs, blanks and prefixes are refused.
bool ParseUnsigned(std::string_view digits, unsigned base, uint64_t max, uint64_t& out);

// Decimal fields separated by `separator` ("1:0:2:0", "0;12;5"), each at most `max`; false
// unless every field is such a number.
bool ParseDecimalFields(std::string_view text, char separator, uint64_t max,
                        std::vector<uint64_t>& out);

}  // namespace checked_number
