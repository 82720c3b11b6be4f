// ReadFile, WriteFile, SetFilePointer, GetFileSize, GetFileInformationByHandle and
// GetFullPathNameA on real files, and the faults a simulated machine arms on them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/sim_fixture.h"
#include "winapi/windows.h"

namespace {

// Opens with read sharing and no attributes; it defaults to reading a file that must already
// exist.
HANDLE Open(const std::string& path, DWORD access = GENERIC_READ,
            DWORD disposition = OPEN_EXISTING) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
}

// Reads `count` bytes at the file pointer; "!" and the error when the read fails.
std::string ReadAt(HANDLE h, DWORD count) {
    // The buffer is sized for `count` and then cut to the bytes actually read, so a short read
    // shows as a shorter string.
    std::string bytes(count, '\0');
    DWORD read = 0;
    // A failure comes back as "!" followed by the decimal error code, so callers can test the
    // first character.
    if (!ReadFile(h, &bytes[0], count, &read, nullptr)) return "!" + std::to_string(GetLastError());
    return bytes.substr(0, read);
}

class FileIo : public ::testing::Test {
  protected:
    // Every test runs under a simulated machine with an empty description and gets its own
    // temporary directory.
    testsupport::SimMachineScope m_machine{""};
    testsupport::TempDir m_dir;
};

TEST_F(FileIo, WritesThenSeeksFromEachOriginAndReadsShortOnlyAtTheEnd) {
    HANDLE h = Open(m_dir.File("ten.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    // Preset to 7 so the check below proves GetFileSize wrote 0 for a 10-byte file.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);

    struct Case {
        LONG distance;
        DWORD method;
        DWORD position;  // INVALID_SET_FILE_POINTER: the call fails with `error`
        DWORD error;
        std::string read4;  // then four bytes are read from where the pointer is
    };
    // Each read moves the pointer on, and the next case starts from there. After the write the
    // pointer is at 10. FILE_BEGIN 3 reads "3456" and ends at 7. FILE_END -11 would reach -1, so
    // the call fails and the read at 7 gives "789". FILE_CURRENT -5 from 10 gives 5, and so on
    // down the table.
    const Case cases[] = {
        {3, FILE_BEGIN, 3, ERROR_SUCCESS, "3456"},
        {-11, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, "789"},  // not moved
        {-5, FILE_CURRENT, 5, ERROR_SUCCESS, "5678"},
        {-2, FILE_END, 8, ERROR_SUCCESS, "89"},  // short: the end of the file
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, ""},
        {20, FILE_BEGIN, 20, ERROR_SUCCESS, ""},  // past the end: nothing to read
        {0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " from " + std::to_string(c.method));
        EXPECT_EQ(SetFilePointer(h, c.distance, nullptr, c.method), c.position);
        // Checked after successes too, so a successful call must leave ERROR_SUCCESS even right
        // after a failed case.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(ReadAt(h, 4), c.read4);
    }
    // A zero-byte read succeeds and returns nothing, even with the pointer past the end.
    EXPECT_EQ(ReadAt(h, 0), "");
    EXPECT_TRUE(CloseHandle(h));
}

// Positions past 4 GiB need the high part; without it a call that cannot report where the
// pointer would be fails and leaves it. A low part of 0xFFFFFFFF is a position, not a failure.
TEST_F(FileIo, TheHighPartReachesPastFourGibibytes) {
    const std::string path = m_dir.Write("huge.bin", "");
    // 0x100000010 is 4 GiB plus 16, so the size splits into a low part of 0x10 and a high part of
    // 1.
    ASSERT_EQ(::truncate(path.c_str(), 0x100000010LL), 0);  // sparse: no disk space taken
    const int fd = ::open(path.c_str(), O_WRONLY);
    // The bytes "end" sit at 4 GiB plus 8, which is where the seek below with low 8 and high 1
    // lands.
    ASSERT_EQ(::pwrite(fd, "end", 3, 0x100000008LL), 3);
    ::close(fd);

    HANDLE h = Open(path);
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 0x10u);
    EXPECT_EQ(sizeHigh, 1u);
    // Without a place for the high part, only the low part is returned.
    EXPECT_EQ(GetFileSize(h, nullptr), 0x10u);

    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 8, &high, FILE_BEGIN), 8u);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(ReadAt(h, 3), "end");

    high = -1;
    // High -1 and low -0x11 together make the 64-bit distance -0x11. From the end at 0x100000010
    // this lands on 0xFFFFFFFF with high 0, a valid position; only ERROR_SUCCESS tells it apart
    // from INVALID_SET_FILE_POINTER.
    EXPECT_EQ(SetFilePointer(h, -0x11, &high, FILE_END), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(high, 0);

    // With no high part, the end at 0x100000010 cannot be reported in 32 bits, so the call fails.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    high = 0;
    // Reading the pointer back gives the earlier 0xFFFFFFFF, which shows that the failed call left
    // it where it was.
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), 0xFFFFFFFFu);  // not moved
    CloseHandle(h);
}

TEST_F(FileIo, InformationGivesTimesSizeAndAttributes) {
    const std::string path = m_dir.Write("info.bin", std::string(3000, 'x'));
    // 500 ns is 5 ticks of 100 ns, hence the +5 in the expected write time below.
    const struct timespec times[2] = {{1100000000, 0}, {1000000000, 500}};  // access, write
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    HANDLE h = Open(path);
    BY_HANDLE_FILE_INFORMATION info = {};
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    const uint64_t k1970 = 116444736000000000ull;  // 1970-01-01 in 100 ns since 1601
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Seconds since 1970 times 10,000,000 ticks per second, added to the tick count of 1970.
    EXPECT_EQ(ticks(info.ftLastWriteTime), k1970 + 1000000000ull * 10000000 + 5);
    EXPECT_EQ(ticks(info.ftLastAccessTime), k1970 + 1100000000ull * 10000000);
    EXPECT_EQ(info.nFileSizeLow, 3000u);
    EXPECT_EQ(info.nFileSizeHigh, 0u);
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // Clearing the write bits must show as FILE_ATTRIBUTE_READONLY on the same handle, so the
    // attributes are read at each call and not kept from the open.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    CloseHandle(h);
}

TEST_F(FileIo, RefusedCalls) {
    const std::string path = m_dir.Write("f.bin", "data");
    HANDLE reader = Open(path, GENERIC_READ);
    HANDLE writer = Open(path, GENERIC_WRITE);
    HANDLE closed = Open(path);
    // Closed at once, so this is a handle value that no longer names a file.
    CloseHandle(closed);
    // A valid handle that is not a file, so file calls on it must also refuse.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char buffer[4];
    DWORD count = 0;
    BY_HANDLE_FILE_INFORMATION info;
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when it succeeded
        DWORD error;
    };
    const Case cases[] = {
        {"read, invalid handle",
         [&] { return ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &count, nullptr); },
         ERROR_INVALID_HANDLE},
        {"read, closed handle", [&] { return ReadFile(closed, buffer, 1, &count, nullptr); },
         ERROR_INVALID_HANDLE},
        {"read, an event", [&] { return ReadFile(event, buffer, 1, &count, nullptr); },
         ERROR_INVALID_HANDLE},
        {"write, null handle", [&] { return WriteFile(nullptr, "x", 1, &count, nullptr); },
         ERROR_INVALID_HANDLE},
        {"seek, closed handle",
         [&] { return SetFilePointer(closed, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; },
         ERROR_INVALID_HANDLE},
        {"size, an event", [&] { return GetFileSize(event, nullptr) != INVALID_FILE_SIZE; },
         ERROR_INVALID_HANDLE},
        {"information, closed handle", [&] { return GetFileInformationByHandle(closed, &info); },
         ERROR_INVALID_HANDLE},
        {"read, opened for writing", [&] { return ReadFile(writer, buffer, 1, &count, nullptr); },
         ERROR_ACCESS_DENIED},
        {"write, opened for reading", [&] { return WriteFile(reader, "x", 1, &count, nullptr); },
         ERROR_ACCESS_DENIED},
        {"read without a count", [&] { return ReadFile(reader, buffer, 1, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case so the error checked is the one the case's own call set.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Read from offset 0, which shows that the refused calls above did not move the reader's
    // pointer.
    EXPECT_EQ(ReadAt(reader, 4), "data");  // nothing above moved or spoilt it
    CloseHandle(reader);
    CloseHandle(writer);
    CloseHandle(event);
}

// A fault armed on one file fails that call on that file only, with the error Windows gives
// for such a file.
TEST_F(FileIo, FaultsOfTheMachineFailTheirCall) {
    const std::string armed = m_dir.Write("armed.bin", "0123456789");
    const std::string other = m_dir.Write("other.bin", "0123456789");
    struct Case {
        const char* fault;
        std::function<DWORD(const std::string&)> call;  // the error, ERROR_SUCCESS when none
        DWORD error;
    };
    // Opens the file, runs the action, closes the file and returns the error, or ERROR_SUCCESS. If
    // the open itself fails, its error is returned instead.
    auto withOpen = [](std::function<bool(HANDLE)> action) {
        return [action](const std::string& path) -> DWORD {
            HANDLE h = Open(path);
            if (h == INVALID_HANDLE_VALUE) return GetLastError();
            const DWORD error = action(h) ? ERROR_SUCCESS : GetLastError();
            CloseHandle(h);
            return error;
        };
    };
    // The three "read-at 6" rows pin the fault's edge. Reading 6 bytes from 0 stops at offset 5
    // and succeeds. Reading 7 bytes reaches offset 6 and fails. A one-byte read at 8 also fails,
    // so reads starting past the offset are refused too.
    const Case cases[] = {
        {"open", withOpen([](HANDLE) { return true; }), ERROR_SHARING_VIOLATION},
        {"status", withOpen([](HANDLE h) {
             BY_HANDLE_FILE_INFORMATION info;
             return GetFileInformationByHandle(h, &info) == TRUE;
         }),
         ERROR_GEN_FAILURE},
        {"seek", withOpen([](HANDLE h) {
             return SetFilePointer(h, 2, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
         }),
         ERROR_SEEK},
        // Reads that end before the offset succeed; one that would reach it fails.
        {"read-at 6", withOpen([](HANDLE h) { return ReadAt(h, 6) == "012345"; }), ERROR_SUCCESS},
        {"read-at 6", withOpen([](HANDLE h) { return ReadAt(h, 7)[0] != '!'; }), ERROR_CRC},
        {"read-at 6", withOpen([](HANDLE h) {
             SetFilePointer(h, 8, nullptr, FILE_BEGIN);
             return ReadAt(h, 1)[0] != '!';
         }),
         ERROR_CRC},
        // Size and the other operations stay as they are.
        {"status", withOpen([](HANDLE h) { return GetFileSize(h, nullptr) == 10; }), ERROR_SUCCESS},
        {"seek", withOpen([](HANDLE h) { return ReadAt(h, 10) == "0123456789"; }), ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh machine for each case arms only that case's fault on armed.bin. The file is
        // named relative to m_dir, so other.bin in the same directory stays unarmed.
        testsupport::SimMachineScope sim("[file armed.bin]\nfault = " + std::string(c.fault) + "\n",
                                         m_dir.path());
        EXPECT_EQ(c.call(armed), c.error);
        // The same call on the unarmed file must succeed, so the fault is tied to the one file and
        // not to the call.
        EXPECT_EQ(c.call(other), static_cast<DWORD>(ERROR_SUCCESS));
    }
}

TEST_F(FileIo, FullPathNamesResolveDotsByName) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* path;
        std::string full;
        const char* filePart;  // null: none
    };
    const Case cases[] = {
        {"/a/b/../c.bin", "/a/c.bin", "c.bin"},
        {"/a/./b//c.bin", "/a/b/c.bin", "c.bin"},
        {"/a/b/", "/a/b/", nullptr},
        {"rel/x.bin", cwd + "/rel/x.bin", "x.bin"},
        {"./x.bin", cwd + "/x.bin", "x.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[MAX_PATH];
        // Preset to a non-null value so the cases with no file part prove the call wrote null.
        LPSTR filePart = buffer;
        const DWORD length = GetFullPathNameA(c.path, sizeof buffer, buffer, &filePart);
        // On success the length leaves out the terminating NUL.
        EXPECT_EQ(length, c.full.size());
        EXPECT_EQ(std::string(buffer), c.full);
        if (c.filePart == nullptr) {
            EXPECT_EQ(filePart, nullptr);
        } else {
            EXPECT_STREQ(filePart, c.filePart);
        }
    }
    // Too small a buffer: the size needed with the NUL, and the buffer untouched.
    char small[4] = "old";
    // "/a/b.bin" is 8 characters, so 9 with the NUL, and that is more than the 4-byte buffer
    // holds.
    EXPECT_EQ(GetFullPathNameA("/a/b.bin", sizeof small, small, nullptr), 9u);
    EXPECT_STREQ(small, "old");
    // An empty path yields no name at all, so the call returns 0 and sets an error.
    EXPECT_EQ(GetFullPathNameA("", sizeof small, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

}  // namespace
