// The one errno table behind files and devices.
#include "machine/win32_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Several errno values share one Windows error, so each errno is checked on its own row. Errno 0
// maps to ERROR_GEN_FAILURE like EAGAIN, so a zero errno is never taken as success.
TEST(Win32ErrorFromErrno, EachErrnoHasItsWin32Error) {
    const struct {
        int err;
        DWORD error;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENXIO, ERROR_FILE_NOT_FOUND},
        {ENODEV, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_FILE_EXISTS},
        {EBUSY, ERROR_SHARING_VIOLATION},
        {ENOMEDIUM, ERROR_NOT_READY},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {EMSGSIZE, ERROR_INVALID_PARAMETER},
        {EFAULT, ERROR_INVALID_PARAMETER},
        {ENOTTY, ERROR_INVALID_PARAMETER},
        {ETIMEDOUT, ERROR_SEM_TIMEOUT},
        {EIO, ERROR_IO_DEVICE},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {ELOOP, ERROR_BAD_PATHNAME},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {ENOLCK, ERROR_LOCK_VIOLATION},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EBADF, ERROR_INVALID_HANDLE},
        {ESPIPE, ERROR_SEEK_ON_DEVICE},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EFBIG, ERROR_DISK_FULL},
        // Anything else is a failure Windows does not name.
        {EAGAIN, ERROR_GEN_FAILURE},
        {0, ERROR_GEN_FAILURE},
    };
    // The errno is printed on failure, so a wrong row can be told apart from the others that map
    // to the same error.
    for (const auto& c : cases) EXPECT_EQ(machine::Win32ErrorFromErrno(c.err), c.error) << c.err;
}

}  // namespace
