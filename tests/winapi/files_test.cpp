// CreateFileA on ordinary paths (the real file system) and on device paths (the machine).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/sim_fixture.h"
#include "winapi/windows.h"

namespace {

// Same sharing and flags for every case, so only access and disposition vary.
HANDLE Create(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
}

TEST(Files, OrdinaryPathsFollowTheCreationDisposition) {
    testsupport::SimMachineScope sim("");  // asked for faults of each file
    testsupport::TempDir dir;
    std::string existing = dir.Write("there.bin", "data");
    std::string missing = dir.File("missing.bin");
    std::string fifo = dir.File("pipe.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        DWORD access, disposition;
        // Zero means the call must return a handle; any other value is the error expected with
        // INVALID_HANDLE_VALUE.
        DWORD error;  // 0: opens
    } cases[] = {
        {existing, GENERIC_READ, OPEN_EXISTING, 0},
        {missing, GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {existing, GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {dir.File("new.bin"), GENERIC_WRITE, CREATE_NEW, 0},
        {dir.File("always.bin"), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0},
        {dir.File("no/such/folder.bin"), GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {existing + "/below", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {existing, GENERIC_READ, 99, ERROR_INVALID_PARAMETER},
        // Only ordinary files open, as on Windows; a FIFO is refused without waiting for
        // a writer (or, to write, a reader).
        {dir.path(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {dir.path(), GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {fifo, GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {fifo, GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        HANDLE h = Create(c.path, c.access, c.disposition);
        // Every successful handle is checked and closed before the next case, so no case leaves an
        // open handle behind.
        if (c.error == 0) {
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << c.path;
            // As on Windows, only a handle that may write flushes.
            EXPECT_EQ(FlushFileBuffers(h) != FALSE, (c.access & GENERIC_WRITE) != 0) << c.path;
            // A refused flush on a read-only handle must say ERROR_ACCESS_DENIED, not merely
            // return FALSE.
            if (!(c.access & GENERIC_WRITE)) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.path;
            }
            EXPECT_TRUE(CloseHandle(h)) << c.path;
        } else {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.path;
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
    // CREATE_ALWAYS empties an existing file.
    CloseHandle(Create(existing, GENERIC_WRITE, CREATE_ALWAYS));
    // The handle is closed at once without writing, so an empty file proves CREATE_ALWAYS
    // truncated the 4 bytes of "data".
    EXPECT_TRUE(dir.Read("there.bin").empty());
}

TEST(Files, FilesAnswerNoIoControl) {
    testsupport::SimMachineScope sim("");
    testsupport::TempDir dir;
    HANDLE h = Create(dir.Write("f", "x"), GENERIC_READ, OPEN_EXISTING);
    // Preset to 7 so the check below proves the refused call reset the count to 0.
    DWORD returned = 7;
    EXPECT_FALSE(DeviceIoControl(h, 0x4100C, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(returned, 0u);
    CloseHandle(h);
}

TEST(Files, DevicePathsGoToTheMachine) {
    testsupport::SimMachineScope sim("[drive cd]\nnames = CdRom0\n");
    // Access 0 still opens a device, and the machine counts it as open.
    HANDLE h = CreateFileA("\\\\.\\CdRom0", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sim->OpenDevices(), 1);
    // Unlike a read-only file handle, this device handle flushes even with no access asked.
    EXPECT_TRUE(FlushFileBuffers(h));
    DWORD returned;
    EXPECT_FALSE(DeviceIoControl(h, 0x12345, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    // Without an OVERLAPPED structure the count has to go somewhere.
    EXPECT_FALSE(DeviceIoControl(h, 0x41018, nullptr, 0, nullptr, 0, nullptr, nullptr));
    // The same code with a place for the count is left to the last call below, which fails only
    // because the handle is closed.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(h));
    // Closing the handle releases the device in the machine.
    EXPECT_EQ(sim->OpenDevices(), 0);
    EXPECT_FALSE(DeviceIoControl(h, 0x41018, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, AFileNamedLikeADeviceWithoutThePrefixIsAFile) {
    testsupport::SimMachineScope sim("[drive cd]\nnames = CdRom0\n");
    EXPECT_EQ(Create("CdRom0", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The machine saw no device open, so the plain name never reached it.
    EXPECT_TRUE(sim->DeviceEvents().empty());
}

}  // namespace
