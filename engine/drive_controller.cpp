/*
 * Builds the controller's drive-parameter list from the caller's entries followed by the built-in
 * table, and reports progress to a window by posted messages. A worker thread learns of
 * cancellation through the shared atomic that m_cancel points at.
 */
#include "engine/drive_controller.h"

#include "engine/update_job.h"
#include "framework/wnd.h"
#include "params/builtin_drive_table.h"

CDriveController::CDriveController(int platform, HMODULE aspiModule, const CDriveParamList* params)
    : CFlashDevice(platform, aspiModule), m_cancel(nullptr), m_notifyMsg(0), m_notifyWnd(nullptr) {
    // A null list adds no entries, and the controller then knows only the built-in rows.
    if (params != nullptr) {
        for (const DriveParam& param : *params) {
            m_driveParams.push_back(param);
        }
    }
    // The built-in rows come after the file's entries, so a file entry wins over them.
    for (const BuiltinDriveRow* row = BuiltinDriveTable;
         row->modelName != nullptr && row->modelName[0] != '\0'; ++row) {
        // The table ends at the first row whose model name is null or empty. Each row before it
        // becomes one DriveParam with the same four values.
        DriveParam param;
        param.modelName = row->modelName;
        param.typeCodeOffset = row->typeCodeOffset;
        param.atapi = row->atapi;
        param.typeCodeEnable = row->typeCodeEnable;
        m_driveParams.push_back(param);
    }
}

CDriveController::~CDriveController() {
    m_driveParams.clear();
    m_drives.clear();
}

void CDriveController::Notify(int code, int value) {
    if (m_notifyWnd != nullptr) {
        // The message is posted, not sent, so the worker thread does not wait for the window to
        // handle it. With no window set, nothing is reported.
        PostMessageA(m_notifyWnd->m_hWnd, m_notifyMsg, static_cast<WPARAM>(code),
                     static_cast<LPARAM>(value));
    }
}

bool CDriveController::CancelRequested() const {
    // With no flag pointer set, the job can never be cancelled.
    return m_cancel != nullptr && m_cancel->load() == kJobCancelled;
}
