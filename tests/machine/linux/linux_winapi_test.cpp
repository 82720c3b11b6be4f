// The Linux host behind the Windows services, called as the program calls them.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/machine/linux/linux_fixture.h"
#include "winapi/ntddscsi.h"
#include "winapi/windows.h"

namespace linux_test {
namespace {

class LinuxHostServices : public ::testing::Test {
  protected:
    void SetUp() override {
        // Host 0 gets a device of inquiry type 0 (sda, sg0) and host 1 a device of type 5 at
        // 1:0:1:0 (sr0, sg1); the tests below expect these to appear as PhysicalDrive0 and CdRom0,
        // and as ports 0 and 1.
        tree.AddHost(0);
        tree.AddHost(1);
        tree.AddDevice({"0:0:0:0", Inquiry(0, "ATA", "DISK", "1"), "sda", "sg0"});
        tree.AddDevice({"1:0:1:0", Inquiry(5, "", "DVD/CDRW KP5470", "1.00"), "sr0", "sg1"});
        // The command given here is the one the power-off test expects the fake to have recorded
        // in `runs`.
        h = MakeHost(tree, {"systemctl", "--no-ask-password", "poweroff"});
        // The fake is kept through its own shared pointer because the host itself passes to
        // machine::Install, and the tests still read what the fake recorded.
        system = h->system;
        machine::Install(std::move(h->host));
    }
    // Leaves no machine installed, so a later test cannot reach this host; a call with none
    // installed stops the program, as the machine choice tests show.
    void TearDown() override { machine::Install(nullptr); }

    HostTree tree;
    std::unique_ptr<HostUnderTest> h;
    std::shared_ptr<FakeSystem> system;
};

TEST_F(LinuxHostServices, TheProgramSeesTheNtFamilyPortsNamesAndNoDriveLetters) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    // Zero means no drive letter at all: the Linux host offers devices only through their NT
    // names.
    EXPECT_EQ(GetLogicalDrives(), 0u);

    std::vector<char> names(65535);
    // With a null name the call fills the buffer with every name, each ending in a NUL, and the
    // list ends with one more NUL.
    ASSERT_NE(QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size())), 0u);
    // "CdRom0" plus its NUL is 7 bytes and "PhysicalDrive0" plus its NUL is 15, so 22 bytes hold
    // both names, with CdRom0 listed first.
    EXPECT_EQ(std::string(names.data(), 22), std::string("CdRom0\0PhysicalDrive0\0", 22));
    // The empty string at index 22 is what closes the list, so exactly two names are offered.
    EXPECT_EQ(names[22], '\0');

    // Ports 0 and 1 match the two hosts from SetUp; port 2 has no host, so the loop ends there
    // after checking the failure.
    for (int port = 0; port < 3; ++port) {
        const std::string path = "\\\\.\\Scsi" + std::to_string(port) + ":";
        HANDLE handle =
            CreateFileA(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (port == 2) {
            EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            break;
        }
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
        std::vector<uint8_t> buf(10240);
        DWORD got = 0;
        EXPECT_TRUE(DeviceIoControl(handle, IOCTL_SCSI_GET_INQUIRY_DATA, nullptr, 0, buf.data(),
                                    static_cast<DWORD>(buf.size()), &got, nullptr));
        // An answer longer than the adapter header shows at least one unit listed after it; each
        // of the two ports has one device.
        EXPECT_GT(got, sizeof(SCSI_ADAPTER_BUS_INFO)) << path;
        EXPECT_TRUE(CloseHandle(handle));
    }
}

// CdRom0 resolves to the device at 1:0:1:0, so its address reports port 1 and target 1, and its
// commands go to its generic node sg1 rather than to sr0.
TEST_F(LinuxHostServices, ACommandTravelsFromCreateFileToSgIoAndTheHandleClosesTheNode) {
    HANDLE handle = CreateFileA("\\\\.\\CdRom0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    SCSI_ADDRESS address{};
    DWORD got = 0;
    ASSERT_TRUE(DeviceIoControl(handle, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address,
                                sizeof address, &got, nullptr));
    EXPECT_EQ(address.PortNumber, 1);
    EXPECT_EQ(address.TargetId, 1);

    SCSI_PASS_THROUGH_DIRECT spt{};
    spt.Length = sizeof spt;
    spt.CdbLength = 12;
    spt.Cdb[0] = 0xE4;
    spt.Cdb[9] = 0x40;
    // No data direction and no buffer, so the pass-through carries only the CDB.
    spt.DataIn = SCSI_IOCTL_DATA_UNSPECIFIED;
    spt.TimeOutValue = 10;
    EXPECT_TRUE(DeviceIoControl(handle, IOCTL_SCSI_PASS_THROUGH_DIRECT, &spt, sizeof spt, &spt,
                                sizeof spt, &got, nullptr));
    ASSERT_EQ(system->commands.size(), 1u);
    EXPECT_EQ(system->commands[0].path, tree.Node("sg1"));
    // The recorded CDB holds all 12 bytes given by CdbLength, zeros included.
    EXPECT_EQ(system->commands[0].cdb,
              (std::vector<uint8_t>{0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));
    EXPECT_TRUE(FlushFileBuffers(handle));
    EXPECT_TRUE(CloseHandle(handle));
    // A count of zero shows that closing the handle closed the node that CreateFileA opened.
    EXPECT_EQ(system->openDescriptors, 0);
}

TEST_F(LinuxHostServices, ADriveTheUserMayNotUseDoesNotOpen) {
    // Both the access check and the open of sg1 are refused, so no path through CreateFileA can
    // reach the node.
    system->refuseAccess[tree.Node("sg1")] = EACCES;
    system->refuseOpen[tree.Node("sg1")] = EACCES;
    // Access 0 is included: even a handle that asks for no access fails, and EACCES is reported as
    // ERROR_ACCESS_DENIED.
    for (DWORD access : {DWORD{0}, DWORD{GENERIC_READ | GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
        EXPECT_EQ(CreateFileA("\\\\.\\CdRom0", access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

// The program's way to switch off: privilege, then ExitWindowsEx; here it reaches the service
// manager's command, which the fake records instead of running.
TEST_F(LinuxHostServices, PowerOffAsksTheServiceManager) {
    // Each case gives whether systemctl can be found, the exit status it reports, whether a run
    // should be recorded, and what ExitWindowsEx should return.
    const struct {
        bool findable;
        int status;
        bool ran, result;
    } cases[] = {{true, 0, true, true}, {true, 1, true, false}, {false, 0, false, false}};
    for (const auto& c : cases) {
        // A fresh host and fake are installed for each case, so `runs` starts empty and no enabled
        // privilege carries over from the case before.
        SetUp();  // a machine whose privilege was never enabled
        system->programs =
            c.findable ? std::vector<std::string>{"systemctl"} : std::vector<std::string>{};
        system->runStatus = c.status;
        HANDLE token = nullptr;
        ASSERT_TRUE(
            OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        ASSERT_TRUE(
            LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
        CloseHandle(token);
        EXPECT_EQ(ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, 0) != 0, c.result);
        if (c.ran) {
            EXPECT_EQ(system->runs, (std::vector<std::vector<std::string>>{
                                        {"systemctl", "--no-ask-password", "poweroff"}}));
        } else {
            EXPECT_TRUE(system->runs.empty());
        }
    }
}

}  // namespace
}  // namespace linux_test
