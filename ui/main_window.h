// What both dialogs that run as the program's main window (the update dialog and the
// parameter editor's list) share: the program icon, the version item of the system menu, the
// show state they start with and message boxes titled with their caption.
#pragma once

#include "framework/afxwin.h"

class CMainWindowDlg : public CDialog {
  public:
    explicit CMainWindowDlg(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CMainWindowDlg() override;

  protected:
    // Shows the program icon and appends a separator and the version item (string 101,
    // command IDM_ABOUTBOX) to the system menu; no item when the window has no system menu
    // or the string is empty.
    BOOL OnInitDialog() override;

    // The version item opens the version dialog; the low four bits of a system command are
    // the system's own.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;
};

// Clears bits 0 and 1 of the window placement's show command, so the dialog does not start
// minimised or maximised whatever the caller asked for.
void NormalizePlacement(CWnd& wnd);
// A message box titled with the window's caption as it reads now.
int AskUser(CWnd& wnd, const CString& text, UINT type);
