/*
 * Maps a POSIX errno to the Win32 error code that Windows callers expect, grouping errnos that
 * mean the same to a caller; e.g. ENOENT, ENXIO and ENODEV all become ERROR_FILE_NOT_FOUND.
 * Refusals such as EISDIR or EROFS read as ERROR_ACCESS_DENIED, and quota or size limits read as
 * ERROR_DISK_FULL.
 */
#include "machine/win32_error.h"

#include <cerrno>

namespace machine {

DWORD Win32ErrorFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ELOOP:
            return ERROR_BAD_PATHNAME;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ENOLCK:
            return ERROR_LOCK_VIOLATION;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ESPIPE:
            return ERROR_SEEK_ON_DEVICE;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        // ENOMEDIUM, a drive with no medium in it, reads as ERROR_NOT_READY.
        case ENOMEDIUM:
            return ERROR_NOT_READY;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
        case EMSGSIZE:
        case EFAULT:
        case ENOTTY:
            return ERROR_INVALID_PARAMETER;
        case ETIMEDOUT:
            return ERROR_SEM_TIMEOUT;
        case EIO:  // a device that failed the command, a sector that cannot be read
            return ERROR_IO_DEVICE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace machine
