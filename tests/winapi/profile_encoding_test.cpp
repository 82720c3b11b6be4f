// Files in the encodings Windows reads them in: UTF-16 LE and UTF-8 with their byte-order
// marks, and narrow files whose bytes are Shift-JIS or no encoding at all. A write keeps the
// file's encoding and every byte it does not change.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_files.h"
#include "winapi/windows.h"

namespace {

using namespace std::string_literals;

// UTF-16 LE code units without the byte-order mark.
std::string Units(const std::string& utf8) { return Utf16LeFile(utf8).substr(2); }

TEST(ProfileEncoding, WriteKeepsTheEncodingAndTheBytesItDoesNotChange) {
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // A UTF-16 file holding an unpaired surrogate (which no conversion keeps) and ending in
    // an odd byte.
    const std::string oddTail = Units("; ") + "\x00\xD8"s + Units("\r\n") + "\x41";
    const Case cases[] = {
        {"UTF-16: value replaced", Utf16LeFile("[A]\r\nK=1\r\n"), "A", "K", "2",
         Utf16LeFile("[A]\r\nK=2\r\n")},
        {"UTF-16: Japanese section added", Utf16LeFile("[A]\r\nK=1\r\n"), "ドライブ", "名前", "表",
         Utf16LeFile("[A]\r\nK=1\r\n[ドライブ]\r\n名前=表\r\n")},
        {"UTF-16: section deleted", Utf16LeFile("[A]\r\nK=1\r\n[B]\r\n"), "A", nullptr, nullptr,
         Utf16LeFile("[B]\r\n")},
        {"UTF-16: unpaired surrogate and odd byte", Utf16LeFile("[A]\r\nK=1\r\n") + oddTail, "a",
         "k", "2", Utf16LeFile("[A]\r\nK=2\r\n") + oddTail},
        {"UTF-16: empty file keeps its mark", Utf16LeFile("[A]\r\nK=1"), "A", nullptr, nullptr,
         Utf16LeFile("")},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "2", "\xEF\xBB\xBF[A]\nK=2\n"},
        {"UTF-8 mark kept without sections", "\xEF\xBB\xBF[A]\nK=1\n", "A", nullptr, nullptr,
         "\xEF\xBB\xBF"},
        {"Shift-JIS names found as they are",
         "; \x83\x68\x83\x89\r\n[\x83\x5d]\r\nK=1\r\n[\x83\x41]\r\nK=1\r\n", "\x83\x5d", "K",
         "\x95\x5c", "; \x83\x68\x83\x89\r\n[\x83\x5d]\r\nK=\x95\x5c\r\n[\x83\x41]\r\nK=1\r\n"},
        {"Shift-JIS second byte is no letter", "[\x83\x41]\r\nK=1\r\n", "\x83\x61", "K", "2",
         "[\x83\x41]\r\nK=1\r\n[\x83\x61]\r\nK=2\r\n"},
        {"bytes of no encoding", "[\xFF\xFE]\n\x80\x81\x82\nK=1\n", "\xFF\xFE", "K", "2",
         "[\xFF\xFE]\n\x80\x81\x82\nK=2\n"},
    };
    testsupport::TempDir dir;
    const std::string file = dir.File("encoded.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.before);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(ReadText(file), c.after);
    }
}

TEST(ProfileEncoding, UnpairedSurrogateReadsAsItsOwnThreeBytes) {
    testsupport::TempDir dir;
    const std::string file = dir.File("surrogate.ini");
    WriteText(file, Utf16LeFile("[A]\r\nK=") + "\x00\xD8"s + Units("\r\n"));
    char value[16];
    EXPECT_EQ(GetPrivateProfileStringA("A", "K", "", value, sizeof value, file.c_str()), 3u);
    EXPECT_STREQ(value, "\xED\xA0\x80");
}

// Bytes that are not UTF-8 (Shift-JIS, say) have no UTF-16 form that reads back the same.
TEST(ProfileEncoding, Utf16FileRefusesTextThatIsNotUtf8) {
    testsupport::TempDir dir;
    const std::string file = dir.File("unicode.ini");
    const std::string before = Utf16LeFile("[A]\r\nK=1\r\n");
    for (const char* name : {"\x83\x41", "A\xFF"}) {
        SCOPED_TRACE(name);
        WriteText(file, before);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(WritePrivateProfileStringA(name, "K", "v", file.c_str()));
        EXPECT_FALSE(WritePrivateProfileStringA("A", name, "v", file.c_str()));
        EXPECT_FALSE(WritePrivateProfileStringA("A", "K", name, file.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(ReadText(file), before);
    }
}

}  // namespace
