/*
 * Implements the class library's file, file exception and time types on top of the Win32 file
 * calls. Open translates the open flags into CreateFileA's access, sharing, inheritance and
 * disposition, and keeps the absolute path for error reports and status. Read, write, seek,
 * position, length and close first check m_hFile against hFileNull. They then turn a failed call's
 * GetLastError into a cause through OsErrorToException and throw a CFileException allocated with
 * new. Abort, which the destructor and Open both use, closes without throwing.
 */
#include "framework/file.h"

#include <cstring>
#include <vector>

CFileException::CFileException(int cause, LONG osError, LPCSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName != nullptr ? fileName : "") {}

// ERROR_SUCCESS gives none; any error not listed becomes genericException.
int CFileException::OsErrorToException(LONG osError) {
    // As the class library maps them, odd ones included: a read fault counts as a bad seek,
    // an invalid handle as a missing file.
    switch (osError) {
        case ERROR_SUCCESS:
            return none;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_HANDLE:
        case ERROR_NO_MORE_FILES:
            return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_ACCESS:
        case ERROR_WRITE_PROTECT:
        case ERROR_WRITE_FAULT:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_BUSY:
            return accessDenied;
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_DIR_NOT_EMPTY:
            return removeCurrentDir;
        case ERROR_SEEK:
        case ERROR_READ_FAULT:
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return badSeek;
        case ERROR_NOT_READY:
        case ERROR_CRC:
        case ERROR_IO_DEVICE:  // what a file read that fails with EIO gives here
            return hardIO;
        case ERROR_SHARING_VIOLATION:
            return sharingViolation;
        case ERROR_LOCK_VIOLATION:
        case ERROR_LOCK_FAILED:
            return lockViolation;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return diskFull;
        case ERROR_HANDLE_EOF:
            return endOfFile;
        default:
            return genericException;
    }
}

// An error of 0 throws nothing.
void CFileException::ThrowOsError(LONG osError, LPCSTR fileName) {
    if (osError != 0) {
        throw new CFileException(OsErrorToException(osError), osError, fileName);
    }
}

// FILETIME counts 100-nanosecond ticks since 1601; dividing by 10,000,000 gives seconds, and
// subtracting the difference moves the origin to 1970. Example: 116444736000000000 ticks give
// 11644473600 s, which becomes 0. Fractions of a second are dropped.
CTime::CTime(const FILETIME& fileTime) {
    const int64_t kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970
    const uint64_t ticks =
        (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    m_time = static_cast<time_t>(static_cast<int64_t>(ticks / 10000000) - kEpochDifference);
}

namespace {

// The absolute form of a file name, as the class library keeps it for an open file; the
// name itself when it has none.
CString FullPathOf(LPCSTR name) {
    // GetFullPathNameA returns the length without the terminator when the path fits, and otherwise
    // the size it needs, terminator included. Example: a 300-character path and the 260-byte
    // buffer give 301, so the buffer grows to 301 and the second call returns 300.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFullPathNameA(name, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        // Zero means the call failed, and the name is returned as given.
        if (length == 0) {
            return name;
        }
        if (length < buffer.size()) {
            return CString(buffer.data(), length);
        }
        buffer.resize(length);
    }
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull) {}

// Open fills in the local exception, and a heap copy of it is thrown, which the catcher must
// release with Delete().
CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull) {
    CFileException error;
    if (!Open(fileName, openFlags, &error)) {
        throw new CFileException(error);
    }
}

// Abort rather than Close, because a destructor must not throw.
CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    // A file that is already open is closed silently first, so reusing the object does not leak
    // its handle.
    Abort();
    const LPCSTR name = fileName != nullptr ? fileName : "";
    // The full path is worked out before opening, so that a failure can still report it.
    const CString fullPath = FullPathOf(name);

    DWORD access = GENERIC_READ;
    // The low two bits pick the access; modeRead (0) and the unused value 3 both mean read only.
    switch (openFlags & 0x3) {
        case modeWrite:
            access = GENERIC_WRITE;
            break;
        case modeReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
    }
    DWORD share = 0;  // compatibility mode is exclusive
    // The bits 0x70 pick the sharing; shareCompat and shareExclusive both leave it at 0. Example:
    // modeReadWrite | shareDenyWrite (0x22) gives read and write access with FILE_SHARE_READ.
    switch (openFlags & 0x70) {
        case shareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        case shareDenyRead:
            share = FILE_SHARE_WRITE;
            break;
        case shareDenyNone:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
    }
    // Handles are inheritable unless modeNoInherit is given.
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, (openFlags & modeNoInherit) == 0};
    DWORD disposition = OPEN_EXISTING;
    // Without modeCreate the file must already exist; modeCreate alone empties it (CREATE_ALWAYS),
    // and with modeNoTruncate it is opened or created with its contents kept.
    if (openFlags & modeCreate) {
        disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    }
    // CreateFileA opens ordinary files only, so a directory whose name matched a search
    // pattern is refused as on Windows, and a FIFO never blocks.
    const HANDLE handle =
        CreateFileA(name, access, share, &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure m_hFile stays hFileNull, as Abort left it, and the stored path is not changed.
    if (handle == INVALID_HANDLE_VALUE) {
        if (error != nullptr) {
            const LONG osError = static_cast<LONG>(GetLastError());
            *error = CFileException(CFileException::OsErrorToException(osError), osError,
                                    fullPath.c_str());
        }
        return FALSE;
    }
    m_hFile = handle;
    // The full path is stored, not the name that was given; GetFileName and the exceptions thrown
    // later use it.
    SetFilePath(fullPath.c_str());
    return TRUE;
}

void CFile::ThrowError(int cause, LONG osError) const {
    throw new CFileException(cause, osError, m_strFileName.c_str());
}

void CFile::ThrowLastError() const {
    const LONG osError = static_cast<LONG>(GetLastError());
    ThrowError(CFileException::OsErrorToException(osError), osError);
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_hFile == hFileNull) {
        ThrowError(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    }
    // A zero count returns without calling ReadFile.
    if (count == 0) {
        return 0;
    }
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) {
        ThrowLastError();
    }
    // At the end of the file this is fewer than count, or 0, without an exception.
    return read;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_hFile == hFileNull) {
        ThrowError(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    }
    if (count == 0) {
        return;
    }
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) {
        ThrowLastError();
    }
    // A write that reports success but writes fewer bytes is treated as a full disk, with OS error
    // -1.
    if (written != count) {
        ThrowError(CFileException::diskFull, -1);
    }
}

LONG CFile::Seek(LONG offset, UINT from) {
    if (m_hFile == hFileNull) {
        ThrowError(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    }
    // Only begin, current and end are valid; `from` is passed on unchanged as the move method,
    // whose values FILE_BEGIN, FILE_CURRENT and FILE_END are the same 0 to 2.
    if (from > end) {
        ThrowError(CFileException::badSeek, ERROR_INVALID_PARAMETER);
    }
    // With the high part, a position past 4 GiB is reached as the file has it; the caller
    // gets its low 32 bits.
    LONG high = offset < 0 ? -1 : 0;
    const DWORD low = SetFilePointer(m_hFile, offset, &high, from);
    // INVALID_SET_FILE_POINTER can also be the real low part of a large position, so the error
    // code decides whether the call failed.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        ThrowLastError();
    }
    return static_cast<LONG>(low);
}

DWORD CFile::GetPosition() const {
    if (m_hFile == hFileNull) {
        ThrowError(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    }
    LONG high = 0;
    const DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        ThrowLastError();
    }
    // Only the low 32 bits of the position are returned.
    return low;
}

DWORD CFile::GetLength() const {
    if (m_hFile == hFileNull) {
        ThrowError(CFileException::invalidFile, ERROR_INVALID_HANDLE);
    }
    DWORD high = 0;
    // The high part is read but dropped, so a file of 4 GiB or more reports its length modulo 4
    // GiB.
    const DWORD low = GetFileSize(m_hFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        ThrowLastError();
    }
    return low;
}

void CFile::Flush() {
    // With no file open, Flush does nothing, while Read, Write and Seek throw.
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) {
        ThrowLastError();
    }
}

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    const HANDLE handle = m_hFile;
    // The handle is cleared before closing, so even when CloseHandle fails and this throws, the
    // object counts as closed and the destructor does not close it again.
    m_hFile = hFileNull;
    if (!CloseHandle(handle)) {
        ThrowLastError();
    }
}

void CFile::Abort() {
    if (m_hFile != hFileNull) {
        // A failure to close is ignored here.
        CloseHandle(m_hFile);
        m_hFile = hFileNull;
    }
}

BOOL CFile::GetStatus(CFileStatus& status) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (m_hFile == hFileNull || !GetFileInformationByHandle(m_hFile, &info)) {
        return FALSE;
    }
    status.m_ctime = CTime(info.ftCreationTime);
    status.m_mtime = CTime(info.ftLastWriteTime);
    status.m_atime = CTime(info.ftLastAccessTime);
    // Only the low 32 bits of the size are kept.
    status.m_size = static_cast<LONG>(info.nFileSizeLow);
    // FILE_ATTRIBUTE_NORMAL stands alone for a file without attributes: `normal` here.
    status.m_attribute = info.dwFileAttributes == FILE_ATTRIBUTE_NORMAL
                             ? static_cast<BYTE>(normal)
                             : static_cast<BYTE>(info.dwFileAttributes);
    status._m_padding = 0;
    std::memset(status.m_szFullName, 0, sizeof status.m_szFullName);
    // At most MAX_PATH - 1 characters are copied, and the memset above supplies the terminator; a
    // longer path is cut short.
    m_strFileName.copy(status.m_szFullName, sizeof status.m_szFullName - 1);
    return TRUE;
}

CString CFile::GetFileName() const {
    // Only '/' separates the name, so "/data/save.dat" gives "save.dat" and a name without a slash
    // is returned whole.
    const size_t slash = m_strFileName.find_last_of('/');
    return slash == CString::npos ? m_strFileName : m_strFileName.substr(slash + 1);
}

CString CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(LPCSTR newName) { m_strFileName = newName != nullptr ? newName : ""; }
