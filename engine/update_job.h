// The job that the dialog hands to the update worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/afxstr.h"
#include "winapi/windows.h"

class CDriveController;
class CWnd;

// Values of UpdateJob::cancel.
constexpr int32_t kJobRunning = 0;
constexpr int32_t kJobCancelled = 1;
// The drive was told to flash the image: the run can no longer be stopped.
constexpr int32_t kJobFlashCommitted = 2;

struct UpdateJob {
    int32_t driveIndex = 0;  // position in the controller's m_drives
    CDriveController* controller = nullptr;
    CString imagePath;
    CWnd* notifyWnd = nullptr;
    UINT message = 0;  // WM_UPDATE_EVENT
    // The only datum both threads touch during a run (values below). The dialog asks to
    // abandon the update with RequestCancel; the worker reads the flag before each block and
    // before the lock release, and claims the flash with CommitFlash before the write
    // preparation. Whichever comes first wins: from then on the other cannot change it.
    std::atomic<int32_t> cancel{kJobRunning};
};

// Sets the flag to kJobCancelled unless the flash was committed; true when the run is (now)
// cancelled, false when it can no longer be stopped.
bool RequestCancel(std::atomic<int32_t>& flag);
// Sets the flag to kJobFlashCommitted unless a cancel came first; true when committed.
bool CommitFlash(std::atomic<int32_t>& flag);

extern UpdateJob g_updateJob;
