// The update procedure: lock and identity check, write mode, transfer, lock release, write
// preparation, polling.
#include <algorithm>
#include <cstring>

#include "engine/drive_controller.h"
#include "engine/drive_lock.h"
#include "engine/update_event.h"
#include "engine/update_job.h"
#include "engine/update_log.h"

namespace {

constexpr uint8_t kSenseNotReady = 0x2;
constexpr uint8_t kSenseHardwareError = 0x4;
constexpr uint8_t kAscMediumNotPresent = 0x3A;  // the drive's way of saying "done"
constexpr uint8_t kAscEraseFailed = 0xF1;
constexpr uint8_t kAscWriteFailed = 0xF2;
constexpr uint8_t kAscWrittenDataInvalid = 0xF4;
constexpr uint8_t kAscReceivedDataInvalid = 0xF5;
constexpr uint8_t kAscFlashPhase = 0xF7;
constexpr uint8_t kLastPhase = 0x03;
constexpr DWORD kPollIntervalMs = 500;
constexpr uint8_t kPeripheralCdRom = 0x05;
constexpr uint8_t kIdentityLength = kInquiryProductOffset + kInquiryProductLength;

// Whether a poll reached the drive and came back with its answer. A command that was not
// sent, failed in the transport or timed out, or ended without status or sense says nothing
// about the drive, and must not be taken for its answer.
// `code` is the poll's own result: the status still holds an earlier command's outcome when
// this one was not sent.
bool DriveAnswered(CompletionCode code, const CommandStatus& status) {
    if (code == kCompletionTransportFailed || code == kCompletionNoEvent) {
        return false;
    }
    return code != kCompletionOtherFailure || status.senseKey != 0;
}

}  // namespace

UpdateResult CDriveController::RunUpdate(int position, const char* imagePath) {
    Notify(kEventStarted, 0);
    if (position < 0 || static_cast<size_t>(position) >= m_drives.size()) {
        Notify(kEventFinished, kUpdateBadDrive);
        return kUpdateBadDrive;
    }
    const DWORD startedAt = GetTickCount();
    auto it = m_drives.begin();
    std::advance(it, position);
    const DriveEntry drive = *it;
    SelectDrive(drive);
    UpdateResult result = kUpdateSuccess;
    CommandStatus lastStatus = {kCompletionSuccess, 0, 0, 0};
    {
        CDriveLock lock(*this);
        if (lock.Acquire(drive) == CDriveLock::kBusy) {
            result = kUpdateDriveBusy;
        } else if (!IsDriveAsFound(drive)) {
            result = kUpdateDriveChanged;
        } else {
            result = FlashImage(drive, imagePath, lastStatus);
        }
    }
    LogUpdate(drive, imagePath, result, lastStatus, GetTickCount() - startedAt);
    Notify(kEventFinished, result);
    return result;
}

bool CDriveController::IsDriveAsFound(const DriveEntry& drive) {
    uint8_t inquiry[kIdentityLength] = {};
    if (Inquiry(inquiry, kIdentityLength) != kCompletionSuccess) {
        return false;
    }
    // Qualifier 0 (connected) and the CD-ROM class, with the vendor and product it had. An
    // entry that was not filled in by discovery has no identity to compare.
    const uint8_t* identity = drive.inquiry + kInquiryVendorOffset;
    const size_t identityLength = kInquiryVendorLength + kInquiryProductLength;
    const bool recorded =
        std::any_of(identity, identity + identityLength, [](uint8_t b) { return b != 0; });
    return inquiry[0] == kPeripheralCdRom &&
           (!recorded ||
            std::memcmp(inquiry + kInquiryVendorOffset, identity, identityLength) == 0);
}

UpdateResult CDriveController::FlashImage(const DriveEntry& drive, const char* imagePath,
                                          CommandStatus& lastStatus) {
    TestUnitReady(0);
    if (SetWriteMode(1) != kCompletionSuccess) {
        lastStatus = GetStatus();
        return kUpdateWriteModeFailed;
    }
    UpdateResult result = TransferImage(static_cast<int32_t>(drive.typeCodeOffset), imagePath,
                                        drive.typeCode.empty() ? 0 : 1);
    // A cancelled transfer must not be followed by the lock release: the drive would flash an
    // incomplete image. A cancel that comes after the last block still stops before it, and
    // once the write preparation is to be sent, the flash is committed and nothing stops it.
    if (result == kUpdateSuccess && CancelRequested()) {
        result = kUpdateCancelled;
    }
    if (result == kUpdateSuccess) {
        if (ReleaseLock() != kCompletionSuccess) {
            result = kUpdateReleaseLockFailed;
        } else if (m_cancel != nullptr && !CommitFlash(*m_cancel)) {
            result = kUpdateCancelled;
        } else if (CompleteWritePreparation() != kCompletionSuccess) {
            result = kUpdatePreparationFailed;
        } else {
            result = WaitForCompletion();
        }
    }
    lastStatus = GetStatus();
    SetWriteMode(0);
    return result;
}

UpdateResult CDriveController::WaitForCompletion() {
    // The drive is flashing: only its own answer ends the polling, never a cancel. A drive
    // that answers, however slowly, is waited for; one that stops answering is given up only
    // after kNoAnswerLimitMs without any answer.
    DWORD lastAnswerAt = GetTickCount();
    for (;;) {
        const CompletionCode code = TestUnitReady(1);
        const CommandStatus status = GetStatus();
        const DWORD now = GetTickCount();
        if (!DriveAnswered(code, status)) {
            const DWORD silentMs = now - lastAnswerAt;
            if (silentMs >= kNoAnswerLimitMs) {
                return kUpdateDriveNotAnswering;
            }
            Notify(kEventNoAnswer, static_cast<int>(silentMs / 1000));
        } else {
            lastAnswerAt = now;
            if (const UpdateResult end = EndOfFlash(status); end >= 0) {
                Sleep(kPollIntervalMs);
                return end;
            }
            if (status.senseKey == kSenseNotReady && status.asc == kAscFlashPhase &&
                status.ascq <= kLastPhase) {
                Notify(kEventChecking + status.ascq, 0);
            }
        }
        Sleep(kPollIntervalMs);
    }
}

UpdateResult CDriveController::EndOfFlash(const CommandStatus& status) {
    if (status.senseKey == kSenseNotReady && status.asc == kAscMediumNotPresent) {
        return kUpdateSuccess;
    }
    if (status.senseKey != kSenseHardwareError) {
        return -1;
    }
    switch (status.asc) {
        case kAscEraseFailed:
            return kUpdateEraseFailed;
        case kAscWriteFailed:
            return kUpdateWriteFailed;
        case kAscWrittenDataInvalid:
            return kUpdateWrittenDataInvalid;
        case kAscReceivedDataInvalid:
            return kUpdateReceivedDataInvalid;
        default:
            return -1;
    }
}
