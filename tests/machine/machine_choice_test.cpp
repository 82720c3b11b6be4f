// Which machine answers: the description named by CDRWUPDATE_MACHINE, or one a test installs.
#include <gtest/gtest.h>

#include "machine/choice/machine_choice.h"
#include "tests/support/sim_fixture.h"
#include "winapi/windows.h"

namespace {

TEST(MachineChoice, EnvironmentNamesTheDescriptionFile) {
    // The description sets platform 1 and one letter, Q, of type cdrom; the machine chosen from it
    // must report both.
    testsupport::TempDir dir;
    std::string path =
        dir.Write("test.machine", "[machine]\nplatform = 1\n[letter Q]\ntype = cdrom\n");
    testsupport::ScopedEnv env("CDRWUPDATE_MACHINE", path.c_str());
    machine::sim::ScopedMachine chosen(machine::ChooseMachine());
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, 1u);
    // 'Q' - 'A' is 16, so the only bit set is 1 << 16, which is 65536.
    EXPECT_EQ(GetLogicalDrives(), 1u << ('Q' - 'A'));
}

TEST(MachineChoiceDeathTest, UnreadableDescriptionStopsTheProgramWithTheReason) {
    // The threadsafe style runs the statement in a freshly started child process, so the
    // environment variable set there cannot leak into other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    std::string path = dir.Write("bad.machine", "[machine]\nclock = sometimes\n");
    EXPECT_EXIT(
        {
            testsupport::ScopedEnv env("CDRWUPDATE_MACHINE", path.c_str());
            machine::ChooseMachine();
        },
        ::testing::ExitedWithCode(2), "bad.machine: line 2: clock: real or virtual");
}

TEST(MachineChoiceDeathTest, NoMachineInstalledStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            machine::Install(nullptr);
            GetLogicalDrives();
        },
        "no machine was installed");
}

// Scopes nest: the inner scope makes its machine the active one and puts the outer one back when
// it ends.
TEST(MachineChoice, ScopedMachinePutsThePreviousBack) {
    testsupport::SimMachineScope outer("[machine]\nplatform = 1\n");
    {
        testsupport::SimMachineScope inner("[machine]\nplatform = 7\n");
        EXPECT_EQ(&machine::Active(), &inner.sim());
    }
    EXPECT_EQ(&machine::Active(), &outer.sim());
}

}  // namespace
