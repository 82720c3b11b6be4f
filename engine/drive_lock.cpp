/*
 * Takes a hold on one drive in one of two ways, by platform. On NT it takes the CD-ROM
 * exclusive-access lock on a handle that the device then sends its commands through. Otherwise it
 * holds a named mutex. The destructor returns the device to per-command handles, unlocks the
 * drive, and closes whichever handle it holds.
 */
#include "engine/drive_lock.h"

#include <cstdio>
#include <cstring>

#include "transport/platform_info.h"
#include "winapi/ntddcdrm.h"

namespace {

constexpr char kCallerName[] = "cdrwupdate";

BOOL SendExclusiveAccess(HANDLE handle, EXCLUSIVE_ACCESS_REQUEST_TYPE type) {
    CDROM_EXCLUSIVE_LOCK request;
    std::memset(&request, 0, sizeof request);
    request.Access.RequestType = type;
    // The caller name is copied with its terminating zero, and the rest of the request stays
    // zeroed from the memset.
    std::memcpy(request.CallerName, kCallerName, sizeof kCallerName);
    DWORD returned = 0;
    return DeviceIoControl(handle, IOCTL_CDROM_EXCLUSIVE_ACCESS, &request, sizeof request,
                           nullptr, 0, &returned, nullptr);
}

}  // namespace

CDriveLock::CDriveLock(CScsiDevice& device) : m_device(device) {}

CDriveLock::~CDriveLock() {
    if (m_deviceHandle != INVALID_HANDLE_VALUE) {
        // The device stops using the handle before the drive is unlocked and the handle closed, so
        // no later command goes through a closed handle.
        m_device.HoldDevice(INVALID_HANDLE_VALUE);
        SendExclusiveAccess(m_deviceHandle, ExclusiveAccessUnlockDevice);
        CloseHandle(m_deviceHandle);
    }
    if (m_mutex != nullptr) {
        CloseHandle(m_mutex);
    }
}

CDriveLock::Outcome CDriveLock::Acquire(const DriveEntry& drive) {
    return m_device.m_platform == kPlatformNt ? LockDevicePath(drive) : HoldAddressName(drive);
}

CDriveLock::Outcome CDriveLock::LockDevicePath(const DriveEntry& drive) {
    HANDLE handle = m_device.OpenDevicePath(drive.ntKind, drive.ntNumber);
    if (handle == INVALID_HANDLE_VALUE) {
        // Nothing can reach the drive then; the update's own commands will say so.
        return kNotOffered;
    }
    if (SendExclusiveAccess(handle, ExclusiveAccessLockDevice) != FALSE) {
        m_deviceHandle = handle;
        m_device.HoldDevice(handle);
        return kLocked;
    }
    const DWORD error = GetLastError();
    CloseHandle(handle);
    // Only these two errors are read as another holder having the drive. Any other failure counts
    // as no lock offered.
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? kBusy
                                                                             : kNotOffered;
}

CDriveLock::Outcome CDriveLock::HoldAddressName(const DriveEntry& drive) {
    char name[64];
    // The name holds adapter, target and LUN. For example, adapter 1, target 0, LUN 0 gives
    // "cdrwupdate ASPI 1:0:0", and every copy derives that same name for that drive.
    std::snprintf(name, sizeof name, "cdrwupdate ASPI %u:%u:%u", drive.hostAdapter,
                  drive.targetId, drive.lun);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    if (mutex == nullptr) {
        return kNotOffered;
    }
    // When another holder created the name first, the call opens the existing mutex and sets this
    // error. That handle is closed at once, so the hold stays with the first holder.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return kBusy;
    }
    m_mutex = mutex;
    return kLocked;
}
