// What the file services share over POSIX: the times and attributes of a file as Windows
// reports them. (The Win32 error of an errno value is the machine's: machine/win32_error.h.)
#pragma once

#include <sys/stat.h>

#include "winapi/winbase.h"

namespace winapi {

// 100-nanosecond intervals since 1601-01-01 (UTC), from a POSIX time.
FILETIME ToFileTime(const struct timespec& time);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (no write permission for anyone), or
// FILE_ATTRIBUTE_NORMAL.
DWORD AttributesOf(const struct stat& st);

}  // namespace winapi
