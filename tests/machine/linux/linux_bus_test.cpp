// The program's discovery over the Linux host: on one SCSI host, a CD-ROM drive on channel 0
// and a disk on channel 1 share target and LUN. The drive must be tied to its own node, and
// the disk must never receive a command meant for the drive.
#include <gtest/gtest.h>

#include "engine/drive_controller.h"
#include "tests/machine/linux/linux_fixture.h"

namespace linux_test {
namespace {

TEST(LinuxBuses, ADiskOnAnotherChannelIsNeverTakenForTheDrive) {
    HostTree tree;
    tree.AddHost(0);
    tree.AddDevice({"0:0:1:0", Inquiry(5, "", "DVD/CDRW KP5470", "1.00"), "sr0", "sg0"});
    tree.AddDevice({"0:1:1:0", Inquiry(0, "ATA", "DISK", "1"), "sda", "sg1"});
    std::unique_ptr<HostUnderTest> h = MakeHost(tree, {});
    std::shared_ptr<FakeSystem> system = h->system;
    machine::Install(std::move(h->host));
    {
        CDriveController controller(2, nullptr, nullptr);
        ASSERT_EQ(controller.DiscoverDrives(), 1);
        const DriveEntry& drive = controller.m_drives.front();
        EXPECT_EQ(drive.pathId, 0);
        EXPECT_EQ(drive.ntKind, kNtCdRom);
        EXPECT_EQ(drive.ntNumber, 0);

        // What an update sends first goes to the drive's node only.
        controller.SelectDrive(drive);
        controller.TestUnitReady(0);
        ASSERT_FALSE(system->commands.empty());
        for (const auto& command : system->commands) {
            EXPECT_EQ(command.path, tree.Node("sg0"));
        }
    }
    machine::Install(nullptr);
}

}  // namespace
}  // namespace linux_test
