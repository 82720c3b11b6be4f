/*
 * Checks how GetPrivateProfileStringA and GetPrivateProfileSectionNamesA read a profile: name
 * matching in any case, blanks, quotes, comments, CR, LF and CR LF line ends, NUL bytes, and files
 * in UTF-16 LE or Shift-JIS. Each case writes a file into a temporary directory and reads it back
 * through small helpers. ReadValue also checks that the returned length matches the string placed
 * in the buffer. Lists of names come back as NUL-separated strings ended by a second NUL, which
 * SplitList takes apart, and further tests cover the default for a missing file, cutting to the
 * buffer and the ending of a list that does not fit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/text_files.h"
#include "winapi/windows.h"

namespace {

using namespace std::string_literals;

// The default "-" lets a case tell a missing key from an empty value; the returned length must
// equal the length of the string actually left in the buffer.
std::string ReadValue(const std::string& file, const char* section, const char* key,
                      const char* fallback = "-") {
    char buffer[256];
    const DWORD length =
        GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

// Splits a "a\0b\0\0" list into its names.
std::vector<std::string> SplitList(const char* list) {
    std::vector<std::string> names;
    // Steps over each name and its NUL and stops at the empty string the second NUL forms. For
    // "a\0b\0\0" it takes "a", moves 2 bytes, takes "b", moves 2 more and stops; a list starting
    // with NUL gives no names.
    for (const char* at = list; *at != '\0'; at += names.back().size() + 1) {
        names.emplace_back(at);
    }
    return names;
}

struct ValueCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    const char* expected;
};

// Each case is one file text and one lookup; expected is the value read, or "-" where the lookup
// must fall back to the default.
const ValueCase kValueCases[] = {
    {"plain", "[A]\nK=v\n", "A", "K", "v"},
    {"section name in any case", "[NxB-a]\nK=v\n", "nXb-A", "K", "v"},
    {"key name in any case", "[A]\nModelName=v\n", "A", "MODELNAME", "v"},
    {"blanks around names and values", "  [ A ]  \n\t K \t=  v w  \n", "A", "K", "v w"},
    {"comment line", "[A]\n;K=x\n", "A", "K", "-"},
    {"comment after blanks", "[A]\n   ; K=x\n", "A", "K", "-"},
    {"double quotes removed", "[A]\nK=\" v \"\n", "A", "K", " v "},
    {"single quotes removed", "[A]\nK='v'\n", "A", "K", "v"},
    {"unmatched quotes kept", "[A]\nK=\"v'\n", "A", "K", "\"v'"},
    {"one quote kept", "[A]\nK=\"\n", "A", "K", "\""},
    {"first of two sections", "[A]\nK=1\n[a]\nK=2\n", "A", "K", "1"},
    {"second section not merged", "[A]\nX=1\n[A]\nK=2\n", "A", "K", "-"},
    {"first of two keys", "[A]\nK=1\nk=2\n", "A", "K", "1"},
    {"key before any section", "K=1\n[A]\n", "A", "K", "-"},
    {"key of another section", "[A]\n[B]\nK=v\n", "A", "K", "-"},
    {"CR LF line ends", "[A]\r\nK=v\r\n", "A", "K", "v"},
    {"no line end at the end", "[A]\nK=v", "A", "K", "v"},
    {"'=' inside the value", "[A]\nK=a=b\n", "A", "K", "a=b"},
    {"empty value", "[A]\nK=\n", "A", "K", ""},
    {"line without '='", "[A]\nK\n", "A", "K", "-"},
    {"text after ']'", "[A] ; note\nK=v\n", "A", "K", "v"},
    {"header without ']'", "[A\nK=v\n", "A", "K", "-"},
    {"byte-order mark", "\xEF\xBB\xBF[A]\nK=v\n", "A", "K", "v"},
    // Files as Windows tools and DOS tools leave them.
    {"CR line ends", "[A]\rK=1\r[B]\rK=v\r", "B", "K", "v"},
    {"CR, LF and CR LF in one file", "[A]\nK=1\r\n[B]\rK=v", "B", "K", "v"},
    {"CR inside a line ends the value", "[A]\nK=v\rw\n", "A", "K", "v"},
    {"text after a CR is a line of its own", "[A]\nK=v\rL=w\n", "A", "L", "w"},
    {"DOS end-of-file mark after a value", "[A]\r\nATAPI=TRUE\x1a", "A", "ATAPI", "TRUE"},
    {"form feed and vertical tab are blanks", "\f[\vA\f]\n\vK\f=\v v \f\n", "A", "K", "v"},
    {"NUL ends a value", "[A]\nK=v\0w\n"s, "A", "K", "v"},
    {"NUL ends a value before its blanks", "[A]\nK=v \0w\n"s, "A", "K", "v"},
    {"NUL ends a key name", "[A]\nK\0X=v\n"s, "A", "K", "v"},
    {"NUL ends a section name", "[A\0X]\nK=v\n"s, "A", "K", "v"},
    {"NUL inside quotes", "[A]\nK=\"v\0\"\n"s, "A", "K", "\"v"},
    {"section name up to the last ']'", "[a]b]\nK=v\n", "A]B", "K", "v"},
    {"not up to the first ']'", "[a]b]\nK=v\n", "a", "K", "-"},
    {"UTF-16 LE", Utf16LeFile("[A]\r\nK=v\r\n"), "A", "K", "v"},
    {"UTF-16 LE, Japanese", Utf16LeFile("[ドライブ]\r\nK=表\r\n"), "ドライブ", "K", "表"},
    // A file from the Japanese Windows: Shift-JIS.
    {"Shift-JIS value", "[A]\nK=\x83\x68\x83\x89\n", "A", "K", "\x83\x68\x83\x89"},
    {"Shift-JIS character ending in ']'", "[\x83\x5d]\nK=v\n", "\x83\x5d", "K", "v"},
    {"']' as half a character after the header", "[A] ; \x83\x5d\nK=v\n", "A", "K", "v"},
    {"second bytes not compared as letters", "[\x83\x41]\nK=v\n", "\x83\x61", "K", "-"},
    {"letters beside Shift-JIS in any case", "[\x83\x41x]\nK=v\n", "\x83\x41X", "K", "v"},
};

TEST(ProfileRead, ValueFollowsTheProfileRules) {
    testsupport::TempDir dir;
    const std::string file = dir.File("rules.ini");
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        // The same file is rewritten for every case, and the trace names the case in any failure.
        EXPECT_EQ(ReadValue(file, c.section, c.key), c.expected);
    }
}

TEST(ProfileRead, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    testsupport::TempDir dir;
    // Trailing blanks of the default are dropped, so "def  " reads as "def"; a null default reads
    // as an empty string.
    EXPECT_EQ(ReadValue(dir.File("none.ini"), "A", "K", "def  "), "def");
    EXPECT_EQ(ReadValue(dir.File("none.ini"), "A", "K", nullptr), "");
    // A read must not create the file it was asked about.
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST(ProfileRead, LongValueIsCutToTheBuffer) {
    testsupport::TempDir dir;
    const std::string file = dir.File("cut.ini");
    WriteText(file, "[A]\nK=abcdef\n");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With 4 bytes, 3 characters fit before the NUL, so "abcdef" comes back as "abc" with length
    // 3.
    EXPECT_EQ(GetPrivateProfileStringA("A", "K", "", buffer, 4, file.c_str()), 3u);
    EXPECT_STREQ(buffer, "abc");
    // With a size of 0 nothing can be stored and the result is 0.
    EXPECT_EQ(GetPrivateProfileStringA("A", "K", "", buffer, 0, file.c_str()), 0u);
}

// Every section as often as the file has it: a lookup finds the first of them.
TEST(ProfileRead, SectionNamesInFileOrderWithTheirNamesakes) {
    testsupport::TempDir dir;
    const std::string file = dir.File("names.ini");
    // "[]" has an empty name and is left out; "[Zeta]" and "[ZETA]" both appear because every
    // header is listed, not every distinct name.
    WriteText(file, "; head\n[Zeta]\nK=1\n[alpha]\n[ZETA]\n[]\n[Mid]\n");
    char buffer[256];
    const DWORD length = GetPrivateProfileSectionNamesA(buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(SplitList(buffer), (std::vector<std::string>{"Zeta", "alpha", "ZETA", "Mid"}));
    // The length counts each name with its NUL but not the list's final NUL: 5 + 6 + 5 + 4 = 20.
    EXPECT_EQ(length, "Zeta\0alpha\0ZETA\0Mid\0"s.size());
    // The NUL that ends the list sits right after the counted bytes.
    EXPECT_EQ(buffer[length], '\0');

    // Without a section name, GetPrivateProfileStringA lists the sections too.
    char same[256];
    // A null section and key give the same list and length as GetPrivateProfileSectionNamesA.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", same, sizeof same, file.c_str()),
              length);
    EXPECT_EQ(SplitList(same), SplitList(buffer));
}

TEST(ProfileRead, KeyNamesOfOneSectionInFileOrderWithTheirNamesakes) {
    testsupport::TempDir dir;
    const std::string file = dir.File("keys.ini");
    // Section "a" finds the first "[A]" only, not the later "[a]". In it ";C=2" is a comment, "=5"
    // has an empty key and "plain line" has no '=', so B, A and b are listed in file order, with
    // "A = 3" trimmed to "A".
    WriteText(file, "[A]\nB=1\n;C=2\nA = 3\nb=4\n=5\nplain line\n[B]\nD=6\n[a]\nE=7\n");
    char buffer[256];
    GetPrivateProfileStringA("a", nullptr, "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(SplitList(buffer), (std::vector<std::string>{"B", "A", "b"}));
    // A section that is not in the file gives an empty list, whose first byte is already the
    // ending NUL.
    GetPrivateProfileStringA("none", nullptr, "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(SplitList(buffer), std::vector<std::string>{});
}

TEST(ProfileRead, SectionNamesOfFilesFromOtherSystems) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // Each case gives the names expected in file order; a header without its ']' and a name left
    // empty by a NUL give no name.
    const Case cases[] = {
        {"CR line ends", "[A]\rK=1\r[B]\r", {"A", "B"}},
        {"up to the last ']'", "[a]b]\n[c] ; x]\n", {"a]b", "c] ; x"}},
        {"UTF-8 mark not in the first name", "\xEF\xBB\xBF[A]\n[B]\n", {"A", "B"}},
        {"UTF-16 LE", Utf16LeFile("[ドライブ]\r\n[B]\r\n"), {"ドライブ", "B"}},
        {"NUL ends a name, an empty one is left out", "[\0X]\n[B\0X]\n"s, {"B"}},
        {"Shift-JIS", "[\x83\x5d]\n[\x83\x5d\n[\x83\x41] ; \x83\x5d\n", {"\x83\x5d", "\x83\x41"}},
        {"DOS end-of-file mark", "[A]\r\n\x1a", {"A"}},
    };
    testsupport::TempDir dir;
    const std::string file = dir.File("names.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        char buffer[256];
        GetPrivateProfileSectionNamesA(buffer, sizeof buffer, file.c_str());
        EXPECT_EQ(SplitList(buffer), c.names);
    }
}

TEST(ProfileRead, NameListThatDoesNotFitIsCutAndEndedByTwoNuls) {
    testsupport::TempDir dir;
    const std::string file = dir.File("cut.ini");
    WriteText(file, "[abc]\n[defg]\n");  // the whole list "abc\0defg\0\0" takes 10 bytes
    struct Case {
        DWORD size;
        DWORD result;
        std::string bytes;  // the buffer up to the result, then the two ending NULs
    };
    // A cut list ends in two NULs and returns the size minus 2. With 9 bytes, "abc\0def" takes 7
    // and the two NULs take 9; with 6, "abc\0" takes 4 and no part of "defg" fits. With 10 the
    // whole list fits and 9 is returned, its length without the final NUL.
    const Case cases[] = {
        {10, 9, std::string("abc\0defg\0\0", 10)},
        {9, 7, std::string("abc\0def\0\0", 9)},
        {6, 4, std::string("abc\0\0\0", 6)},
        {3, 1, std::string("a\0\0", 3)},
        {2, 0, std::string("\0\0", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The buffer is larger than the size passed and filled with 'x', so any byte written past
        // the size shows at buffer[c.size].
        std::string buffer(16, 'x');
        EXPECT_EQ(GetPrivateProfileSectionNamesA(&buffer[0], c.size, file.c_str()), c.result);
        EXPECT_EQ(buffer.substr(0, c.size), c.bytes);
        EXPECT_EQ(buffer[c.size], 'x');  // nothing written past the buffer
    }
}

}  // namespace
