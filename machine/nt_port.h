// The SCSI port contract of Windows NT, written once for every machine that answers it: a
// pass-through request (IOCTL_SCSI_PASS_THROUGH_DIRECT) checked and turned into one command,
// the command's outcome written back as port drivers write it, a unit's address
// (IOCTL_SCSI_GET_ADDRESS) and a port's inquiry data (IOCTL_SCSI_GET_INQUIRY_DATA). A machine
// only executes commands and lists its units; the marshalling its users rely on is this.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "winapi/ntddscsi.h"

namespace machine::nt_port {

// SCSI_PASS_THROUGH_DIRECT's DataIn.
enum class DataDirection : uint8_t {
    Out = SCSI_IOCTL_DATA_OUT,
    In = SCSI_IOCTL_DATA_IN,
    Unspecified = SCSI_IOCTL_DATA_UNSPECIFIED,
};

// One command as a unit executes it.
struct ScsiCommand {
    std::array<uint8_t, 16> cdb{};
    uint8_t cdbLength = 0;  // 1..16
    // As the caller gave it, also when there is no data.
    DataDirection direction = DataDirection::Unspecified;
    void* data = nullptr;  // not null when length > 0
    uint32_t length = 0;   // bytes of data to move
    uint32_t timeoutSeconds = 0;
    uint8_t senseCapacity = 0;  // bytes of the caller's sense area; 0: no sense wanted
};

// How a command that reached its unit ended.
struct ScsiResult {
    uint8_t status = 0;  // the SCSI status byte
    std::array<uint8_t, 255> sense{};
    // Valid bytes of `sense`; the caller gets at most the command's senseCapacity of them.
    uint8_t senseLength = 0;
    // Bytes of the command's length that did not move; more than the length counts as all.
    uint32_t residual = 0;
};

// Executes one command. ERROR_SUCCESS: the command reached the unit and ended as `result`
// says, whatever its SCSI status. Any other value is the Win32 error that the I/O control
// fails with (the host failed, the time-out passed, an I/O error); the caller's request is
// then left as it was.
using Executor = std::function<DWORD(const ScsiCommand& command, ScsiResult& result)>;

struct UnitAddress {
    uint8_t port = 0;
    uint8_t pathId = 0;  // the bus
    uint8_t targetId = 0;
    uint8_t lun = 0;
};

// A request that passed the checks: the caller's structure and the command it asks for.
struct PassThroughRequest {
    SCSI_PASS_THROUGH_DIRECT header{};
    ScsiCommand command;
};

// ERROR_SUCCESS with `request` filled, or ERROR_INVALID_PARAMETER unless all of these hold:
// `in` and `out` hold at least the structure; its Length is the structure's size; CdbLength
// is 1..16; DataIn is 0..2; a data buffer is given when DataTransferLength is not 0; and a
// sense area (SenseInfoLength not 0) starts after the structure and ends within both the
// input and the output buffer, since the reply travels back in the output buffer.
DWORD DecodePassThrough(const void* in, DWORD inSize, const void* out, DWORD outSize,
                        PassThroughRequest& request);

// Writes the reply into `out` (which may be the input buffer): the caller's structure with
// ScsiStatus, PathId/TargetId/Lun of `unit`, DataTransferLength reduced by the residual,
// and SenseInfoLength set to the sense bytes written at SenseInfoOffset (the fewer of those
// the unit returned and those the area holds). The area's other bytes are left as they
// were: a Windows port driver writes only the sense it got, and the I/O manager copies back
// only the bytes returned. `returned` is SenseInfoOffset plus the sense bytes when sense was
// written, else the structure's size.
void EncodePassThroughReply(const PassThroughRequest& request, const ScsiResult& result,
                            const UnitAddress& unit, void* out, DWORD& returned);

// IOCTL_SCSI_PASS_THROUGH_DIRECT: decodes, executes once, encodes. `returned` is 0 when the
// control fails.
DWORD PassThroughDirect(const void* in, DWORD inSize, void* out, DWORD outSize,
                        const UnitAddress& unit, const Executor& execute, DWORD& returned);

// IOCTL_SCSI_GET_ADDRESS: SCSI_ADDRESS with its Length, or ERROR_INSUFFICIENT_BUFFER when
// `out` cannot hold it.
DWORD WriteScsiAddress(const UnitAddress& unit, void* out, DWORD outSize, DWORD& returned);

// Port drivers keep and list the 36 bytes of standard INQUIRY data of each unit.
constexpr size_t kListedInquiryLength = 36;

struct LogicalUnit {
    uint8_t bus = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    bool claimed = false;          // a class driver owns the unit
    std::vector<uint8_t> inquiry;  // listed up to kListedInquiryLength bytes; shorter as it is
};

// The highest bus of `units` plus one, at least one.
size_t BusesNeeded(const std::vector<LogicalUnit>& units);

// IOCTL_SCSI_GET_INQUIRY_DATA's answer: SCSI_ADAPTER_BUS_INFO with `buses` (1..255)
// SCSI_BUS_DATA, each with `initiatorId`, then per bus the chain of its units in the order
// given: SCSI_INQUIRY_DATA entries at 8-byte aligned offsets from the start of the answer,
// linked by NextInquiryDataOffset (0 ends a chain; a bus without units has offset 0).
// Every part takes a multiple of 8 bytes, the last entry too. Units on a bus beyond `buses`
// are not listed.
std::vector<uint8_t> LayOutInquiryData(const std::vector<LogicalUnit>& units, size_t buses,
                                       uint8_t initiatorId);

// Hands an answer to the caller: ERROR_INSUFFICIENT_BUFFER when `out` cannot hold all of it.
DWORD CopyAnswer(const std::vector<uint8_t>& answer, void* out, DWORD outSize, DWORD& returned);

}  // namespace machine::nt_port
