// ReplaceFileA and MoveFileExA over winapi/impl/file_replace.h; GetCurrentProcessId.
#include <unistd.h>

#include <string>

#include "winapi/impl/file_replace.h"
#include "winapi/winbase.h"

namespace {

// Sets the last error only on failure. Success returns TRUE and leaves the last error as it was.
BOOL Result(DWORD error) {
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName,
                         LPCSTR lpBackupFileName, DWORD /*dwReplaceFlags*/, LPVOID /*lpExclude*/,
                         LPVOID /*lpReserved*/) {
    // A backup file name is refused like a missing name. The flags and the two pointer arguments
    // are ignored.
    if (lpReplacedFileName == nullptr || lpReplacementFileName == nullptr ||
        lpBackupFileName != nullptr) {
        return Result(ERROR_INVALID_PARAMETER);
    }
    std::string target;
    // Unlike MoveFileExA, the replaced name is first resolved by FinalTarget, and any error from
    // that becomes the result.
    const DWORD resolved = winapi::FinalTarget(lpReplacedFileName, target);
    if (resolved != ERROR_SUCCESS) {
        return Result(resolved);
    }
    return Result(winapi::CommitDraft(lpReplacementFileName, target, true, true));
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) {
        return Result(ERROR_INVALID_PARAMETER);
    }
    // A move replaces the name itself, a link included, as on Windows.
    const bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    return Result(winapi::CommitDraft(lpExistingFileName, lpNewFileName, false, replace));
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
