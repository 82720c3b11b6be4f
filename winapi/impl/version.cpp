// GetVersionExA: the platform the active machine reports.
#include "machine/machine.h"
#include "winapi/winbase.h"

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    // Only the exact OSVERSIONINFOA size is accepted. Any other size, larger ones included, fails
    // with ERROR_INSUFFICIENT_BUFFER.
    if (lpVersionInformation == nullptr ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(lpVersionInformation == nullptr ? ERROR_INVALID_PARAMETER
                                                     : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!machine::Active().Version(info)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // The size is set again and the CSD string cut off at its last byte, so the caller always gets
    // the right size and a terminated string, whatever Version left there.
    info.dwOSVersionInfoSize = sizeof info;
    info.szCSDVersion[sizeof info.szCSDVersion - 1] = '\0';
    *lpVersionInformation = info;
    return TRUE;
}
