// How a profile write replaces its file: what it refuses, what the file keeps, which drafts
// it leaves and removes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/text_files.h"
#include "winapi/windows.h"

namespace {

namespace fs = std::filesystem;

BOOL Write(const std::string& file, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file.c_str());
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

TEST(ProfileReplace, ReadOnlyFileIsNeverReplaced) {
    testsupport::TempDir dir;
    const std::string file = dir.File("ro.ini");
    WriteText(file, "[A]\nK=1\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Write(file, "A", "K", "2"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(Write(file, "A", nullptr, nullptr));
    EXPECT_EQ(ReadText(file), "[A]\nK=1\n");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(ProfileReplace, FileKeepsItsModeAndOwner) {
    testsupport::TempDir dir;
    const std::string file = dir.File("owned.ini");
    WriteText(file, "[A]\nK=1\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    // Another owner where this process may give one (as root); else the file is ours anyway.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    ASSERT_TRUE(Write(file, "A", "K", "2"));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(ReadText(file), "[A]\nK=2\n");
}

TEST(ProfileReplace, LinkThatLeadsNowhereIsNeitherReadNorWritten) {
    struct Case {
        const char* what;
        void (*make)(const testsupport::TempDir& dir, const std::string& link);
        DWORD error;
    };
    const Case cases[] = {
        {"dangling",
         [](const testsupport::TempDir& dir, const std::string& link) {
             fs::create_symlink(dir.File("gone.ini"), link);
         },
         ERROR_FILE_NOT_FOUND},
        {"loop",
         [](const testsupport::TempDir& dir, const std::string& link) {
             fs::create_symlink(dir.File("other.ini"), link);
             fs::create_symlink(link, dir.File("other.ini"));
         },
         ERROR_CANT_RESOLVE_FILENAME},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string link = dir.File("link.ini");
        c.make(dir, link);
        const size_t entries = FilesIn(dir.path());

        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(Write(link, "A", "K", "v")) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(FilesIn(dir.path()), entries) << c.what;
    }
}

TEST(ProfileReplace, LinkStaysAndNoDraftIsLeftBesideEither) {
    testsupport::TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/params.ini");
    WriteText(target, "[A]\nK=1\n");
    fs::create_symlink(target, dir.File("link.ini"));

    ASSERT_TRUE(Write(dir.File("link.ini"), "A", "K", "2"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadText(target), "[A]\nK=2\n");
    EXPECT_EQ(FilesIn(dir.path()), 2u);
    EXPECT_EQ(FilesIn(dir.File("real")), 1u);
}

// Drafts of a killed writer go with the next write; a running writer's draft stays unless it
// is older than any save could take.
TEST(ProfileReplace, NextWriteRemovesOnlyDraftsThatNoRunningProcessOwns) {
    testsupport::TempDir dir;
    const std::string file = dir.File("params.ini");
    WriteText(file, "[A]\nK=1\n");
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getppid());
    struct Draft {
        std::string name;
        bool old;
        bool stays;
    };
    const Draft drafts[] = {
        {"params.ini." + ended + "-0.tmp", false, false},
        {"params.ini." + ended + ".saving", false, false},
        {"params.ini." + ended + ".saving." + ended + "-3.tmp", false, false},
        {"params.ini." + running + "-0.tmp", false, true},
        {"params.ini." + running + ".saving", false, true},
        {"params.ini." + running + "-1.tmp", true, false},
        {"params.ini.bak", true, true},
        {"params.ini." + ended + "-x.tmp", false, true},
        {"other.ini." + ended + "-0.tmp", false, true},
    };
    for (const Draft& d : drafts) {
        WriteText(dir.File(d.name), "draft");
        if (d.old) {
            fs::last_write_time(dir.File(d.name),
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
        }
    }

    ASSERT_TRUE(Write(file, "A", "K", "2"));
    for (const Draft& d : drafts) {
        EXPECT_EQ(fs::exists(dir.File(d.name)), d.stays) << d.name;
    }
}

}  // namespace

namespace {

// Lines a write does not concern come back byte for byte, stray carriage returns included.
TEST(ProfileReplace, UnrelatedLinesKeepEveryByte) {
    const char* const kept[] = {
        "[A]\nK=v\r\n",      // a value ending in CR in a file of LF lines
        "[A]\nK=v\r\r\n",    // two of them
        "[A]\nK=v\rjunk\n",  // a CR inside a line
        "[A]\nK=\"v\r\"\n",  // inside quotes
        "[A]\nK=v\r",        // the last line, CR only
        "; note\r\n[A]\nK=v\n",
    };
    for (const char* text : kept) {
        testsupport::TempDir dir;
        const std::string file = dir.File("params.ini");
        WriteText(file, text);
        ASSERT_TRUE(Write(file, "B", "X", "1")) << text;
        const std::string after = ReadText(file);
        EXPECT_EQ(after.compare(0, std::string(text).size(), text), 0) << text;
    }
}

}  // namespace
