// The version dialog while an update runs, and the icon of the minimised window.
#include <gtest/gtest.h>

#include "tests/support/updater_rig.h"

namespace apptest {
namespace {

// Checks that an update keeps running and its events are still handled while the version dialog is
// open, that the minimised window paints the program icon centred, and that dragging it yields
// that same icon. Each test builds its own World; Body supplies the image and drive, and
// MainControl reads the main window's controls while another window is on top.
const char kVersionCaption[] = "ﾊﾞｰｼﾞｮﾝ情報";

// Adds fw.bin to the world as a side effect, so it must run before the rig or machine is built
// from that world.
std::string Body(World& world) {
    world.AddImage({"fw.bin"});
    return World::Drive("cd", 0, 2, 0, "ABC123",
                        "checking-ms = 500\nerasing-ms = 500\nwriting-ms = 500\n"
                        "verifying-ms = 500\n");
}

const afx::Window& MainControl(UpdaterRig& rig, int id) {
    return *rig.user.Of(rig.dlg).Control(id);
}

// The update goes on behind the version dialog, and its events are handled meanwhile.
TEST(VersionDialog, DuringAnUpdate) {
    World world;
    UpdaterRig rig(world, Body(world));
    ASSERT_TRUE(rig.Idle());
    // The held run pauses mid-update, so the version dialog opens over a busy window.
    ASSERT_NO_FATAL_FAILURE(rig.StartAndHold());
    const size_t before = rig.dlg.shown.size();
    rig.user.SysCommand(IDM_ABOUTBOX);
    ASSERT_EQ(rig.user.Caption(), kVersionCaption);

    rig.machine.holder().Release();
    rig.WaitForBox();
    EXPECT_EQ(rig.user.Box().message, Str(IDS_CONFIRM_POWER_OFF));
    EXPECT_EQ(MainControl(rig, IDC_STATUS).text, Str(IDS_RESULT_OK));
    EXPECT_EQ(MainControl(rig, IDC_PROGRESS).pos, 1000);
    rig.user.Answer(IDNO);
    // More than one new event after the dialog opened shows that events kept being handled behind
    // it.
    EXPECT_GT(rig.dlg.shown.size(), before + 1);

    ASSERT_EQ(rig.user.Caption(), kVersionCaption);
    // The version dialog outlives the power-off question; Enter closes it.
    rig.user.Enter();
    ASSERT_TRUE(rig.Idle());
    EXPECT_TRUE(rig.user.Enabled(IDC_START));
}

TEST(VersionDialog, MinimisedWindowDrawsItsIconInTheMiddle) {
    World world;
    UpdaterRig rig(world, Body(world));
    ASSERT_TRUE(rig.Idle());
    // There is no minimise box; the system may minimise the window all the same.
    PostMessageA(rig.dlg.GetSafeHwnd(), kMinimiseMessage, 0, 0);
    rig.user.Pump();
    const afx::Window& window = rig.user.Dialog();
    ASSERT_EQ(window.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    ASSERT_EQ(window.painted.size(), 1u);
    const int width = afx::DialogUnitsToPixelsX(window.rect.cx);
    const int height = afx::DialogUnitsToPixelsY(window.rect.cy);
    const int icon = GetSystemMetrics(SM_CXICON);
    EXPECT_EQ(window.painted[0].icon, App().LoadIcon(IDR_MAINFRAME));
    // The centring rounds up: a 301-pixel-wide window with a 32-pixel icon gives (301 - 32 + 1) /
    // 2 = 135.
    EXPECT_EQ(window.painted[0].x, (width - icon + 1) / 2);
    EXPECT_EQ(window.painted[0].y, (height - GetSystemMetrics(SM_CYICON) + 1) / 2);
}

TEST(VersionDialog, DraggedIconIsTheProgramIcon) {
    World world;
    HoldingMachineScope machine(world.Machine(Body(world)));
    CUpdaterDlg dlg;
    EXPECT_EQ(dlg.WindowProc(WM_QUERYDRAGICON, 0, 0),
              reinterpret_cast<LRESULT>(App().LoadIcon(IDR_MAINFRAME)));
}

}  // namespace
}  // namespace apptest
