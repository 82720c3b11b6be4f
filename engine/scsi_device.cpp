/*
 * Sends a prepared request to the selected drive through one of two transports chosen at
 * construction: ASPI on the 95/98 family, IOCTL pass-through otherwise. After each command it
 * keeps the completion code and the sense key, ASC and ASCQ for GetStatus, mapping each
 * transport's own result to one CompletionCode. On the pass-through side each command opens the
 * device path and closes it afterward, unless HoldDevice has set a held handle.
 */
#include "engine/scsi_device.h"

#include <cstdio>
#include <cstring>

#include "transport/platform_info.h"

namespace {

constexpr int kKeptSenseLength = 14;
constexpr uint8_t kOpTestUnitReady = 0x00;

// This is fixed-format sense: the key is the low nibble of byte 2, ASC is byte 12 and ASCQ is byte
// 13. That is why 14 bytes are kept.
void ApplySense(const uint8_t* sense, uint8_t& key, uint8_t& asc, uint8_t& ascq) {
    key = sense[2] & 0x0F;
    asc = sense[12];
    ascq = sense[13];
}

}  // namespace

CScsiDevice::CScsiDevice(int platform, HMODULE aspiModule)
    : m_ntNumber(-1),
      m_ntKind(0),
      m_lun(0),
      m_hostAdapter(0),
      m_targetId(0),
      m_lastCode(kCompletionSuccess),
      m_senseKey(0),
      m_asc(0),
      m_ascq(0),
      m_passThrough(nullptr),
      m_aspi(nullptr),
      m_ownedAspiModule(nullptr),
      m_aspiModule(nullptr),
      m_platform(platform) {
    // An unknown platform is filled in by a probe that writes into m_platform before a transport
    // is chosen.
    if (m_platform == kPlatformUnknown) {
        CPlatformInfo probe(&m_platform);
    }
    if (m_platform == kPlatformWindows) {
        m_aspiModule = aspiModule;
        // With no module given, the DLL is loaded here and freed in the destructor. A module
        // passed in by the caller is never freed here.
        if (m_aspiModule == nullptr) {
            m_aspiModule = LoadLibraryA("WNASPI32.DLL");
            m_ownedAspiModule = m_aspiModule;
        }
        // When the DLL does not load, neither transport exists, and every command returns
        // kCompletionNotSent.
        if (m_aspiModule != nullptr) {
            m_aspi = new CAspiTransport(m_aspiModule, 0, 0, 0);
        }
    } else {
        m_passThrough = new CPassThroughDevice(INVALID_HANDLE_VALUE);
    }
}

CScsiDevice::~CScsiDevice() {
    // The transport holds entry points of the module: it goes first.
    delete m_aspi;
    delete m_passThrough;
    if (m_ownedAspiModule != nullptr) {
        FreeLibrary(m_ownedAspiModule);
    }
}

void CScsiDevice::SetAspiAddress(int targetId, int hostAdapter, int lun) {
    m_targetId = targetId;
    m_hostAdapter = hostAdapter;
    m_lun = lun;
}

void CScsiDevice::SetNtDevice(int kind, int number) {
    m_ntKind = kind;
    m_ntNumber = number;
}

void CScsiDevice::HoldDevice(HANDLE handle) { m_heldHandle = handle; }

CommandStatus CScsiDevice::GetStatus() const { return {m_lastCode, m_senseKey, m_asc, m_ascq}; }

// Kinds 1, 2 and 3 give the three path forms; for example, kind 3 with number 3 gives \\.\D:. Any
// other kind gives an empty path, which OpenDevicePath turns into INVALID_HANDLE_VALUE.
CString CScsiDevice::DevicePath(int kind, int number) {
    char path[32];
    switch (kind) {
        case 1:
            std::snprintf(path, sizeof(path), "\\\\.\\PhysicalDrive%d", number);
            return path;
        case 2:
            std::snprintf(path, sizeof(path), "\\\\.\\CdRom%d", number);
            return path;
        case 3:
            std::snprintf(path, sizeof(path), "\\\\.\\%c:", static_cast<char>('A' + number));
            return path;
        default:
            return CString();
    }
}

HANDLE CScsiDevice::OpenDevicePath(int kind, int number) {
    const CString path = DevicePath(kind, number);
    if (path.empty()) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A device that refuses write access still answers commands when opened read-only.
        handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    }
    return handle;
}

CompletionCode CScsiDevice::ExecuteCommand(ScsiRequest& request) {
    if (m_aspi != nullptr) {
        return ExecuteAspi(request);
    }
    if (m_passThrough != nullptr) {
        return ExecutePassThrough(request);
    }
    return kCompletionNotSent;
}

CompletionCode CScsiDevice::ExecuteAspi(ScsiRequest& request) {
    // The address is set again for each command, so a SelectDrive between commands takes effect on
    // the next one.
    m_aspi->SetAddress(m_hostAdapter, m_targetId, m_lun);

    AspiRequest aspi;
    aspi.flags = request.direction == kDirectionOut  ? SRB_DIR_OUT
                 : request.direction == kDirectionIn ? SRB_DIR_IN
                                                     : 0;
    aspi.bufferLength = request.length;
    aspi.buffer = static_cast<BYTE*>(request.buffer);
    aspi.cdbLength = request.cdbLength;
    std::memset(aspi.cdb, 0, sizeof(aspi.cdb));
    // The CDB is zero-filled and then copied up to the request's length, capped at the size of the
    // ASPI block.
    std::memcpy(aspi.cdb, request.cdb,
                request.cdbLength < sizeof(aspi.cdb) ? request.cdbLength : sizeof(aspi.cdb));

    const CompletionCode code = MapAspiResult(m_aspi->Execute(aspi));
    uint8_t sense[kKeptSenseLength] = {};
    // Sense is read back after every command, whatever its result, so the kept values always come
    // from the latest command.
    m_aspi->CopySense(sense, kKeptSenseLength);
    ApplySense(sense, m_senseKey, m_asc, m_ascq);
    m_lastCode = code;
    return code;
}

CompletionCode CScsiDevice::ExecutePassThrough(ScsiRequest& request) {
    if (m_heldHandle != INVALID_HANDLE_VALUE) {
        // The held handle is not owned here: it stays open after the command, and the lock closes
        // it.
        const CompletionCode code = ExecutePassThroughOn(m_heldHandle, false, request);
        // A drive that went away and came back answers only a new handle. Only a TEST UNIT
        // READY may be sent again: any other command may have reached the drive already.
        if (code != kCompletionTransportFailed || request.cdb[0] != kOpTestUnitReady) {
            return code;
        }
    }
    // Without a held handle, or for the single TEST UNIT READY retry, a fresh handle is opened for
    // this one command and closed after it.
    return ExecutePassThroughOn(OpenDevicePath(m_ntKind, m_ntNumber), true, request);
}

CompletionCode CScsiDevice::ExecutePassThroughOn(HANDLE handle, bool owned, ScsiRequest& request) {
    // A path that is empty or cannot be opened sends nothing, and the kept status stays as it was.
    if (handle == INVALID_HANDLE_VALUE) {
        return kCompletionNotSent;
    }
    m_passThrough->Attach(handle);

    PassThroughRequest pt;
    pt.dataBuffer = request.buffer;
    pt.cdbLength = request.cdbLength;
    std::memcpy(pt.cdb, request.cdb, sizeof(pt.cdb));
    pt.dataTransferLength = request.length;
    pt.dataDirection = request.direction == kDirectionOut  ? SCSI_IOCTL_DATA_OUT
                       : request.direction == kDirectionIn ? SCSI_IOCTL_DATA_IN
                                                           : SCSI_IOCTL_DATA_UNSPECIFIED;

    const CompletionCode code = MapPassThroughResult(m_passThrough->ExecutePassThrough(pt));
    m_lastCode = code;
    m_senseKey = pt.senseKey;
    m_asc = pt.asc;
    m_ascq = pt.ascq;

    FlushFileBuffers(handle);
    // No handle of its own outlives its command; keep none that is already closed.
    m_passThrough->Attach(INVALID_HANDLE_VALUE);
    if (owned) {
        CloseHandle(handle);
    }
    return code;
}

// Not completed, adapter errors and reservation conflicts all count as transport failures. Blank
// check counts as a medium error, and any code not listed counts as other failure.
CompletionCode CScsiDevice::MapAspiResult(AspiResultCode aspiResult) {
    switch (aspiResult) {
        case kAspiGood:
            return kCompletionSuccess;
        case kAspiNotCompleted:
        case kAspiHostAdapterError:
        case kAspiReservationConflict:
            return kCompletionTransportFailed;
        case kAspiBusy:
            return kCompletionBusy;
        case kAspiNotReady:
            return kCompletionNotReady;
        case kAspiMediumError:
        case kAspiBlankCheck:
            return kCompletionMediumError;
        case kAspiHardwareError:
            return kCompletionHardwareError;
        case kAspiIllegalRequest:
            return kCompletionIllegalRequest;
        case kAspiUnitAttention:
            return kCompletionUnitAttention;
        case kAspiDataProtect:
            return kCompletionDataProtect;
        case kAspiAbortedCommand:
            return kCompletionAbortedCommand;
        case kAspiEventFailed:
            return kCompletionNoEvent;
        default:
            return kCompletionOtherFailure;
    }
}

// A failed control call is the only transport failure here. With no case for aborted command or no
// event, any unlisted value maps to other failure.
CompletionCode CScsiDevice::MapPassThroughResult(PassThroughResultCode passThroughResult) {
    switch (passThroughResult) {
        case kPassThroughGood:
            return kCompletionSuccess;
        case kPassThroughControlFailed:
            return kCompletionTransportFailed;
        case kPassThroughBusy:
            return kCompletionBusy;
        case kPassThroughNotReady:
            return kCompletionNotReady;
        case kPassThroughMediumError:
            return kCompletionMediumError;
        case kPassThroughHardwareError:
            return kCompletionHardwareError;
        case kPassThroughUnitAttention:
            return kCompletionUnitAttention;
        case kPassThroughDataProtect:
            return kCompletionDataProtect;
        case kPassThroughIllegalRequest:
            return kCompletionIllegalRequest;
        default:
            return kCompletionOtherFailure;
    }
}
