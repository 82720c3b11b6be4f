// Names as the parameter file holds them and as the editor shows them: Shift-JIS from the
// Japanese Windows shown converted, and written back byte for byte unless the user changed it.
#include <gtest/gtest.h>

#include "params/name_text.h"
#include "tests/support/windows_param_files.h"

namespace {

using testsupport::ParamEntry;

const char kDrive[] = "\x83\x68\x83\x89\x83\x43\x83\x75";  // "ドライブ" in Shift-JIS

TEST(NameText, ShownReadably) {
    struct Case {
        const char* what;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"ASCII", "NXB-A", "NXB-A"},
        {"UTF-8", "ドライブ", "ドライブ"},
        {"Shift-JIS", kDrive, "ドライブ"},
        {"Shift-JIS with letters", "NXB-\x83\x41x", "NXB-アx"},
        {"half-width katakana", "\xB1", "ｱ"},
        {"neither: as it is", "A\x80\xFF", "A\x80\xFF"},
    };
    const CNameText names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names.Shown(c.stored), c.shown);
    }
}

TEST(NameText, StoredAsItWasUnlessChanged) {
    const CNameText shiftJisFile({ParamEntry("NXB-A", ""), ParamEntry(kDrive, "KP")});
    // "￢" comes from two codes of code page 932; converting back would give the other one.
    EXPECT_EQ(shiftJisFile.Stored("ドライブ￢", CString(kDrive) + "\xFA\x54"),
              CString(kDrive) + "\xFA\x54");
    EXPECT_EQ(shiftJisFile.Stored("ドライブB", kDrive), CString(kDrive) + "B");
    EXPECT_EQ(shiftJisFile.Stored("NXB-N", ""), "NXB-N");
    EXPECT_EQ(shiftJisFile.Stored("ドライブ😀", kDrive), "ドライブ😀");  // not in Shift-JIS

    // A file without Shift-JIS names gets the program's own text.
    const CNameText utf8File({ParamEntry("NXB-A", "KP")});
    EXPECT_EQ(utf8File.Stored("ドライブ", ""), "ドライブ");
    EXPECT_EQ(utf8File.Stored("A\x80\xFF", "A\x80\xFF"), "A\x80\xFF");
}

TEST(NameText, SameSectionNameAsTheProfileFunctionsFindThem) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"NXB-A", "nxb-a", true},
        {"ドライブa", "ドライブA", true},
        {"NXB-A", "NXB-AB", false},
        {"\x83\x41", "\x83\x61", false},  // "ア" and "ヂ": second bytes 'A' and 'a'
        {"\x83\x41x", "\x83\x41X", true},
        {"\xB1x", "\xB1X", true},  // half-width katakana is one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(SameSectionName(c.a, c.b), c.same);
        EXPECT_EQ(SameSectionName(c.b, c.a), c.same);
    }
}

}  // namespace
