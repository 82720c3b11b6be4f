/*
 * Builds each flash command as a ScsiRequest, with the opcode in byte 0 and its fields at fixed
 * CDB bytes. The request is sized by the selected drive's ATAPI flag and handed to the base
 * class's ExecuteCommand. SelectDrive has to come first, so that the address and m_atapi belong to
 * the intended drive.
 */
#include "engine/flash_device.h"

#include "transport/platform_info.h"

namespace {

constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpReleaseLock = 0xE0;
constexpr uint8_t kOpCompleteWritePreparation = 0xE1;
constexpr uint8_t kOpTransferBlock = 0xE2;
constexpr uint8_t kOpReadData = 0xE3;
constexpr uint8_t kOpSetWriteMode = 0xE4;

constexpr uint8_t kVendorControl = 0x80;
constexpr uint8_t kEnterWriteMode = 0x40;

// Only the opcode and the block length are set here; each command fills in its own other bytes.
ScsiRequest Command(uint8_t opcode, uint8_t cdbLength) {
    ScsiRequest request;
    request.cdbLength = cdbLength;
    request.cdb[0] = opcode;
    return request;
}

}  // namespace

CFlashDevice::CFlashDevice(int platform, HMODULE aspiModule)
    : CScsiDevice(platform, aspiModule), m_atapi(0) {}

CFlashDevice::~CFlashDevice() = default;

void CFlashDevice::SelectDrive(const DriveEntry& entry) {
    // The 95/98 family reaches drives by ASPI address and the NT family by device path. The
    // drive's ATAPI flag is taken either way.
    if (m_platform == kPlatformWindows) {
        SetAspiAddress(entry.targetId, entry.hostAdapter, entry.lun);
    } else {
        SetNtDevice(entry.ntKind, entry.ntNumber);
    }
    m_atapi = entry.atapi;
}

uint8_t CFlashDevice::VendorCdbLength() const { return m_atapi == 1 ? 12 : 10; }

CompletionCode CFlashDevice::TestUnitReady(int vendorFlag) {
    // TEST UNIT READY and INQUIRY take six bytes for SCSI drives and twelve for ATAPI ones, where
    // the vendor commands take ten and twelve.
    ScsiRequest request = Command(kOpTestUnitReady, m_atapi == 1 ? 12 : 6);
    // Byte 5 is the control byte; 0x80 there sets the vendor bit, and only a flag of exactly 1
    // sets it.
    request.cdb[5] = vendorFlag == 1 ? kVendorControl : 0;
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::Inquiry(void* buffer, uint8_t length) {
    ScsiRequest request = Command(kOpInquiry, m_atapi == 1 ? 12 : 6);
    request.cdb[4] = length;
    request.direction = kDirectionIn;
    request.length = length;
    request.buffer = buffer;
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::ReleaseLock() {
    ScsiRequest request = Command(kOpReleaseLock, VendorCdbLength());
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::CompleteWritePreparation() {
    ScsiRequest request = Command(kOpCompleteWritePreparation, VendorCdbLength());
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::TransferBlock(const void* data, int32_t length) {
    ScsiRequest request = Command(kOpTransferBlock, VendorCdbLength());
    // The length goes big-endian into bytes 5 to 7, 24 bits. For example, 0x012345 gives 0x01,
    // 0x23, 0x45.
    const uint32_t n = static_cast<uint32_t>(length);
    request.cdb[5] = static_cast<uint8_t>(n >> 16);
    request.cdb[6] = static_cast<uint8_t>(n >> 8);
    request.cdb[7] = static_cast<uint8_t>(n);
    request.direction = kDirectionOut;
    request.length = n;
    // Data out: the transport only reads the buffer.
    request.buffer = const_cast<void*>(data);
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::ReadData(void* buffer, uint32_t address, int32_t length) {
    ScsiRequest request = Command(kOpReadData, VendorCdbLength());
    // The length is cut to 16 bits for bytes 7 and 8, and the address fills bytes 2 to 5
    // big-endian. For example, address 0x00012340 with length 10 gives bytes 2-5 = 00 01 23 40 and
    // bytes 7-8 = 00 0A.
    const uint16_t n = static_cast<uint16_t>(length);
    request.cdb[2] = static_cast<uint8_t>(address >> 24);
    request.cdb[3] = static_cast<uint8_t>(address >> 16);
    request.cdb[4] = static_cast<uint8_t>(address >> 8);
    request.cdb[5] = static_cast<uint8_t>(address);
    request.cdb[7] = static_cast<uint8_t>(n >> 8);
    request.cdb[8] = static_cast<uint8_t>(n);
    request.direction = kDirectionIn;
    request.length = n;
    request.buffer = buffer;
    return ExecuteCommand(request);
}

CompletionCode CFlashDevice::SetWriteMode(int enter) {
    ScsiRequest request = Command(kOpSetWriteMode, VendorCdbLength());
    // Byte 9 carries 0x40 to enter write mode and 0 to leave it. Only a value of exactly 1 enters.
    request.cdb[9] = enter == 1 ? kEnterWriteMode : 0;
    return ExecuteCommand(request);
}
