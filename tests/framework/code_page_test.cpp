// Names between the program's UTF-8 and Windows' Japanese code page.
#include "framework/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage932, ConvertsWhatItCanHoldAndRefusesTheRest) {
    const struct {
        const char* cp932;
        const char* utf8;
    } same[] = {
        {"KP2140A", "KP2140A"},
        {"\x83\x68\x83\x89\x83\x43\x83\x75", "ドライブ"},
        {"\x81\xCA", "￢"},  // the one of CP932's two codes for U+FFE2 that it writes
        {"", ""},
    };
    for (const auto& c : same) {
        CString text, back;
        ASSERT_TRUE(AfxTextFromCodePage932(c.cp932, text)) << c.utf8;
        EXPECT_EQ(text, c.utf8);
        ASSERT_TRUE(AfxTextToCodePage932(c.utf8, back)) << c.utf8;
        EXPECT_EQ(back, c.cp932);
    }
    CString out;
    EXPECT_FALSE(AfxTextFromCodePage932("\x83", out));            // a lead byte alone
    EXPECT_FALSE(AfxTextToCodePage932("\xF0\x9F\x92\xBF", out));  // U+1F4BF has no code
}

}  // namespace
