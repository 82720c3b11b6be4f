/*
 * Turns the Windows SCSI port controls into calls on an Executor and back again. PassThroughDirect
 * decodes the caller's SCSI_PASS_THROUGH_DIRECT into a ScsiCommand, runs it once, and writes
 * status, address, residual and sense into the output buffer. The address and inquiry-data
 * controls instead build their answer in memory. CopyAnswer hands such an answer over only when it
 * fits whole.
 */
#include "machine/nt_port.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace machine::nt_port {
namespace {

constexpr size_t kAlignment = 8;

// Rounds up to a multiple of 8: 37 becomes 40, and 40 stays 40.
size_t AlignUp(size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

template <typename T>
void Put(std::vector<uint8_t>& buffer, size_t offset, const T& value) {
    // memcpy writes T at any byte position, whatever T's alignment; the caller must already have
    // sized the buffer to hold it.
    std::memcpy(buffer.data() + offset, &value, sizeof value);
}

// Whether a sense area of `length` bytes at `offset` lies after the structure and within
// a buffer of `size` bytes.
bool SenseAreaFits(ULONG offset, UCHAR length, DWORD size) {
    // Widening to 64 bits keeps offset plus length from wrapping, so offset 0xFFFFFFF0 with length
    // 32 is rejected instead of passing as 16.
    return offset >= sizeof(SCSI_PASS_THROUGH_DIRECT) && uint64_t{offset} + length <= size;
}

}  // namespace

DWORD DecodePassThrough(const void* in, DWORD inSize, const void* out, DWORD outSize,
                        PassThroughRequest& request) {
    SCSI_PASS_THROUGH_DIRECT& sptd = request.header;
    // Both buffers must hold the structure, because the reply header is later copied whole into
    // out.
    if (!in || inSize < sizeof sptd || !out || outSize < sizeof sptd) {
        return ERROR_INVALID_PARAMETER;
    }
    std::memcpy(&sptd, in, sizeof sptd);
    if (sptd.Length != sizeof sptd || sptd.CdbLength == 0 || sptd.CdbLength > sizeof sptd.Cdb ||
        sptd.DataIn > SCSI_IOCTL_DATA_UNSPECIFIED ||
        (sptd.DataTransferLength > 0 && !sptd.DataBuffer)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (sptd.SenseInfoLength > 0 &&
        (!SenseAreaFits(sptd.SenseInfoOffset, sptd.SenseInfoLength, inSize) ||
         !SenseAreaFits(sptd.SenseInfoOffset, sptd.SenseInfoLength, outSize))) {
        return ERROR_INVALID_PARAMETER;
    }
    ScsiCommand& command = request.command;
    // The command is reset so that CDB bytes past CdbLength are zero, not left over from an
    // earlier use of request.
    command = ScsiCommand{};
    std::memcpy(command.cdb.data(), sptd.Cdb, sptd.CdbLength);
    command.cdbLength = sptd.CdbLength;
    command.direction = static_cast<DataDirection>(sptd.DataIn);
    // A buffer pointer with a zero length is dropped, so the executor sees null whenever there is
    // no data.
    command.data = sptd.DataTransferLength > 0 ? sptd.DataBuffer : nullptr;
    command.length = sptd.DataTransferLength;
    command.timeoutSeconds = sptd.TimeOutValue;
    command.senseCapacity = sptd.SenseInfoLength;
    return ERROR_SUCCESS;
}

void EncodePassThroughReply(const PassThroughRequest& request, const ScsiResult& result,
                            const UnitAddress& unit, void* out, DWORD& returned) {
    SCSI_PASS_THROUGH_DIRECT sptd = request.header;
    // The sense handed back is the smaller of what the unit gave and what the caller's area holds:
    // 18 bytes returned into a 14-byte area writes 14.
    const UCHAR senseBytes = std::min(result.senseLength, request.command.senseCapacity);
    sptd.ScsiStatus = result.status;
    sptd.PathId = unit.pathId;
    sptd.TargetId = unit.targetId;
    sptd.Lun = unit.lun;
    // Clamping keeps DataTransferLength from wrapping: a residual of 600 on a 512-byte transfer
    // leaves 0.
    sptd.DataTransferLength -= std::min(result.residual, sptd.DataTransferLength);
    sptd.SenseInfoLength = senseBytes;
    // The header is written first. When out is the input buffer, this replaces the caller's
    // request, which was already copied into request.header.
    std::memcpy(out, &sptd, sizeof sptd);
    if (senseBytes > 0) {
        std::memcpy(static_cast<uint8_t*>(out) + sptd.SenseInfoOffset, result.sense.data(),
                    senseBytes);
    }
    // With sense at offset 48 and 14 sense bytes, returned is 62; without sense, only the header
    // counts.
    returned = senseBytes > 0 ? sptd.SenseInfoOffset + senseBytes : DWORD{sizeof sptd};
}

DWORD PassThroughDirect(const void* in, DWORD inSize, void* out, DWORD outSize,
                        const UnitAddress& unit, const Executor& execute, DWORD& returned) {
    // Cleared first so that every failing path leaves returned at 0.
    returned = 0;
    PassThroughRequest request;
    if (DWORD rc = DecodePassThrough(in, inSize, out, outSize, request); rc != ERROR_SUCCESS) {
        return rc;
    }
    ScsiResult result;
    // On an executor error nothing is written to out, so the caller's request stays as it was.
    if (DWORD rc = execute(request.command, result); rc != ERROR_SUCCESS) return rc;
    EncodePassThroughReply(request, result, unit, out, returned);
    return ERROR_SUCCESS;
}

DWORD WriteScsiAddress(const UnitAddress& unit, void* out, DWORD outSize, DWORD& returned) {
    returned = 0;
    SCSI_ADDRESS address{};
    if (!out || outSize < sizeof address) return ERROR_INSUFFICIENT_BUFFER;
    address.Length = sizeof address;
    address.PortNumber = unit.port;
    address.PathId = unit.pathId;
    address.TargetId = unit.targetId;
    address.Lun = unit.lun;
    std::memcpy(out, &address, sizeof address);
    returned = sizeof address;
    return ERROR_SUCCESS;
}

size_t BusesNeeded(const std::vector<LogicalUnit>& units) {
    size_t buses = 1;
    // A unit on bus 3 needs 4 buses; an empty list still gives 1.
    for (const LogicalUnit& u : units) buses = std::max<size_t>(buses, u.bus + 1u);
    return buses;
}

std::vector<uint8_t> LayOutInquiryData(const std::vector<LogicalUnit>& units, size_t buses,
                                       uint8_t initiatorId) {
    const size_t busData = offsetof(SCSI_ADAPTER_BUS_INFO, BusData);
    // The header and the bus array come first, padded to 8 bytes, so the first entry starts
    // aligned; each entry is then appended by resize.
    std::vector<uint8_t> answer(AlignUp(busData + buses * sizeof(SCSI_BUS_DATA)), 0);
    answer[offsetof(SCSI_ADAPTER_BUS_INFO, NumberOfBuses)] = static_cast<UCHAR>(buses);
    for (size_t bus = 0; bus < buses; ++bus) {
        SCSI_BUS_DATA data{};
        data.InitiatorBusId = initiatorId;
        // previous is read only once NumberOfLogicalUnits is nonzero, so its starting 0 is never
        // used as a link.
        size_t previous = 0;
        for (const LogicalUnit& u : units) {
            if (u.bus != bus) continue;
            const size_t at = answer.size();
            const size_t length = std::min(u.inquiry.size(), kListedInquiryLength);
            // Resize zero-fills the new entry, so its NextInquiryDataOffset starts at 0 and ends
            // the chain until a later unit links in.
            answer.resize(AlignUp(at + offsetof(SCSI_INQUIRY_DATA, InquiryData) + length), 0);
            answer[at + offsetof(SCSI_INQUIRY_DATA, PathId)] = u.bus;
            answer[at + offsetof(SCSI_INQUIRY_DATA, TargetId)] = u.target;
            answer[at + offsetof(SCSI_INQUIRY_DATA, Lun)] = u.lun;
            answer[at + offsetof(SCSI_INQUIRY_DATA, DeviceClaimed)] = u.claimed ? 1 : 0;
            Put(answer, at + offsetof(SCSI_INQUIRY_DATA, InquiryDataLength),
                static_cast<ULONG>(length));
            std::copy_n(u.inquiry.begin(), length,
                        answer.begin() + at + offsetof(SCSI_INQUIRY_DATA, InquiryData));
            // The first unit of a bus is reached from the bus's InquiryDataOffset; each later unit
            // from the previous entry's NextInquiryDataOffset.
            if (data.NumberOfLogicalUnits == 0) {
                data.InquiryDataOffset = static_cast<ULONG>(at);
            } else {
                Put(answer, previous + offsetof(SCSI_INQUIRY_DATA, NextInquiryDataOffset),
                    static_cast<ULONG>(at));
            }
            ++data.NumberOfLogicalUnits;
            previous = at;
        }
        // The bus record is written after its units, once its count and first offset are known; a
        // bus without units keeps offset 0.
        Put(answer, busData + bus * sizeof(SCSI_BUS_DATA), data);
    }
    return answer;
}

DWORD CopyAnswer(const std::vector<uint8_t>& answer, void* out, DWORD outSize, DWORD& returned) {
    returned = 0;
    // There is no partial copy: a short buffer gets nothing and returned stays 0.
    if (!out || answer.size() > outSize) return ERROR_INSUFFICIENT_BUFFER;
    std::copy(answer.begin(), answer.end(), static_cast<uint8_t*>(out));
    returned = static_cast<DWORD>(answer.size());
    return ERROR_SUCCESS;
}

}  // namespace machine::nt_port
