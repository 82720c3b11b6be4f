// Holds one drive for the length of an update, so that no second program (or a second copy of
// this one) updates it at the same time.
#pragma once

#include "engine/drive_entry.h"
#include "engine/scsi_device.h"

class CDriveLock {
  public:
    enum Outcome {
        kLocked,      // held until this object goes
        kBusy,        // another holder has the drive: send it nothing
        kNotOffered,  // the system offers no lock for it; the update goes on unlocked
    };

    // Commands of `device` go through the lock's handle while it is held.
    explicit CDriveLock(CScsiDevice& device);
    ~CDriveLock();
    CDriveLock(const CDriveLock&) = delete;
    CDriveLock& operator=(const CDriveLock&) = delete;

    // On the NT family: the CD-ROM class driver's exclusive access on the drive's path. On the
    // Windows 95/98 family, which has none: a mutex named by the drive's ASPI address, which
    // every copy of the program asks for.
    Outcome Acquire(const DriveEntry& drive);

  private:
    Outcome LockDevicePath(const DriveEntry& drive);
    Outcome HoldAddressName(const DriveEntry& drive);

    CScsiDevice& m_device;
    HANDLE m_deviceHandle = INVALID_HANDLE_VALUE;  // locked device path (NT family)
    HANDLE m_mutex = nullptr;                      // held address name (95/98 family)
};
