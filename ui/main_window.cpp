/*
 * Builds the dialog base shared by the main windows. At initialisation it sets the program icon
 * and adds the version item to the system menu; its system-command handler opens the version
 * dialog for that item and passes every other command on to CDialog. Two free helpers reset a
 * window's show state and title message boxes with its caption.
 */
#include "ui/main_window.h"

#include "res/resource.h"
#include "ui/about_dlg.h"

namespace {

void AppendAboutMenuItem(CWnd& wnd) {
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    if (menu == nullptr) {
        return;
    }
    const CString text = AfxLoadString(IDS_ABOUTBOX);
    if (text.empty()) {
        return;
    }
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, text.c_str());
}

bool IsAboutCommand(UINT nID) { return (nID & 0xFFF0) == IDM_ABOUTBOX; }

}  // namespace

BEGIN_MESSAGE_MAP(CMainWindowDlg, CDialog)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CMainWindowDlg::CMainWindowDlg(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

CMainWindowDlg::~CMainWindowDlg() = default;

BOOL CMainWindowDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AppendAboutMenuItem(*this);
    // TRUE sets the large icon and FALSE the small one; both come from the same m_hIcon.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

void CMainWindowDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if (IsAboutCommand(nID)) {
        CAboutDlg about;
        // The command is handled here and not passed on to CDialog::OnSysCommand.
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void NormalizePlacement(CWnd& wnd) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    wnd.GetWindowPlacement(&placement);
    if ((placement.showCmd & 3u) != 0) {
        placement.showCmd &= ~3u;
        wnd.SetWindowPlacement(&placement);
    }
}

int AskUser(CWnd& wnd, const CString& text, UINT type) {
    CString caption;
    wnd.GetWindowText(caption);
    return wnd.MessageBox(text.c_str(), caption.c_str(), type);
}
