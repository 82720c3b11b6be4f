// ReadFile, WriteFile, SetFilePointer, GetFileSize and GetFileInformationByHandle on the files
// that CreateFileA opened. Faults that the active machine armed on a file (by its full path)
// fail them with the errors Windows gives for such a file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "machine/win32_error.h"
#include "winapi/impl/file_objects.h"
#include "winapi/impl/posix_files.h"
#include "winapi/winbase.h"

namespace {

std::shared_ptr<winapi::FileObject> FileOf(HANDLE handle) {
    auto file = winapi::HandleTable::Find<winapi::FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

machine::FileFaults FaultsOf(const winapi::FileObject& file) {
    return machine::Active().FileFaultsFor(file.fullPath());
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    // Files are opened for synchronous use only: the count has to go somewhere.
    if (lpNumberOfBytesRead == nullptr || lpOverlapped != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canRead()) return Fail(ERROR_ACCESS_DENIED);
    if (nNumberOfBytesToRead == 0) return TRUE;
    const std::optional<uint64_t> badFrom = FaultsOf(*file).readFailsFrom;
    if (badFrom) {
        const off_t at = ::lseek(file->fd(), 0, SEEK_CUR);
        if (at >= 0 && static_cast<uint64_t>(at) + nNumberOfBytesToRead > *badFrom) {
            return Fail(ERROR_CRC);  // as for a sector that cannot be read
        }
    }
    // An ordinary file delivers everything asked for, fewer bytes only at its end.
    char* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        const ssize_t n = ::read(file->fd(), out + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *lpNumberOfBytesRead = done;
            return Fail(machine::Win32ErrorFromErrno(errno));
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (lpNumberOfBytesWritten == nullptr || lpOverlapped != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
    const char* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        const ssize_t n = ::write(file->fd(), in + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *lpNumberOfBytesWritten = done;
            return Fail(n < 0 ? machine::Win32ErrorFromErrno(errno) : ERROR_DISK_FULL);
        }
        done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesWritten = done;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
    auto file = FileOf(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    if (dwMoveMethod > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (FaultsOf(*file).seek) {
        SetLastError(ERROR_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part the distance is its 64-bit signed value; without, the low part's.
    const int64_t distance =
        lpDistanceToMoveHigh == nullptr
            ? lDistanceToMove
            : static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                  static_cast<uint32_t>(lDistanceToMove));
    int64_t origin = 0;
    struct stat st;
    if (dwMoveMethod == FILE_CURRENT) {
        origin = ::lseek(file->fd(), 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END) {
        origin = ::fstat(file->fd(), &st) == 0 ? st.st_size : -1;
    }
    if (origin < 0) {
        SetLastError(machine::Win32ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    // The pointer does not move when the call fails.
    int64_t target = 0;
    if (__builtin_add_overflow(origin, distance, &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh == nullptr && target > 0xFFFFFFFFLL) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the caller could not be told where it is
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->fd(), target, SEEK_SET) < 0) {
        SetLastError(machine::Win32ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
    SetLastError(ERROR_SUCCESS);  // tells a position whose low part is 0xFFFFFFFF from a failure
    return static_cast<DWORD>(target & 0xFFFFFFFFu);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto file = FileOf(hFile);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(file->fd(), &st) != 0) {
        SetLastError(machine::Win32ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);  // tells a size whose low part is 0xFFFFFFFF from a failure
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    auto file = FileOf(hFile);
    if (!file) return FALSE;
    if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (FaultsOf(*file).status) return Fail(ERROR_GEN_FAILURE);
    struct stat st;
    if (::fstat(file->fd(), &st) != 0) return Fail(machine::Win32ErrorFromErrno(errno));
    BY_HANDLE_FILE_INFORMATION& info = *lpFileInformation;
    info.dwFileAttributes = winapi::AttributesOf(st);
    info.ftCreationTime = winapi::ToFileTime(st.st_mtim);  // POSIX keeps no creation time here
    info.ftLastAccessTime = winapi::ToFileTime(st.st_atim);
    info.ftLastWriteTime = winapi::ToFileTime(st.st_mtim);
    info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    const uint64_t index = static_cast<uint64_t>(st.st_ino);
    info.nFileIndexHigh = static_cast<DWORD>(index >> 32);
    info.nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFFu);
    return TRUE;
}
