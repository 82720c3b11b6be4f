/*
 * Converts POSIX stat results into the times and attributes that Windows reports.
 */
#include "winapi/impl/posix_files.h"

namespace winapi {

FILETIME ToFileTime(const struct timespec& time) {
    const int64_t kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970
    const int64_t ticks =
        (static_cast<int64_t>(time.tv_sec) + kEpochDifference) * 10000000LL + time.tv_nsec / 100;
    // A time before 1601 gives a negative count and is clamped to 0; the Unix epoch itself gives
    // 116444736000000000.
    const uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return result;
}

DWORD AttributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // Any write bit, whether owner, group or other, makes a file normal, so mode 0444 reads as
    // read-only.
    return (st.st_mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace winapi
