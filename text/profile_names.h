// How a profile (INI) file's names are read and compared: one rule for the profile functions
// that find sections and keys and for the parameter editor that must know which names would
// land in one section. Names are bytes: UTF-8, or Shift-JIS from the Japanese Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace profile_names {

// The length of the UTF-8 sequence at `at` with its code point in `cp`; 0 when malformed
// (overlong forms and code points past U+10FFFF included). Halves of UTF-16 surrogate pairs
// count as characters: a UTF-16 file may hold them unpaired, and they must come back.
size_t NextCodePoint(const std::string& text, size_t at, uint32_t& cp);
// Whether the whole text is well-formed UTF-8 in that sense.
bool IsUtf8(const std::string& text);
// A Shift-JIS lead byte: the byte after it is the second half of the same character.
bool IsShiftJisLeadByte(char c);
// Two names are one: ASCII letters match without regard to case; in a name that is not UTF-8
// a Shift-JIS character is compared byte for byte (its second byte may look like a letter).
bool SameProfileName(const std::string& a, const std::string& b);

}  // namespace profile_names
