// The parameter file's save on the file system: what it refuses, what the file keeps, which
// drafts it leaves; and what Load notes about the file it read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "params/param_file.h"
#include "params/param_file_check.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/text_files.h"

namespace {

namespace fs = std::filesystem;

// All flags are set and the offset is 4, so only the product and model names vary between tests.
DriveParam Entry(const char* product, const char* model) {
    DriveParam p;
    p.productName = product;
    p.modelName = model;
    p.typeCodeOffset = 4;
    p.atapi = 1;
    p.typeCodeEnable = 1;
    return p;
}

// Tests compare the file against this text afterwards to prove that a refused save left it byte
// for byte as it was.
const char kOldText[] = "[Old]\nMODELNAME=kept\n";

class ParamFileReplace : public ::testing::Test {
  protected:
    std::string Path() const { return m_dir.File("params.ini"); }

    testsupport::TempDir m_dir;
    // Members are constructed in declaration order, so the temporary directory exists before the
    // machine scope and is destroyed after it.
    testsupport::SimMachineScope m_machine{""};
};

TEST_F(ParamFileReplace, ReadOnlyFileIsRefusedAndUntouched) {
    WriteText(Path(), kOldText);
    // Only read permission for owner, group and others.
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CParamFile file(Path());
    EXPECT_FALSE(file.Save({Entry("NXB-A", "CD-R/RW KP2140A")}));
    EXPECT_EQ(file.GetStatus(), 5);
    EXPECT_EQ(ReadText(Path()), kOldText);
    // One directory entry means the refused save left no draft file beside the original.
    EXPECT_EQ(FilesIn(m_dir.path()), 1u);
}

TEST_F(ParamFileReplace, SavedFileKeepsItsModeAndOwner) {
    WriteText(Path(), kOldText);
    ASSERT_EQ(chmod(Path().c_str(), 0604), 0);
    // Only root may change a file's owner, so other users check the mode alone.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(Path().c_str(), 65534, 65534), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(Path().c_str(), &before), 0);

    CParamFile file(Path());
    ASSERT_TRUE(file.Save({Entry("NXB-A", "CD-R/RW KP2140A")}));
    struct stat after;
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // The 07777 mask keeps the permission bits together with setuid, setgid and sticky, so any
    // extra bit the save added would fail the test.
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(ParamFileReplace, ThroughALinkTheFileItNamesIsReplacedAndTheLinkStays) {
    fs::create_directory(m_dir.File("real"));
    const std::string target = m_dir.File("real/params.ini");
    WriteText(target, kOldText);
    // params.ini becomes a symbolic link to real/params.ini.
    fs::create_symlink(target, Path());

    CParamFile file(Path());
    ASSERT_TRUE(file.Save({Entry("NXB-A", "CD-R/RW KP2140A")}));
    EXPECT_TRUE(fs::is_symlink(Path()));
    CDriveParamList list;
    CParamFile(target).Load(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().productName, "NXB-A");
    EXPECT_EQ(FilesIn(m_dir.File("real")), 1u);
    // The top directory holds only the link and the "real" directory, and "real" holds only the
    // target, so no draft stayed in either place.
    EXPECT_EQ(FilesIn(m_dir.path()), 2u);
}

TEST_F(ParamFileReplace, LinkThatLeadsNowhereIsNotReplaced) {
    // First a link to a file that does not exist; then, with loop set, other.ini links back to
    // params.ini, so resolving the link never ends.
    for (const bool loop : {false, true}) {
        testsupport::TempDir dir;
        const std::string link = dir.File("params.ini");
        fs::create_symlink(dir.File("other.ini"), link);
        if (loop) {
            fs::create_symlink(link, dir.File("other.ini"));
        }
        const size_t entries = FilesIn(dir.path());
        CParamFile file(link);
        EXPECT_FALSE(file.Save({Entry("NXB-A", "CD-R/RW KP2140A")})) << loop;
        EXPECT_EQ(file.GetStatus(), 5);
        EXPECT_TRUE(fs::is_symlink(link)) << loop;
        EXPECT_EQ(FilesIn(dir.path()), entries) << loop;
    }
}

// A disk too full for even the copy of the file.
TEST_F(ParamFileReplace, DiskTooFullForTheDraftLeavesNoDraft) {
    // A 400-character comment line makes the file larger than the 100-byte limit, so even the copy
    // of the existing file cannot be written.
    std::string text = "; " + std::string(400, 'x') + "\n" + kOldText;
    WriteText(Path(), text);
    CParamFile file(Path());
    bool saved;
    {
        // The limit holds only inside this block, so the checks below run without it.
        testsupport::FileSizeLimit full(100);
        saved = file.Save({Entry("NXB-A", "CD-R/RW KP2140A")});
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadText(Path()), text);
    EXPECT_EQ(FilesIn(m_dir.path()), 1u);
}

TEST_F(ParamFileReplace, DraftsOfAKilledEditorGoWithTheNextSave) {
    WriteText(Path(), kOldText);
    // The child exits at once. After waitpid its process id names a process that is no longer
    // running.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    // The parent of the test process is still running, so drafts carrying its id must survive the
    // save.
    const std::string running = std::to_string(getppid());
    // Drafts are named after the path, a process id and ".saving"; the second form adds a further
    // "ID-0.tmp" suffix.
    WriteText(Path() + "." + gone + ".saving", kOldText);
    WriteText(Path() + "." + gone + ".saving." + gone + "-0.tmp", kOldText);
    WriteText(Path() + "." + running + ".saving", kOldText);

    CParamFile file(Path());
    ASSERT_TRUE(file.Save({Entry("NXB-A", "CD-R/RW KP2140A")}));
    EXPECT_FALSE(fs::exists(Path() + "." + gone + ".saving"));
    EXPECT_FALSE(fs::exists(Path() + "." + gone + ".saving." + gone + "-0.tmp"));
    EXPECT_TRUE(fs::exists(Path() + "." + running + ".saving"));
}

// ChangedOnDisk compares the file on disk with what this object last loaded or saved: it is false
// right after Load, true after another object saves, and false again after its own save.
TEST_F(ParamFileReplace, ChangeOnDiskSinceLoadIsNoticed) {
    WriteText(Path(), kOldText);
    CParamFile file(Path());
    CDriveParamList list;
    file.Load(list);
    EXPECT_FALSE(file.ChangedOnDisk());

    // Another editor saves first.
    CParamFile other(Path());
    ASSERT_TRUE(other.Save({Entry("NXB-B", "CD-R/RW KP318S")}));
    EXPECT_TRUE(file.ChangedOnDisk());

    // After its own save the file is the one it wrote.
    ASSERT_TRUE(file.Save(list));
    EXPECT_FALSE(file.ChangedOnDisk());
}

TEST_F(ParamFileReplace, EverySectionLoadsHoweverLongTheNameListIs) {
    std::string text;
    // i runs from 0 to 20000 inclusive, which gives 20001 sections.
    for (int i = 0; i <= 20000; ++i) {
        text += "[NXB-" + std::to_string(i) + "]\nMODELNAME=CD-R/RW KP" + std::to_string(i) + "\n";
    }
    WriteText(Path(), text);
    CParamFile file(Path());
    CDriveParamList list;
    ASSERT_TRUE(file.Load(list));
    ASSERT_EQ(list.size(), 20001u);
    EXPECT_EQ(list.back().productName, "NXB-20000");
    EXPECT_EQ(list.back().modelName, "CD-R/RW KP20000");
}

TEST_F(ParamFileReplace, OnlyTextParameterFilesAreEdited) {
    struct Case {
        const char* what;
        std::string bytes;
        ParamFileKind kind;
    };
    // UTF-16, CR LF, comment-only and mostly-prose text with one key all count as parameter files.
    // Prose without any key, or any NUL byte inside a section name, does not. The explicit lengths
    // 12 and 11 keep the embedded NUL bytes, which a plain literal would cut off.
    const Case cases[] = {
        {"empty", "", ParamFileKind::kParameterFile},
        {"a section", "[NXB-A]\r\nMODELNAME=x\r\n", ParamFileKind::kParameterFile},
        {"only a comment", "; nothing yet", ParamFileKind::kParameterFile},
        {"text and one key", "notes\nmore notes\nK=v\n", ParamFileKind::kParameterFile},
        {"UTF-16", Utf16LeFile("[NXB-A]\r\nMODELNAME=ア\r\n"), ParamFileKind::kParameterFile},
        {"firmware image", std::string("\177ELF\2\1\0\0[A]\n", 12),
         ParamFileKind::kNotParameterFile},
        {"NUL in a section name", std::string("[NX\0B]\nK=v\n", 11),
         ParamFileKind::kNotParameterFile},
        {"UTF-16 name holding a NUL",
         Utf16LeFile("[NX") + std::string(2, '\0') + Utf16LeFile("B]").substr(2),
         ParamFileKind::kNotParameterFile},
        {"prose", "Dear user,\nthis is no INI file.\n", ParamFileKind::kNotParameterFile},
    };
    for (const Case& c : cases) {
        WriteText(Path(), c.bytes);
        EXPECT_EQ(CheckParamFile(Path()), c.kind) << c.what;
    }
}

TEST_F(ParamFileReplace, MissingFilesAndLinksThatLeadNowhereAreTold) {
    // Nothing exists at the path yet.
    EXPECT_EQ(CheckParamFile(Path()), ParamFileKind::kMissing);
    fs::create_symlink(m_dir.File("gone.ini"), Path());
    EXPECT_EQ(CheckParamFile(Path()), ParamFileKind::kLinkLeadsNowhere);
    fs::create_symlink(Path(), m_dir.File("gone.ini"));  // now a loop
    // A dangling link and a link loop are reported with the same kind.
    EXPECT_EQ(CheckParamFile(Path()), ParamFileKind::kLinkLeadsNowhere);
}

}  // namespace
