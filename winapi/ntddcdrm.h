// The CD-ROM class driver's exclusive access control: one handle locks the drive for itself,
// and the driver refuses the lock (ERROR_ACCESS_DENIED) while another handle holds it. The lock
// ends with ExclusiveAccessUnlockDevice or when the handle that took it is closed. Systems
// older than the control answer ERROR_INVALID_FUNCTION.
#pragma once

#include "winapi/windef.h"

#ifndef IOCTL_CDROM_EXCLUSIVE_ACCESS
#define IOCTL_CDROM_EXCLUSIVE_ACCESS 0x0002C05Cu

#define CDROM_EXCLUSIVE_CALLER_LENGTH 64

enum EXCLUSIVE_ACCESS_REQUEST_TYPE {
    ExclusiveAccessQueryState = 0,
    ExclusiveAccessLockDevice = 1,
    ExclusiveAccessUnlockDevice = 2,
};

struct CDROM_EXCLUSIVE_ACCESS {
    EXCLUSIVE_ACCESS_REQUEST_TYPE RequestType;
    ULONG Flags;
};

struct CDROM_EXCLUSIVE_LOCK {
    CDROM_EXCLUSIVE_ACCESS Access;
    UCHAR CallerName[CDROM_EXCLUSIVE_CALLER_LENGTH];
};
#endif
