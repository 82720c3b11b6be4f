/*
 * Builds a list editor over one parameter file. The constructor checks the path with
 * CheckParamFile and reads the file once, into m_params and into m_loaded. Add, Edit and Delete
 * change only m_params. The list box shows m_params by shown product name, and each item's data
 * holds the entry's position in m_params. Closing compares m_params with m_loaded, and only
 * ConfirmClose's Yes, or a stop request seen in OnCancel, writes anything to disk.
 */
#include "params/param_list_dlg.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>

#include "framework/stop_request.h"
#include "params/name_text.h"
#include "params/param_edit_dlg.h"
#include "params/parse_hex.h"
#include "res/resource.h"

namespace {

// What the edit dialog offers for a new entry.
const char kNewProductName[] = "NXB-";
const char kNewModelName[] = "CD-R/RW KP";
constexpr uint32_t kNewTypeCodeOffset = 4;

constexpr int kInterfaceScsi = 0;
constexpr int kInterfaceAtapi = 1;

bool SameEntry(const DriveParam& a, const DriveParam& b) {
    return a.productName == b.productName && a.modelName == b.modelName &&
           a.typeCodeOffset == b.typeCodeOffset && a.atapi == b.atapi &&
           a.typeCodeEnable == b.typeCodeEnable;
}

}  // namespace

BEGIN_MESSAGE_MAP(CParamListDlg, CMainWindowDlg)
ON_WM_CLOSE()
ON_LBN_SELCHANGE(IDC_PARAM_LIST, OnSelChange)
ON_LBN_DBLCLK(IDC_PARAM_LIST, OnEdit)
ON_BN_CLICKED(IDC_PARAM_ADD, OnAdd)
ON_BN_CLICKED(IDC_PARAM_EDIT, OnEdit)
ON_BN_CLICKED(IDC_PARAM_DELETE, OnDelete)
END_MESSAGE_MAP()

CParamListDlg::CParamListDlg(const char* path, CWnd* pParent)
    : CMainWindowDlg(IDD_PARAM_LIST, pParent) {
    // A null path keeps the path that CProfileFile's constructor chose, which is the program's
    // path ending in ".INI".
    if (path != nullptr) {
        m_file.SetPath(path);
    }
    // Never read (and so never save into) a firmware image or any other file that is not one.
    m_fileKind = CheckParamFile(m_file.GetPath());
    // A missing file or a dangling link still goes through Load, which leaves the list empty when
    // it reads no entry.
    if (m_fileKind != ParamFileKind::kNotParameterFile) {
        m_file.Load(m_params);
    }
    // m_loaded is taken after Load, so an untouched dialog always counts as unchanged and closes
    // without a question.
    m_loaded = m_params;
    m_names = CNameText(m_params);
}

CParamListDlg::~CParamListDlg() = default;

void CParamListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PARAM_LIST, m_list);
}

BOOL CParamListDlg::OnInitDialog() {
    CMainWindowDlg::OnInitDialog();
    NormalizePlacement(*this);
    if (m_fileKind == ParamFileKind::kNotParameterFile) {
        Tell(IDS_NOT_PARAM_FILE, MB_OK | MB_ICONERROR);
        // EndDialog here closes the dialog as soon as it opens, before FillList, so nothing of the
        // file is shown or saved.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (m_fileKind == ParamFileKind::kLinkLeadsNowhere) {
        Tell(IDS_PARAM_LINK_BROKEN, MB_OK | MB_ICONEXCLAMATION);
    }
    if (FillList() > 0) {
        m_list.SetCurSel(0);
    }
    UpdateDetails();
    return TRUE;
}

// Each item's data is the entry's position in m_params. Items are found by that position, never by
// their own index, because a sorted list box places strings by text. Returns the number of items,
// which is 0 for an empty file.
int CParamListDlg::FillList() {
    m_list.ResetContent();
    int position = 0;
    for (const DriveParam& param : m_params) {
        const int item = m_list.AddString(m_names.Shown(param.productName).c_str());
        if (item >= 0) {
            m_list.SetItemData(item, static_cast<DWORD_PTR>(position));
        }
        ++position;
    }
    return m_list.GetCount();
}

int CParamListDlg::SelectedEntry() const {
    const int sel = m_list.GetCurSel();
    return sel < 0 ? -1 : static_cast<int>(m_list.GetItemData(sel));
}

bool CParamListDlg::IsValidEntry(int position) const {
    return position >= 0 && static_cast<size_t>(position) < m_params.size();
}

// Precondition: IsValidEntry(position). std::next walks from the start, so this also works for a
// list without random access.
DriveParam& CParamListDlg::EntryAt(int position) { return *std::next(m_params.begin(), position); }

void CParamListDlg::OnSelChange() { UpdateDetails(); }

void CParamListDlg::UpdateDetails() {
    // The fields are cleared first so that, with nothing selected, no text from the previous entry
    // stays.
    SetDlgItemText(IDC_PARAM_MODEL, "");
    SetDlgItemText(IDC_PARAM_INTERFACE, "");
    SetDlgItemText(IDC_PARAM_TYPE_CODE, "");
    const int position = SelectedEntry();
    const bool shown = IsValidEntry(position);
    if (shown) {
        const DriveParam& param = EntryAt(position);
        SetDlgItemText(IDC_PARAM_MODEL, m_names.Shown(param.modelName).c_str());
        // Any atapi value other than 1 shows as SCSI, and any typeCodeEnable other than 1 shows
        // the no-type-code text.
        SetDlgItemText(IDC_PARAM_INTERFACE, param.atapi == 1 ? "ATAPI" : "SCSI");
        // The offset is printed as five hexadecimal digits, so the default offset 4 shows as "Type
        // Code Offset = 00004H".
        const CString typeCode = param.typeCodeEnable == 1
                                     ? FormatText("Type Code Offset = %05lXH",
                                                  static_cast<unsigned long>(param.typeCodeOffset))
                                     : AfxLoadString(IDS_NO_TYPE_CODE);
        SetDlgItemText(IDC_PARAM_TYPE_CODE, typeCode.c_str());
    }
    GetDlgItem(IDC_PARAM_EDIT)->EnableWindow(shown);
    GetDlgItem(IDC_PARAM_DELETE)->EnableWindow(shown);
}

void CParamListDlg::OnAdd() { AddOrEdit(-1); }

void CParamListDlg::OnEdit() {
    const int position = SelectedEntry();
    if (IsValidEntry(position)) {
        AddOrEdit(position);
    }
}

void CParamListDlg::AddOrEdit(int position) {
    CParamEditDlg edit;
    edit.m_productName = kNewProductName;
    edit.m_modelName = kNewModelName;
    edit.m_interface = kInterfaceAtapi;
    // The offset field holds plain hexadecimal with no prefix; 4 becomes "4", and ParseHex reads
    // it back.
    edit.m_offset = FormatText("%lX", static_cast<unsigned long>(kNewTypeCodeOffset));
    edit.m_typeCodeCheck = BST_CHECKED;
    // A new entry has no names yet; a name the user leaves as shown keeps the file's bytes.
    const DriveParam before = IsValidEntry(position) ? EntryAt(position) : DriveParam();
    if (IsValidEntry(position)) {
        edit.m_productName = m_names.Shown(before.productName);
        edit.m_modelName = m_names.Shown(before.modelName);
        edit.m_interface = before.atapi == 1 ? kInterfaceAtapi : kInterfaceScsi;
        edit.m_offset = FormatText("%lX", static_cast<unsigned long>(before.typeCodeOffset));
        edit.m_typeCodeCheck = before.typeCodeEnable == 1 ? BST_CHECKED : BST_UNCHECKED;
    }

    DriveParam values;
    // The edit dialog keeps what the user typed. A Yes to the duplicate question opens it again
    // with those values, and any other answer drops the whole change.
    for (;;) {
        if (edit.DoModal() != IDOK) {
            return;
        }
        values.productName = m_names.Stored(edit.m_productName, before.productName);
        values.modelName = m_names.Stored(edit.m_modelName, before.modelName);
        values.typeCodeOffset = ParseHex(edit.m_offset);
        values.atapi = edit.m_interface == kInterfaceAtapi ? 1 : 0;
        values.typeCodeEnable = edit.m_typeCodeCheck == BST_CHECKED ? 1 : 0;
        // With position -1 no item is skipped, because every item's data is a position of 0 or
        // more.
        if (!IsDuplicate(edit.m_productName, position)) {
            break;
        }
        const CString question =
            FormatText(AfxLoadString(IDS_DUPLICATE_PRODUCT).c_str(), edit.m_productName.c_str());
        if (AskUser(*this, question, MB_YESNO | MB_ICONWARNING) != IDYES) {
            return;
        }
    }

    if (IsValidEntry(position)) {
        EntryAt(position) = values;
        const int sel = m_list.GetCurSel();
        FillList();
        // The same list row is selected again after the refill.
        m_list.SetCurSel(sel);
    } else {
        m_params.push_back(values);
        const int added = static_cast<int>(m_params.size()) - 1;
        FillList();
        // The new entry is last in m_params, but a sorted list box may show it at another row, so
        // its row is found by its item data.
        for (int item = 0; item < m_list.GetCount(); ++item) {
            if (static_cast<int>(m_list.GetItemData(item)) == added) {
                m_list.SetCurSel(item);
                break;
            }
        }
    }
    UpdateDetails();
}

// Compares shown texts, so two stored names that display the same count as duplicates too.
bool CParamListDlg::IsDuplicate(const CString& shownName, int position) const {
    const int count = m_list.GetCount();
    for (int item = 0; item < count; ++item) {
        if (static_cast<int>(m_list.GetItemData(item)) == position) {
            continue;
        }
        CString text;
        m_list.GetText(item, text);
        if (SameSectionName(text, shownName)) {
            return true;
        }
    }
    return false;
}

void CParamListDlg::OnDelete() {
    const int position = SelectedEntry();
    if (!IsValidEntry(position)) {
        return;
    }
    const CString question = FormatText(AfxLoadString(IDS_CONFIRM_DELETE).c_str(),
                                        m_names.Shown(EntryAt(position).productName).c_str());
    if (AskUser(*this, question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    int sel = m_list.GetCurSel();
    // Erasing shifts every later entry down by one, and FillList then renumbers the item data to
    // match.
    m_params.erase(std::next(m_params.begin(), position));
    const int count = FillList();
    // Keeps the selection in range. Deleting the last of 3 entries at row 2 leaves 2 items and
    // selects row 1. Deleting the only entry gives -1, so nothing is selected and UpdateDetails
    // disables Edit and Delete.
    if (sel >= count) {
        sel = count - 1;
    }
    m_list.SetCurSel(sel);
    UpdateDetails();
}

bool CParamListDlg::IsUnchanged() const {
    // The four-iterator std::equal also compares lengths, and it works in order, so a changed
    // count or order counts as a change.
    return std::equal(m_params.begin(), m_params.end(), m_loaded.begin(), m_loaded.end(),
                      SameEntry);
}

bool CParamListDlg::ConfirmClose() {
    if (IsUnchanged()) {
        return true;
    }
    switch (AskUser(*this, AfxLoadString(IDS_CONFIRM_SAVE), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            // Not saved, the editor stays open with the changes: closing now would lose them.
            return SaveAsked();
        // No closes and discards the changes.
        case IDNO:
            return true;
        // Cancel, or a box closed without an answer, keeps the dialog open.
        default:
            return false;
    }
}

bool CParamListDlg::SaveAsked() {
    // Another editor's save since the file was read would be lost without a word.
    if (m_file.ChangedOnDisk() &&
        Tell(IDS_CHANGED_ON_DISK, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
        return false;
    }
    if (!m_file.Save(m_params)) {
        Tell(IDS_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);  // the file is left as it was
        return false;
    }
    return true;
}

int CParamListDlg::Tell(UINT stringId, UINT type) {
    return AskUser(*this, FormatText(AfxLoadString(stringId).c_str(), m_file.GetPath().c_str()),
                   type);
}

void CParamListDlg::OnCancel() {
    // An ordinary Esc discards changes without asking; only a stop request saves a copy.
    if (afx::StopRequested() && !IsUnchanged()) {
        SaveRecoveryCopy();
    }
    CDialog::OnCancel();
}

void CParamListDlg::SaveRecoveryCopy() {
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) {
        // If localtime fails, the stamp stays empty and the name ends in ".recovered-".
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    }
    const CString base = m_file.GetPath() + ".recovered-" + stamp;
    // A new file each time: the save of a file that does not exist never replaces one that
    // appears meanwhile.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // The first try uses the base name, and later tries append "-2" up to "-100".
        const CString path = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // symlink_status does not follow links, so a dangling link at that name also counts as
        // taken and is skipped.
        if (std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found) {
            continue;
        }
        CParamFile copy(path);
        // A failed Save moves on to the next free name.
        if (copy.Save(m_params)) {
            afx::AddExitNote(FormatText("cdrwupdate: unsaved parameter entries were written to %s",
                                        path.c_str()));
            return;
        }
    }
    // Reached when all 100 names were taken or every Save failed.
    afx::AddExitNote(FormatText("cdrwupdate: unsaved parameter entries of %s could not be kept",
                                m_file.GetPath().c_str()));
}

void CParamListDlg::OnClose() {
    // ConfirmClose returns false after a Cancel or a failed save, and the window then stays open
    // with its changes.
    if (ConfirmClose()) {
        CDialog::OnClose();
    }
}

void CParamListDlg::OnOK() {
    if (ConfirmClose()) {
        CDialog::OnOK();
    }
}
