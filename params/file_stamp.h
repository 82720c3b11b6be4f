// Which state of a file on disk a reader saw: its volume and index (device and inode), size
// and last write time. Another program's save changes at least one of them.
#pragma once

#include "framework/afxstr.h"
#include "winapi/winbase.h"

struct FileStamp {
    bool exists = false;
    BY_HANDLE_FILE_INFORMATION info = {};

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file `path` names now (through links); one that does not exist when it
// cannot be opened.
FileStamp StampOf(const CString& path);
