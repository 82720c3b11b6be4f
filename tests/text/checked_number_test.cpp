/*
 * These table tests cover ParseUnsigned and ParseDecimalFields; each case gives the text, the
 * limits and whether parsing must succeed. They pin down that only bare digits of the given base
 * pass, with no sign, blank or 0x prefix. A value above the limit or past 64 bits must fail rather
 * than wrap. ParseUnsigned must leave its output untouched on failure.
 */
#include "text/checked_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace checked_number {
namespace {

TEST(CheckedNumberTest, UnsignedNumbersUpToTheirLimit) {
    // max is the largest value accepted; value only counts when ok is true.
    struct Case {
        std::string text;
        unsigned base;
        uint64_t max;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", 10, 255, true, 0},
        {"255", 10, 255, true, 255},
        {"256", 10, 255, false, 0},
        {"007", 10, 255, true, 7},
        {"7", 10, 5, false, 0},  // a single digit above the limit
        {"2147483647", 10, 2147483647, true, 2147483647},
        {"2147483648", 10, 2147483647, false, 0},
        {"4294967296", 10, 0xFFFFFFFF, false, 0},  // would wrap to 0 in 32 bits
        {"18446744073709551615", 10, UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", 10, UINT64_MAX, false, 0},
        {"99999999999999999999999", 10, UINT64_MAX, false, 0},
        {"ffffffffffffffff", 16, UINT64_MAX, true, UINT64_MAX},
        {"10000000000000000", 16, UINT64_MAX, false, 0},
        {"E2", 16, 255, true, 0xE2},
        {"e2", 16, 255, true, 0xE2},
        {"e2", 10, 255, false, 0},
        {"g", 16, UINT64_MAX, false, 0},
        {"", 10, UINT64_MAX, false, 0},
        {"-1", 10, UINT64_MAX, false, 0},
        {"+1", 10, UINT64_MAX, false, 0},
        {" 1", 10, UINT64_MAX, false, 0},
        {"1 ", 10, UINT64_MAX, false, 0},
        {"0x10", 16, UINT64_MAX, false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a sentinel: a failed parse must leave it as it is, so any write on failure
        // shows up as a mismatch.
        uint64_t value = 12345;
        EXPECT_EQ(ParseUnsigned(c.text, c.base, c.max, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;  // untouched on failure
    }
}

TEST(CheckedNumberTest, FieldsAreAllNumbersInRange) {
    // Each field is limited to 2147483647, so 2147483648 (one above) fails, and so does
    // 4294967296.
    const uint64_t kIntMax = 2147483647;
    struct Case {
        std::string text;
        bool ok;
        std::vector<uint64_t> fields;
    } cases[] = {
        {"1:0:2:0", true, {1, 0, 2, 0}},
        {"7", true, {7}},
        {"0:0:0:4294967296", false, {}},
        {"0:0:0:2147483648", false, {}},
        {"0:0::0", false, {}},
        {"0:0:0:", false, {}},
        {":0", false, {}},
        {"", false, {}},
        {"0:0:0:0x", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> fields;
        EXPECT_EQ(ParseDecimalFields(c.text, ':', kIntMax, fields), c.ok) << c.text;
        // On failure, fields is not checked, so whatever it holds then is not part of the
        // expectation.
        if (c.ok) {
            EXPECT_EQ(fields, c.fields) << c.text;
        }
    }
}

}  // namespace
}  // namespace checked_number
