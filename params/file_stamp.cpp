/*
 * Takes and compares the marks of one saved state of a file, so a reader can tell whether the file
 * changed since it was read. StampOf opens the file for reading, sharing read and write so other
 * programs are not blocked, takes its handle information and closes it; operator== compares that
 * information.
 */
#include "params/file_stamp.h"

bool FileStamp::operator==(const FileStamp& other) const {
    // Two missing files are equal whatever info holds, and a missing file never equals an existing
    // one.
    if (exists != other.exists) {
        return false;
    }
    const BY_HANDLE_FILE_INFORMATION& a = info;
    const BY_HANDLE_FILE_INFORMATION& b = other.info;
    return !exists || (a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                       a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow &&
                       a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
                       a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
                       a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime);
}

FileStamp StampOf(const CString& path) {
    FileStamp stamp;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return stamp;
    }
    // If the information call fails, the stamp counts as missing even though the file opened.
    stamp.exists = GetFileInformationByHandle(file, &stamp.info) != FALSE;
    CloseHandle(file);
    return stamp;
}
