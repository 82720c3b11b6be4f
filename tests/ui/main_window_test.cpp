// What both main windows share: the program icon, the version item of the system menu and the
// version dialog it opens, and message boxes titled with the window's caption.
#include <gtest/gtest.h>

#include "frontend/headless/headless.h"
#include "res/resource.h"
#include "ui/main_window.h"

namespace {

const char kMainCaption[] = "CD-R/RWアップデートプログラム";
const char kVersionCaption[] = "ﾊﾞｰｼﾞｮﾝ情報";
constexpr UINT WM_ASK = WM_USER + 1;

// A main window on the update dialog's template; a posted WM_ASK makes it ask its user.
class HostDlg : public CMainWindowDlg {
  public:
    HostDlg() : CMainWindowDlg(IDD_CDRWUPDATE_DIALOG) {}

    CString question;
    UINT type = MB_OK;
    int answer = 0;

  protected:
    afx_msg LRESULT OnAsk(WPARAM, LPARAM) {
        answer = AskUser(*this, question, type);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostDlg, CMainWindowDlg)
ON_MESSAGE(WM_ASK, OnAsk)
END_MESSAGE_MAP()

struct MainWindowRig {
    MainWindowRig() {
        user.Start([this] { return dlg.DoModal(); });
    }

    CWinApp app;
    HostDlg dlg;
    afx::HeadlessUser user;
};

TEST(MainWindow, SystemMenuCarriesTheVersionItemAndTheWindowTheProgramIcon) {
    MainWindowRig rig;
    const std::vector<afx::MenuItem> menu = rig.user.SystemMenu();
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu[menu.size() - 2].flags & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(menu.back().id, static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(menu.back().text, "ﾊﾞｰｼﾞｮﾝ情報(&A)...");
    const HICON icon = rig.app.LoadIcon(IDR_MAINFRAME);
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(rig.user.Dialog().bigIcon, icon);
    EXPECT_EQ(rig.user.Dialog().smallIcon, icon);
}

// The system keeps the low four bits of a system command for itself (the menu gives 0x10;
// other sources may set them).
TEST(MainWindow, VersionDialogOpensForItsCommandWhateverTheLowBits) {
    const struct {
        UINT command;
        bool opens;
    } rows[] = {{0x10, true}, {0x11, true},  {0x17, true},
                {0x1F, true}, {0x20, false}, {0x00, false}};
    for (const auto& row : rows) {
        MainWindowRig rig;
        PostMessageA(rig.dlg.GetSafeHwnd(), WM_SYSCOMMAND, row.command, 0);
        rig.user.Pump();
        EXPECT_EQ(rig.user.Caption() == kVersionCaption, row.opens) << row.command;
        if (row.opens) {
            EXPECT_EQ(rig.user.Text(IDC_ABOUT_TITLE), kMainCaption);
            EXPECT_EQ(rig.user.Text(IDC_ABOUT_VERSION), "Ver 1.00");
            rig.user.Enter();
        }
        EXPECT_EQ(rig.user.Caption(), kMainCaption);
        EXPECT_FALSE(rig.user.Finished());
    }
}

// The caption is read when asking, so a window that changed its caption asks under the new
// one; the answer comes back as given.
TEST(MainWindow, AskUserTitlesTheBoxWithTheCaptionAsItReadsNow) {
    MainWindowRig rig;
    rig.dlg.SetWindowText("renamed");
    rig.dlg.question = "Go on?";
    rig.dlg.type = MB_YESNO | MB_ICONWARNING;
    for (const int answer : {IDYES, IDNO}) {
        PostMessageA(rig.dlg.GetSafeHwnd(), WM_ASK, 0, 0);
        rig.user.Pump();
        ASSERT_TRUE(rig.user.BoxOpen());
        EXPECT_EQ(rig.user.Box().text, "renamed");
        EXPECT_EQ(rig.user.Box().message, "Go on?");
        EXPECT_EQ(rig.user.Box().boxType, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
        rig.user.Answer(answer);
        EXPECT_EQ(rig.dlg.answer, answer);
    }
}

}  // namespace
