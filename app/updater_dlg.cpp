/*
 * Builds the update dialog. The constructor finds the platform, loads the ASPI module on one
 * platform, reads the drive parameters and creates the drive controller, which OnInitDialog hands
 * to the shared g_updateJob. OnInitDialog fills the image list first and then the drive list, and
 * selecting the first drive picks an image for it. Each combo item carries its entry's position in
 * m_images or in the controller's m_drives, and DriveAt and ImageAt turn that position back into
 * an entry or null. Choosing in either list selects a matching item in the other through
 * ImageFitsDrive, and RefreshStartState then sets the status line and the Start button from both
 * selections.
 */
#include "app/updater_dlg.h"

#include <iterator>
#include <new>

#include "catalog/image_file.h"
#include "engine/drive_controller.h"
#include "engine/update_event.h"
#include "engine/update_job.h"
#include "params/param_file.h"
#include "res/resource.h"
#include "transport/platform_info.h"

namespace {

const char kAspiModuleName[] = "WNASPI32.DLL";

}  // namespace

BEGIN_MESSAGE_MAP(CUpdaterDlg, CMainWindowDlg)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_CBN_SELCHANGE(IDC_DRIVE_LIST, OnDriveSelChange)
ON_CBN_SELCHANGE(IDC_IMAGE_LIST, OnImageSelChange)
ON_BN_CLICKED(IDC_START, OnStart)
ON_WM_CLOSE()
ON_MESSAGE(WM_UPDATE_EVENT, OnUpdateEvent)
END_MESSAGE_MAP()

CUpdaterDlg::CUpdaterDlg(CWnd* pParent)
    : CMainWindowDlg(IDD_CDRWUPDATE_DIALOG, pParent),
      m_busy(0),
      m_worker(nullptr),
      m_controller(nullptr),
      m_platformId(0),
      m_aspiLibrary(nullptr) {
    // m_platformId stays 0 when GetPlatformId fails, so no ASPI module is loaded and the
    // controller is given platform 0.
    int platform = 0;
    if (GetPlatformId(&platform)) {
        m_platformId = platform;
    }
    if (m_platformId == kPlatformWindows) {
        // The module is loaded only on kPlatformWindows; elsewhere, or when the load fails,
        // m_aspiLibrary stays null and is passed to the controller that way.
        m_aspiLibrary = LoadLibraryA(kAspiModuleName);
    }
    {
        // The parameter file lives only in this block, and m_params is filled before the
        // controller is created, because the controller is given a pointer to it.
        CParamFile file;
        file.Load(m_params);
    }
    // A failed allocation leaves m_controller null instead of throwing; OnInitDialog checks for
    // this and ends the dialog.
    m_controller = new (std::nothrow) CDriveController(m_platformId, m_aspiLibrary, &m_params);
}

CUpdaterDlg::~CUpdaterDlg() {
    // The worker reaches the controller through g_updateJob, so it is joined before the controller
    // is deleted.
    JoinWorker();
    delete m_controller;
    m_controller = nullptr;
    if (m_aspiLibrary != nullptr) {
        FreeLibrary(m_aspiLibrary);
    }
}

void CUpdaterDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STATUS, m_status);
    DDX_Control(pDX, IDC_DRIVE_LIST, m_driveList);
    DDX_Control(pDX, IDC_IMAGE_LIST, m_imageList);
}

BOOL CUpdaterDlg::OnInitDialog() {
    CMainWindowDlg::OnInitDialog();
    if (m_controller == nullptr) {
        // TRUE is returned even here, because FailStartup has already ended the dialog with
        // IDCANCEL.
        FailStartup(IDS_NO_MEMORY);
        return TRUE;
    }
    NormalizePlacement(*this);

    // Every worker started later reads the controller, the window to notify and the message id
    // from this shared job.
    g_updateJob.controller = m_controller;
    g_updateJob.notifyWnd = this;
    g_updateJob.message = WM_UPDATE_EVENT;

    ResetProgress();
    SetStatus(IDS_STATUS_READY);
    // Images are listed before drives because OnDriveSelChange picks its match from the image
    // list.
    FillImageList();
    if (FillDriveList() > 0) {
        m_driveList.SetCurSel(0);
        OnDriveSelChange();
        return TRUE;
    }
    // With no drive, the dialog ends even when images were found.
    FailStartup(IDS_NO_DEVICE);
    return TRUE;
}

void CUpdaterDlg::FailStartup(UINT nID) {
    AfxMessageBox(nID, MB_OK);
    EndDialog(IDCANCEL);
}

int CUpdaterDlg::FillImageList() {
    m_imageList.ResetContent();
    CUnreadableImageList unreadable;
    {
        CImageFile catalogue;
        // Files that could not be read are collected in unreadable.
        catalogue.Scan(m_images, nullptr, &unreadable);
    }
    // One file the disk cannot read must not hide the others and the drives; the user is
    // told which file is missing from the list and why.
    for (const UnreadableImage& file : unreadable) {
        AskUser(*this,
                FormatText(AfxLoadString(IDS_IMAGE_UNREADABLE).c_str(), file.fileName.c_str(),
                           static_cast<long>(file.osError)),
                MB_OK | MB_ICONEXCLAMATION);
    }
    // index counts every image, whether or not AddString succeeded, so an item's data always
    // equals its entry's position in m_images.
    int index = 0;
    for (const ImageEntry& image : m_images) {
        const CString text = FormatText("%s (%s%s)", image.fileName.c_str(), image.product.c_str(),
                                        image.revision.c_str());
        const int item = m_imageList.AddString(text.c_str());
        if (item >= 0) {
            m_imageList.SetItemData(item, static_cast<DWORD_PTR>(index));
        }
        ++index;
    }
    // This is the combo's count, which can be lower than the size of m_images when AddString
    // fails.
    return m_imageList.GetCount();
}

int CUpdaterDlg::FillDriveList() {
    m_driveList.ResetContent();
    // When discovery finds no drive, the list stays empty and 0 is returned, and OnInitDialog then
    // ends the dialog.
    if (m_controller->DiscoverDrives() > 0) {
        int index = 0;
        for (const DriveEntry& drive : m_controller->m_drives) {
            CString name;
            BuildDriveName(drive, name);
            // The blank before the name is the full-width one (U+3000).
            const CString text = FormatText("HA:%d SCSI-ID:%02d　%s", drive.hostAdapter,
                                            drive.targetId, name.c_str());
            const int item = m_driveList.AddString(text.c_str());
            if (item >= 0) {
                m_driveList.SetItemData(item, static_cast<DWORD_PTR>(index));
            }
            ++index;
        }
    }
    return m_driveList.GetCount();
}

int CUpdaterDlg::BuildDriveName(const DriveEntry& entry, CString& name) {
    name.clear();
    CString field;
    // Three fields of the inquiry data, at offsets 8, 16 and 32 with widths 8, 16 and 4, are
    // joined without separators.
    AppendPrintable(entry.inquiry + 8, 8, field);
    name += field;
    AppendPrintable(entry.inquiry + 16, 16, field);
    name += field;
    AppendPrintable(entry.inquiry + 32, 4, field);
    name += field;
    return static_cast<int>(name.size());
}

int CUpdaterDlg::AppendPrintable(const uint8_t* field, int width, CString& text) {
    text.clear();
    // Copying stops at the first byte outside 0x20 to 0x7E rather than skipping it: the bytes 'A',
    // 'B', 0, 'C' with width 4 give "AB".
    for (int i = 0; i < width && field[i] >= 0x20 && field[i] <= 0x7E; ++i) {
        text += static_cast<char>(field[i]);
    }
    return static_cast<int>(text.size());
}

const DriveEntry* CUpdaterDlg::DriveAt(DWORD_PTR itemData) const {
    // Item data at or beyond the list size, or a missing controller, gives null instead of an
    // out-of-range entry.
    if (m_controller == nullptr || itemData >= m_controller->m_drives.size()) {
        return nullptr;
    }
    // std::next walks from the start of the list, so the lookup takes one step per earlier entry.
    return &*std::next(m_controller->m_drives.begin(), static_cast<long>(itemData));
}

const ImageEntry* CUpdaterDlg::ImageAt(DWORD_PTR itemData) const {
    if (itemData >= m_images.size()) {
        return nullptr;
    }
    return &*std::next(m_images.begin(), static_cast<long>(itemData));
}

void CUpdaterDlg::OnDriveSelChange() {
    const int sel = m_driveList.GetCurSel();
    if (sel >= 0) {
        if (const DriveEntry* drive = DriveAt(m_driveList.GetItemData(sel))) {
            // A result of -1 from PickImageForDrive clears the image selection.
            m_imageList.SetCurSel(PickImageForDrive(*drive));
        }
    }
    RefreshStartState();
}

bool CUpdaterDlg::ImageFitsDrive(const ImageEntry& image, const DriveEntry& drive) {
    // A drive whose type code was read takes the images of that type code; one without takes
    // the images made for its model, by vendor and product.
    if (!drive.typeCode.empty()) {
        return image.typeCode == drive.typeCode;
    }
    // These strings have a fixed length built from the inquiry bytes, so any padding stays in them
    // and must match the image's vendor and product exactly.
    const CString vendor(reinterpret_cast<const char*>(drive.inquiry + kInquiryVendorOffset),
                         kInquiryVendorLength);
    const CString product(reinterpret_cast<const char*>(drive.inquiry + kInquiryProductOffset),
                          kInquiryProductLength);
    return image.vendor == vendor && image.product == product;
}

int CUpdaterDlg::PickImageForDrive(const DriveEntry& drive) {
    FILETIME best = {0, 0};
    int result = -1;
    const int count = m_imageList.GetCount();
    for (int p = 0; p < count; ++p) {
        const ImageEntry* image = ImageAt(m_imageList.GetItemData(p));
        if (image == nullptr) {
            continue;
        }
        // best starts at the zero time, so any fitting image qualifies. Because of >=, an equal
        // time moves the choice to the later item: fitting times 5, 9 and 9 pick the item holding
        // the second 9.
        if (ImageFitsDrive(*image, drive) && CompareFileTime(&image->lastWriteTime, &best) >= 0) {
            best = image->lastWriteTime;
            result = p;
        }
    }
    return result;
}

void CUpdaterDlg::OnImageSelChange() {
    const int sel = m_imageList.GetCurSel();
    if (sel >= 0) {
        if (const ImageEntry* image = ImageAt(m_imageList.GetItemData(sel))) {
            m_driveList.SetCurSel(PickDriveForImage(*image));
        }
    }
    RefreshStartState();
}

int CUpdaterDlg::PickDriveForImage(const ImageEntry& image) {
    const int count = m_driveList.GetCount();
    for (int p = 0; p < count; ++p) {
        // The first fitting drive in combo order is chosen.
        const DriveEntry* drive = DriveAt(m_driveList.GetItemData(p));
        if (drive != nullptr && ImageFitsDrive(image, *drive)) {
            return p;
        }
    }
    return -1;
}

void CUpdaterDlg::RefreshStartState() {
    const int imageSel = m_imageList.GetCurSel();
    const int driveSel = m_driveList.GetCurSel();
    const ImageEntry* image = imageSel >= 0 ? ImageAt(m_imageList.GetItemData(imageSel)) : nullptr;
    const DriveEntry* drive = driveSel >= 0 ? DriveAt(m_driveList.GetItemData(driveSel)) : nullptr;
    bool ready = false;
    // With neither a drive nor an image selected, the status stays IDS_CANNOT_START.
    UINT status = IDS_CANNOT_START;
    // A busy drive decides the status before anything else and keeps Start disabled, even when the
    // selected image fits it.
    if (drive != nullptr && drive->busy == 1) {
        status = IDS_RESULT_DRIVE_BUSY;
    } else if (image != nullptr && drive != nullptr) {
        ready = ImageFitsDrive(*image, *drive);
        status = ready ? IDS_STATUS_READY : IDS_IMAGE_NOT_FOR_DRIVE;
    } else if (drive != nullptr) {
        status = IDS_NO_UPDATE_FILE;
    } else if (image != nullptr) {
        status = IDS_NO_UPDATE_DRIVE;
    }
    SetStatus(status);
    EnableStart(ready);
}

void CUpdaterDlg::SetStatus(UINT nID) {
    const CString text = AfxLoadString(nID);
    CString current;
    m_status.GetWindowText(current);
    // The control is rewritten only when the text changes, so repeated events with the same status
    // leave it alone.
    if (current != text) {
        m_status.SetWindowText(text.c_str());
    }
}

void CUpdaterDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The icon is centred in the client area, and the +1 rounds an odd difference up: a width of
    // 33 with a 32-pixel icon gives x = 1.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CUpdaterDlg::OnQueryDragIcon() { return m_hIcon; }
