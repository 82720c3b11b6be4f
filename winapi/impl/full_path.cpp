// GetFullPathNameA: a path made absolute from the current directory, with "." and ".."
// resolved by name only (symbolic links are not followed), as on Windows.
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "winapi/winbase.h"

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                              LPSTR* lpFilePart) {
    if (lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (*lpFileName == '\0') {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::string full = machine::FullPath(lpFileName);
    if (full.size() >= nBufferLength || lpBuffer == nullptr) {
        return static_cast<DWORD>(full.size() + 1);  // the size needed, with the NUL
    }
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    if (lpFilePart != nullptr) {
        // The name after the last separator; none when the path ends with one.
        const size_t slash = full.find_last_of('/');
        const size_t name = slash == std::string::npos ? 0 : slash + 1;
        *lpFilePart = name < full.size() ? lpBuffer + name : nullptr;
    }
    return static_cast<DWORD>(full.size());
}
