// The Win32 error that stands for an errno of the system calls behind the Windows services.
#pragma once

#include "winapi/windows.h"

namespace machine {

// Files and devices alike; an errno without a closer error is ERROR_GEN_FAILURE, as Windows
// reports a failure that it does not name.
DWORD Win32ErrorFromErrno(int err);

}  // namespace machine
