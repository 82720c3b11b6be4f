/*
 * Exercises CFile and CFileException against real files in a scratch folder under /tmp, while a
 * simulated machine stays active for the fixture's life and can arm open, read, status and seek
 * faults on chosen paths. Each test builds its files with Make and opens them through CFile. It
 * then checks counts, positions, sizes, and the cause and OS error of each failure. CauseOf turns
 * a thrown CFileException pointer into its cause and frees the object. Tests that use relative
 * names call EnterDir first, so the destructor can return to the old folder before it removes the
 * scratch folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/file.h"
#include "tests/support/sim_fixture.h"

namespace {

// CFile over the Windows file services, on a simulated machine that may arm faults on files.
class FileTest : public ::testing::Test {
  protected:
    // mkdtemp writes the random part over the XXXXXX in place, so the pattern must be a writable
    // local array rather than a string literal.
    FileTest() {
        char pattern[] = "/tmp/cdrw-file-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~FileTest() override {
        // Only set when EnterDir ran; going back first keeps the process from being left inside
        // the folder that is removed next.
        if (!m_oldDir.empty()) {
            EXPECT_EQ(::chdir(m_oldDir.c_str()), 0);
        }
        std::error_code ec;
        // The error_code overload is used so a failed removal cannot throw out of a destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // path is handed back; an existing file of that name is overwritten.
    std::string Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Makes the scratch folder the current one until the test ends.
    void EnterDir() {
        m_oldDir = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    }

    std::string m_dir;
    std::string m_oldDir;
    // An empty machine description that lives as long as the fixture; tests arm faults on it
    // through operator->.
    testsupport::SimMachineScope m_machine{""};
};

// Runs `action` and returns the cause of the CFileException it throws (-1 when none).
template <class Action>
int CauseOf(Action action) {
    // Only CFileException pointers are caught; any other exception passes through to the test.
    try {
        action();
    } catch (CFileException* e) {
        // The cause is copied out before Delete ends the exception object.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Read returns what it actually got: 4 of 4, then 6 of the 8 asked at the tail, then 0 at the end.
TEST_F(FileTest, ReadsInOrderAndShortAtTheEnd) {
    const std::string path = Make("ten.bin", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Read(buffer, 8), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.GetLength(), 10u);
    file.Close();
    // Close puts the handle back to hFileNull, the same state as a never-opened CFile.
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST_F(FileTest, SeeksFromEachOrigin) {
    const std::string path = Make("seek.bin", "0123456789");
    CFile file(path.c_str(), CFile::modeRead);
    char c = 0;
    struct Case {
        LONG offset;
        UINT from;
        LONG position;
        char next;  // the byte read there, 0 past the end
    };
    // Each Read advances the position by one, which the next case builds on: after reading '3' the
    // position is 4, so 2 from current gives 6; -1 from the end of 10 bytes gives 9.
    const Case cases[] = {
        {3, CFile::begin, 3, '3'}, {2, CFile::current, 6, '6'}, {-1, CFile::end, 9, '9'},
        {-10, CFile::end, 0, '0'}, {20, CFile::begin, 20, 0},  // past the end: nothing to read
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.position);
        EXPECT_EQ(file.Seek(k.offset, k.from), k.position);
        c = 0;
        // At 20, past the end, Read gets 0 bytes, so c keeps the 0 set just before.
        file.Read(&c, 1);
        EXPECT_EQ(c, k.next);
    }
    file.SeekToBegin();
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.SeekToEnd(), 10u);
    // A target before the start is refused with badSeek rather than clamped to 0.
    EXPECT_EQ(CauseOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
}

// A folder and a FIFO both give accessDenied; a path that goes through a plain file, through a
// missing folder, or is empty gives badPath.
TEST_F(FileTest, OpenFailuresNameTheirCause) {
    std::filesystem::create_directory(Path("folder.bin"));
    ::mkfifo(Path("pipe.bin").c_str(), 0600);
    Make("plain", "x");
    struct Case {
        std::string path;
        int cause;
        LONG osError;  // what GetLastError() said
    };
    const Case cases[] = {
        {Path("missing.bin"), CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {Path("folder.bin"), CFileException::accessDenied, ERROR_ACCESS_DENIED},
        // Refused, never waited on.
        {Path("pipe.bin"), CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {Path("plain/below"), CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {Path("none/fw.bin"), CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"", CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        CFileException error;
        // With an exception object passed, Open reports failure by its return value and fills the
        // object; the constructor at the end of this test throws instead.
        EXPECT_FALSE(file.Open(c.path.c_str(), CFile::modeRead, &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_lOsError, c.osError);
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(CauseOf([&] { CFile file(Path("missing.bin").c_str(), CFile::modeRead); }),
              CFileException::fileNotFound);
}

// The modification time is set to 1000000000 seconds so m_mtime can be compared exactly.
TEST_F(FileTest, StatusGivesSizeTimeAndFullPath) {
    const std::string path = Make("status.bin", std::string(3000, 'x'));
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Entered only after Make, which uses absolute paths; the relative open below depends on it,
    // and the full name must still come out absolute.
    EnterDir();

    CFile file;
    ASSERT_TRUE(file.Open("./status.bin", CFile::modeRead));
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 3000);
    EXPECT_EQ(status.m_mtime.GetTime(), 1000000000);
    EXPECT_STREQ(status.m_szFullName, path.c_str());
    EXPECT_EQ(status.m_attribute, CFile::normal);
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_EQ(file.GetFileName(), "status.bin");

    // Dropping every write bit turns the attribute from normal to readOnly on the same open file.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_attribute, CFile::readOnly);
}

// m_size is a LONG holding the low 32 bits of the length read as signed: 0x80000010 becomes
// negative, and 0x100000010 becomes 0x10.
TEST_F(FileTest, StatusSizeIsTheLowThirtyTwoBitsSigned) {
    struct Case {
        off_t size;
        LONG expected;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 0x7FFFFFFF},
        {0x80000010LL, static_cast<LONG>(0x80000010u)},  // past 2 GiB the size turns negative
        {0x100000010LL, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = Make("sparse.bin", "");
        // truncate grows the empty file to the wanted length.
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);  // sparse: no disk space taken
        CFile file(path.c_str(), CFile::modeRead);
        CFileStatus status;
        ASSERT_TRUE(file.GetStatus(status));
        EXPECT_EQ(status.m_size, c.expected);
    }
}

// Positions and lengths are 32-bit: past 4 GiB the file class gives their low 32 bits, while
// the file itself is read where it really is.
TEST_F(FileTest, PositionsPastFourGibibytesAreTheirLowThirtyTwoBits) {
    const std::string path = Make("huge.bin", "");
    ASSERT_EQ(::truncate(path.c_str(), 0x100000010LL), 0);  // sparse: no disk space taken
    {
        std::fstream tail(path, std::ios::in | std::ios::out | std::ios::binary);
        tail.seekp(0x100000008LL);
        tail << "end";
    }
    CFile file(path.c_str(), CFile::modeRead);
    EXPECT_EQ(file.GetLength(), 0x10u);
    EXPECT_EQ(file.SeekToEnd(), 0x10u);
    // SeekToEnd reports 0x10, but the real position is 0x100000010; going back 8 lands at
    // 0x100000008, where "end" was written, reported as 0x8.
    EXPECT_EQ(file.Seek(-8, CFile::current), 0x8);
    char buffer[3] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "end");
    // The end is at 0x100000010, so -0x20 lands at 0xFFFFFFF0, which fits 32 bits and comes back
    // as a negative LONG.
    EXPECT_EQ(file.Seek(-0x20, CFile::end), static_cast<LONG>(0xFFFFFFF0u));
    EXPECT_EQ(file.GetPosition(), 0xFFFFFFF0u);
}

// modeCreate alone empties the file; with modeNoTruncate the old bytes stay and the write after
// the seek to the end appends; each CFile closes at the end of its block.
TEST_F(FileTest, WritesCreateTruncateOrKeep) {
    const std::string path = Path("out.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write("abcdef", 6);
    }
    EXPECT_EQ(Slurp(path), "abcdef");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        file.Seek(0, CFile::end);
        file.Write("gh", 2);
    }
    EXPECT_EQ(Slurp(path), "abcdefgh");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write("z", 1);
        file.Flush();
    }
    EXPECT_EQ(Slurp(path), "z");
    CFile reader(path.c_str(), CFile::modeRead);
    // Writing through a handle opened only for reading throws accessDenied.
    EXPECT_EQ(CauseOf([&] { reader.Write("x", 1); }), CFileException::accessDenied);
}

// With no handle, Read and Seek throw invalidFile, while GetStatus only returns false.
TEST_F(FileTest, ClosedFileThrowsInsteadOfReading) {
    CFile file;
    char c;
    EXPECT_EQ(CauseOf([&] { file.Read(&c, 1); }), CFileException::invalidFile);
    EXPECT_EQ(CauseOf([&] { file.Seek(0, CFile::begin); }), CFileException::invalidFile);
    CFileStatus status;
    EXPECT_FALSE(file.GetStatus(status));
}

// The fault is at offset 50: a read fails once its last byte is at or past 50, so 40 plus 10
// (ending at 49) succeeds, 40 plus 11 fails, and a read starting at 80 fails too.
TEST_F(FileTest, ArmedReadFaultFailsOnlyReadsThatReachItsOffset) {
    const std::string path = Make("bad.bin", std::string(100, 'x'));
    m_machine->FailFileReadAt(path, 50);
    CFile file(path.c_str(), CFile::modeRead);
    char buffer[100];
    struct Case {
        LONG at;
        UINT count;
        int cause;  // -1: the read succeeds
    };
    const Case cases[] = {
        {0, 50, -1},
        {40, 10, -1},
        {40, 11, CFileException::hardIO},
        {50, 1, CFileException::hardIO},
        {80, 10, CFileException::hardIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        file.Seek(c.at, CFile::begin);
        EXPECT_EQ(CauseOf([&] { file.Read(buffer, c.count); }), c.cause);
    }
}

TEST_F(FileTest, ArmedFaultsNameTheFileHoweverItIsSpelled) {
    const std::string path = Make("locked.bin", "x");
    EnterDir();
    std::filesystem::create_directory(Path("sub"));
    // Armed with a relative spelling after EnterDir; the absolute, bare and sub/.. names all
    // resolve to the same file and all hit the fault.
    m_machine->FailFileOpen("./locked.bin");
    for (const std::string& name :
         {path, std::string("locked.bin"), std::string("sub/../locked.bin")}) {
        SCOPED_TRACE(name);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(name.c_str(), CFile::modeRead, &error));
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(error.m_lOsError, ERROR_SHARING_VIOLATION);
    }
}

// Paths in a description's [file] sections are taken from the description's folder.
TEST_F(FileTest, ArmedStatusAndSeekFaults) {
    const std::string path = Make("odd.bin", "0123");
    const std::string other = Make("fine.bin", "0123");
    // A second machine, built from a description whose [file] section names odd.bin relative to
    // m_dir; it arms status and seek faults but not reads.
    testsupport::SimMachineScope described("[file odd.bin]\nfault = status\nfault = seek\n", m_dir);
    CFile file(path.c_str(), CFile::modeRead);
    CFileStatus status;
    EXPECT_FALSE(file.GetStatus(status));
    EXPECT_EQ(CauseOf([&] { file.Seek(0, CFile::begin); }), CFileException::badSeek);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 1u);  // reads are not armed

    // fine.bin, in the same folder, is not named in the description and works normally.
    CFile fine(other.c_str(), CFile::modeRead);
    EXPECT_TRUE(fine.GetStatus(status));
    EXPECT_EQ(fine.Seek(2, CFile::begin), 2);
}

// Faults belong to the machine that armed them: when it goes, they go.
TEST_F(FileTest, FaultsGoWithTheirMachine) {
    const std::string path = Make("once.bin", "0123");
    {
        // This machine and its read fault live only inside this block.
        testsupport::SimMachineScope faulty("");
        faulty->FailFileReadAt(path, 0);
        CFile file(path.c_str(), CFile::modeRead);
        char c;
        EXPECT_EQ(CauseOf([&] { file.Read(&c, 1); }), CFileException::hardIO);
    }
    // Once faulty has gone, the same path reads normally.
    CFile file(path.c_str(), CFile::modeRead);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 1u);
}

}  // namespace
