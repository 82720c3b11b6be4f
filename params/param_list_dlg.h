// The editor of a drive parameter file: lists its entries by product name, adds, edits and
// deletes them in memory and writes them back when the user agrees on closing.
#pragma once

#include "framework/afxwin.h"
#include "params/drive_param.h"
#include "params/name_text.h"
#include "params/param_file.h"
#include "params/param_file_check.h"
#include "ui/main_window.h"

class CParamListDlg : public CMainWindowDlg {
  public:
    // Reads the file at `path` (the default parameter file when null) once, here; a file that
    // is not a parameter file is not read, and the dialog ends when it opens.
    explicit CParamListDlg(const char* path = nullptr, CWnd* pParent = nullptr);
    ~CParamListDlg() override;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The Close button (and Enter): ends the dialog once the close question allows it.
    void OnOK() override;
    // Esc: closes without saving. Closed because the program was asked to stop, the unsaved
    // entries go into a recovery copy beside the file, named on standard error at the end.
    void OnCancel() override;

    afx_msg void OnClose();
    afx_msg void OnSelChange();
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

    CListBox m_list;
    CDriveParamList m_loaded;  // as read from the file; what "changed" is measured against
    CParamFile m_file;
    CDriveParamList m_params;  // what the dialog shows and changes, as the file holds it
    CNameText m_names;         // how the names of m_params are shown
    ParamFileKind m_fileKind;  // what the path held when the dialog was made

  private:
    int FillList();
    // The position of the selected entry, negative when nothing is selected.
    int SelectedEntry() const;
    bool IsValidEntry(int position) const;
    DriveParam& EntryAt(int position);
    void UpdateDetails();
    // position -1 adds a new entry.
    void AddOrEdit(int position);
    // Whether another item than `position` already shows the product name.
    bool IsDuplicate(const CString& shownName, int position) const;
    bool IsUnchanged() const;
    // true when the dialog may close: unchanged, or saved, or changes given up.
    bool ConfirmClose();
    // Saves after asking whether to overwrite a change that another program made since the
    // file was read; reports a failure. true when saved.
    bool SaveAsked();
    void SaveRecoveryCopy();
    // A message box with the string `stringId` formatted with the file's path.
    int Tell(UINT stringId, UINT type);
};
