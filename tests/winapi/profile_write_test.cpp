/*
 * Checks what WritePrivateProfileStringA leaves in the file: new files, sections and keys with CR
 * LF line ends, replaced values, and lines it does not concern kept as they were. A null value
 * deletes every key of that name in the section a lookup finds, and a null key deletes every
 * section of that name, both compared in any case. Names or values that would not read back the
 * same are refused with ERROR_INVALID_PARAMETER, and the file is left unchanged, as it is when
 * writing fails for lack of room. Links are written through into the file they name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/text_files.h"
#include "winapi/windows.h"

namespace {

BOOL Write(const std::string& file, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file.c_str());
}

// A new file gets CR LF line ends, as Windows writes them.
TEST(ProfileWrite, CreatesFileSectionAndKeyThenReplacesTheValue) {
    testsupport::TempDir dir;
    const std::string file = dir.File("new.ini");
    // The first write creates the file; the fourth, with lower-case names, finds the existing
    // section and key and replaces the value, while the stored names keep their first spelling.
    ASSERT_TRUE(Write(file, "NXB-A", "MODELNAME", "CD-R/RW KP2140A"));
    ASSERT_TRUE(Write(file, "NXB-A", "ATAPI", "TRUE"));
    ASSERT_TRUE(Write(file, "NXB-B", "ATAPI", "FALSE"));
    ASSERT_TRUE(Write(file, "nxb-a", "atapi", "FALSE"));
    EXPECT_EQ(ReadText(file),
              "[NXB-A]\r\nMODELNAME=CD-R/RW KP2140A\r\nATAPI=FALSE\r\n"
              "[NXB-B]\r\nATAPI=FALSE\r\n");
    // Only the profile itself is left, so no draft or copy remains beside it.
    EXPECT_EQ(FilesIn(dir.path()), 1u);  // no file left beside it
}

// Every line keeps its line end; lines that a write adds take the file's first one.
TEST(ProfileWrite, ExistingFilesKeepTheirLineEnds) {
    struct Case {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // Lines added take the first line end found in the file: in the mixed case that is CR LF, even
    // though the line before ends in LF. A file with no line end at all gets CR LF, a last line
    // without an end gets one, and added lines go before the end-of-file mark.
    const Case cases[] = {
        {"LF", "[A]\nK=1\n", "A", "L", "2", "[A]\nK=1\nL=2\n"},
        {"CR", "[A]\rK=1\r", "B", "K", "2", "[A]\rK=1\r[B]\rK=2\r"},
        {"CR, replaced", "[A]\rK=1\rL=2\r", "A", "K", "3", "[A]\rK=3\rL=2\r"},
        {"CR, deleted", "[A]\rK=1\r[B]\rK=2\r", "A", nullptr, nullptr, "[B]\rK=2\r"},
        {"mixed: the first counts", "[A]\r\nK=1\n", "A", "L", "2", "[A]\r\nK=1\nL=2\r\n"},
        {"last line without one", "[A]\nK=1", "A", "L", "2", "[A]\nK=1\nL=2\n"},
        {"none in the file", "[A]", "A", "K", "1", "[A]\r\nK=1\r\n"},
        {"DOS end-of-file mark stays last", "[A]\r\nK=1\r\n\x1a", "A", "L", "2",
         "[A]\r\nK=1\r\nL=2\r\n\x1a"},
    };
    testsupport::TempDir dir;
    const std::string file = dir.File("ends.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.before);
        EXPECT_TRUE(Write(file, c.section, c.key, c.value));
        EXPECT_EQ(ReadText(file), c.after);
    }
}

// "[a]b]" names the section "a]b", so such a name can be written.
TEST(ProfileWrite, SectionNameWithABracketReadsBack) {
    testsupport::TempDir dir;
    const std::string file = dir.File("bracket.ini");
    // The header is written as "[a]b]", which reads back as section "a]b" because a name runs to
    // the last ']'.
    ASSERT_TRUE(Write(file, "a]b", "K", "v"));
    EXPECT_EQ(ReadText(file), "[a]b]\r\nK=v\r\n");
    char value[16];
    GetPrivateProfileStringA("A]B", "K", "", value, sizeof value, file.c_str());
    EXPECT_STREQ(value, "v");
}

TEST(ProfileWrite, KeepsLinesItDoesNotConcern) {
    testsupport::TempDir dir;
    const std::string file = dir.File("keep.ini");
    WriteText(file,
              "; parameter file\r\n"
              "[A]\r\n"
              "  ; about K\r\n"
              "K = old   \r\n"
              "odd line\r\n"
              "\r\n"
              "[B]\r\n"
              "X=1\r\n");
    // " K = old   " is found by its trimmed name in any case and rewritten as "K=new" without
    // blanks; the comments, the odd line and the blank line stay.
    ASSERT_TRUE(Write(file, "a", "k", "new"));
    // A new key goes after the section's last non-blank line, before the blank line ahead of
    // "[B]".
    ASSERT_TRUE(Write(file, "A", "L", "added"));
    EXPECT_EQ(ReadText(file),
              "; parameter file\r\n"
              "[A]\r\n"
              "  ; about K\r\n"
              "K=new\r\n"
              "odd line\r\n"
              "L=added\r\n"
              "\r\n"
              "[B]\r\n"
              "X=1\r\n");
}

TEST(ProfileWrite, DeletesAKeyOrASectionWithItsNamesakes) {
    testsupport::TempDir dir;
    const std::string file = dir.File("del.ini");
    WriteText(file, "[A]\nK=1\nk=2\nL=3\n[B]\nK=4\n[a]\nK=5\n");
    // K and k in the first [A] both go, while "[a]" further down keeps its K=5.
    ASSERT_TRUE(Write(file, "A", "K", nullptr));
    EXPECT_EQ(ReadText(file), "[A]\nL=3\n[B]\nK=4\n[a]\nK=5\n");
    // Every section named A in any case goes with all its lines, both "[A]" and "[a]".
    ASSERT_TRUE(Write(file, "A", nullptr, nullptr));
    EXPECT_EQ(ReadText(file), "[B]\nK=4\n");
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(Write(file, "C", nullptr, nullptr));
    EXPECT_TRUE(Write(file, "B", "none", nullptr));
    EXPECT_EQ(ReadText(file), "[B]\nK=4\n");
}

TEST(ProfileWrite, DeletingFromAMissingFileCreatesNothing) {
    testsupport::TempDir dir;
    EXPECT_TRUE(Write(dir.File("none.ini"), "A", nullptr, nullptr));
    EXPECT_TRUE(Write(dir.File("none.ini"), "A", "K", nullptr));
    EXPECT_EQ(FilesIn(dir.path()), 0u);
}

TEST(ProfileWrite, RefusesWhatCouldNotBeReadBackAndLeavesTheFile) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would give a file that reads back differently: a line break splits the line,
    // blanks around a name are trimmed on reading, '=' ends a key early, and a leading ';' or '['
    // turns the line into a comment or a header.
    const Case cases[] = {
        {"line break in a value", "A", "K", "one\ntwo"},
        {"carriage return in a value", "A", "K", "one\rtwo"},
        {"line break in a section name", "A\n[B", "K", "v"},
        {"blank around a section name", " A", "K", "v"},
        {"end-of-file mark after a section name", "A\x1a", "K", "v"},
        {"Shift-JIS lead byte before the ']'", "A\x83", "K", "v"},
        {"empty section name", "", "K", "v"},
        {"'=' in a key name", "A", "K=X", "v"},
        {"key name starting with ';'", "A", ";K", "v"},
        {"key name starting with '['", "A", "[K]", "v"},
        {"blank around a key name", "A", "K ", "v"},
        {"form feed after a key name", "A", "K\f", "v"},
        {"empty key name", "A", "", "v"},
        {"line break in a key name", "A", "K\nX", "v"},
        {"deleting a section with an unsafe name", "A\n", nullptr, nullptr},
    };
    testsupport::TempDir dir;
    const std::string file = dir.File("safe.ini");
    const std::string before = "[A]\nK=v\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, before);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(Write(file, c.section, c.key, c.value));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // A refused write leaves the file byte for byte as it was.
        EXPECT_EQ(ReadText(file), before);
    }
}

TEST(ProfileWrite, FailedWriteLeavesTheOldFileWhole) {
    testsupport::TempDir dir;
    const std::string file = dir.File("full.ini");
    const std::string before = "[A]\nK=v\n";
    WriteText(file, before);
    // Let no file grow past 16 bytes, as on a full disk: writing the new text fails.
    BOOL written;
    {
        // The limit holds only inside this block, so the reads after it are not limited.
        testsupport::FileSizeLimit full(16);
        written = Write(file, "A", "LONGER", "a value that does not fit");
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(file), before);
    // The failed write leaves no partly written file beside the profile.
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(ProfileWrite, NeverReplacesWhatItCannotRead) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.File("folder.ini"));
    // A directory at the profile's path is refused and left a directory; a path whose parent
    // directory is missing is refused too.
    EXPECT_FALSE(Write(dir.File("folder.ini"), "A", "K", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));
    EXPECT_FALSE(Write(dir.File("missing-folder/x.ini"), "A", "K", "v"));
}

TEST(ProfileWrite, WritesThroughALinkIntoTheFileItNames) {
    testsupport::TempDir dir;
    WriteText(dir.File("real.ini"), "[A]\nK=1\n");
    std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
    // The write changes the file the link names, while the link itself stays a link.
    ASSERT_TRUE(Write(dir.File("link.ini"), "A", "K", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadText(dir.File("real.ini")), "[A]\nK=2\n");
}

}  // namespace
