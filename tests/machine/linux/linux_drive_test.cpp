// Drive paths on the Linux host: MS-DOS device names, opening \\.\CdRomN and
// \\.\PhysicalDriveN, and the SCSI address each reports.
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "tests/machine/linux/linux_fixture.h"
#include "winapi/ntddscsi.h"

namespace linux_test {
namespace {

// Two hosts with a disk, two CD-ROM drives (sr numbers not in address order) and a second
// disk on a later host than the first.
void BuildMachine(HostTree& tree) {
    // Hosts 0, 3 and 4 become ports 0, 1 and 2 in ascending host order, so the drive at 4:0:2:3 is
    // expected at port 2 and the disk at 3:0:0:0 at port 1.
    tree.AddHost(0);
    tree.AddHost(3);
    tree.AddHost(4);
    // Added before sda, yet the tests expect sda as PhysicalDrive0 and this disk as
    // PhysicalDrive1, so the order of AddDevice calls does not decide the numbering.
    tree.AddDevice({"3:0:0:0", Inquiry(0, "ATA", "DISK-B", "1"), "sdb", "sg3"});
    tree.AddDevice({"0:0:0:0", Inquiry(0, "ATA", "DISK-A", "1"), "sda", "sg0"});
    // Inquiry type 5 makes this a CD-ROM; it is CdRom1 although its address comes before sr0's, so
    // drive numbers follow the sr name, not the address.
    tree.AddDevice({"0:0:1:0", Inquiry(5, "", "CD-ONE", "1"), "sr1", "sg1"});
    tree.AddDevice({"4:0:2:3", Inquiry(5, "", "CD-ZERO", "1"), "sr0", "sg2"});
}

// Opens the path with no access rights and asks for IOCTL_SCSI_GET_ADDRESS; it counts as success
// only when the control returns ERROR_SUCCESS and fills exactly one SCSI_ADDRESS.
bool AddressOf(machine::Machine& host, const std::string& path, SCSI_ADDRESS& address) {
    DWORD error = 0, returned = 0;
    auto device = host.OpenDevice(path, 0, FILE_SHARE_READ, error);
    if (!device) return false;
    // Cleared first so a field the host leaves unwritten reads as zero, not as a value left from
    // the previous case.
    address = {};
    return device->IoControl(IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address, sizeof address,
                             returned) == ERROR_SUCCESS &&
           returned == sizeof address;
}

TEST(LinuxDrives, DosDeviceNamesNameEveryCdRomAndDisk) {
    HostTree tree;
    BuildMachine(tree);
    // The expected list has the CD-ROM names first, CdRom1 (host 0) ahead of CdRom0 (host 4), then
    // the two disks.
    auto h = MakeHost(tree);
    EXPECT_EQ(h->host->DosDeviceNames(),
              (std::vector<std::string>{"CdRom1", "CdRom0", "PhysicalDrive0", "PhysicalDrive1"}));
    EXPECT_EQ(h->host->LogicalDrives(), 0u);
    EXPECT_EQ(h->host->DriveType("E:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

TEST(LinuxDrives, EachPathReportsItsPortBusTargetAndLun) {
    HostTree tree;
    BuildMachine(tree);
    // A third drive on host 3, bus 2, makes port 1 report a nonzero PathId.
    tree.AddDevice({"3:2:5:1", Inquiry(5, "", "CD-TWO", "1"), "sr2", "sg4"});
    auto h = MakeHost(tree);
    const struct {
        const char* path;
        int port, bus, target, lun;
    } cases[] = {
        {"\\\\.\\CdRom0", 2, 0, 2, 3},         {"\\\\.\\CdRom1", 0, 0, 1, 0},
        {"\\\\.\\CdRom2", 1, 2, 5, 1},         {"\\\\.\\PhysicalDrive0", 0, 0, 0, 0},
        {"\\\\.\\PhysicalDrive1", 1, 0, 0, 0}, {"\\\\.\\cdrom1", 0, 0, 1, 0},
    };
    // The last case spells the name in lower case and must reach the same drive as CdRom1.
    for (const auto& c : cases) {
        SCSI_ADDRESS a;
        ASSERT_TRUE(AddressOf(*h->host, c.path, a)) << c.path;
        EXPECT_EQ(a.Length, sizeof a) << c.path;
        EXPECT_EQ(a.PortNumber, c.port) << c.path;
        EXPECT_EQ(a.PathId, c.bus) << c.path;
        EXPECT_EQ(a.TargetId, c.target) << c.path;
        EXPECT_EQ(a.Lun, c.lun) << c.path;
    }
}

TEST(LinuxDrives, PathsThatNameNothingDoNotOpen) {
    HostTree tree;
    BuildMachine(tree);
    auto h = MakeHost(tree);
    for (const char* path :
         {"\\\\.\\CdRom2", "\\\\.\\CdRom01", "\\\\.\\PhysicalDrive2", "\\\\.\\E:", "\\\\.\\Scsi0",
          "\\\\.\\Scsi-1:", "\\\\.\\Tape0", "CdRom0", "\\\\.\\CdRom"}) {
        DWORD error = 0;
        EXPECT_FALSE(h->host->OpenDevice(path, GENERIC_READ, FILE_SHARE_READ, error)) << path;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << path;
    }
    // Every rejection happens before any node is opened.
    EXPECT_TRUE(h->system->opens.empty());
}

TEST(LinuxDrives, OpeningACdRomChecksItsBlockNodeAsAskedAndOpensOnlyItsGenericNode) {
    HostTree tree;
    BuildMachine(tree);
    auto h = MakeHost(tree);
    const struct {
        DWORD access;
        int mode;
    } cases[] = {{GENERIC_READ | GENERIC_WRITE, R_OK | W_OK}, {GENERIC_READ, R_OK}};
    // Read and write access is checked with R_OK | W_OK and read alone with R_OK, on the block
    // node sr0, while the open always goes to sg2 with O_RDWR | O_NONBLOCK.
    for (const auto& c : cases) {
        h->system->opens.clear();
        h->system->accesses.clear();
        DWORD error = 0;
        auto device = h->host->OpenDevice("\\\\.\\CdRom0", c.access, FILE_SHARE_READ, error);
        ASSERT_TRUE(device);
        ASSERT_EQ(h->system->accesses.size(), 1u);
        EXPECT_EQ(h->system->accesses[0].path, tree.Node("sr0"));
        EXPECT_EQ(h->system->accesses[0].mode, c.mode);
        // Opening the block node would make the kernel send commands of its own.
        ASSERT_EQ(h->system->opens.size(), 1u);
        EXPECT_EQ(h->system->opens[0].path, tree.Node("sg2"));
        EXPECT_EQ(h->system->opens[0].flags, O_RDWR | O_NONBLOCK);
        // Dropping the device closes its descriptor, bringing the count back to zero.
        device.reset();
        EXPECT_EQ(h->system->openDescriptors, 0);
    }
}

TEST(LinuxDrives, AnAddressQueryOpensNoNode) {
    HostTree tree;
    BuildMachine(tree);
    auto h = MakeHost(tree);
    SCSI_ADDRESS a;
    EXPECT_TRUE(AddressOf(*h->host, "\\\\.\\CdRom0", a));
    EXPECT_TRUE(AddressOf(*h->host, "\\\\.\\PhysicalDrive0", a));
    // Neither handle, made with no access rights, opened a node: the address is answered without a
    // descriptor.
    EXPECT_TRUE(h->system->opens.empty());
}

TEST(LinuxDrives, AnAddressBufferTooSmallFails) {
    HostTree tree;
    BuildMachine(tree);
    auto h = MakeHost(tree);
    DWORD error = 0, returned = 0;
    auto device = h->host->OpenDevice("\\\\.\\CdRom0", 0, FILE_SHARE_READ, error);
    ASSERT_TRUE(device);
    SCSI_ADDRESS a{};
    // One byte short of a SCSI_ADDRESS is refused with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(device->IoControl(IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &a, sizeof a - 1, returned),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(LinuxDrives, RefusalsGiveTheirWin32Error) {
    const struct {
        const char* node;
        bool atOpen;  // refused by open(2), else by the rights check
        int err;
        DWORD win32;
    } cases[] = {
        {"sr0", false, EACCES, ERROR_ACCESS_DENIED}, {"sr0", false, EROFS, ERROR_ACCESS_DENIED},
        {"sg2", true, EACCES, ERROR_ACCESS_DENIED},  {"sg2", true, EBUSY, ERROR_SHARING_VIOLATION},
        {"sg2", true, ENXIO, ERROR_FILE_NOT_FOUND},  {"sg2", true, ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {"sg2", true, EIO, ERROR_IO_DEVICE}};
    HostTree tree;
    BuildMachine(tree);
    auto h = MakeHost(tree);
    for (const auto& c : cases) {
        // Only one refusal is set per case: in refuseOpen it hits the open of sg2, in refuseAccess
        // the rights check on sr0.
        h->system->refuseOpen.clear();
        h->system->refuseAccess.clear();
        (c.atOpen ? h->system->refuseOpen : h->system->refuseAccess)[tree.Node(c.node)] = c.err;
        DWORD error = 0;
        EXPECT_FALSE(h->host->OpenDevice("\\\\.\\CdRom0", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ, error));
        EXPECT_EQ(error, c.win32) << c.node << " " << c.err;
        // No descriptor is left open when the open fails at either step.
        EXPECT_EQ(h->system->openDescriptors, 0);
    }
}

TEST(LinuxDrives, TheHostReportsTheNtFamilyAndNoAspiModule) {
    HostTree tree;
    // An empty tree is enough, as the version and module lookups use no device.
    auto h = MakeHost(tree);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(h->host->Version(info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    DWORD error = 0;
    EXPECT_FALSE(h->host->LoadModule("WNASPI32.DLL", error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
}  // namespace linux_test
