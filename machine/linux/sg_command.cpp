/*
 * Carries out one nt_port::ScsiCommand as one SG_IO. It fills an sg_io_hdr from the command, calls
 * HostSystem::SgIo, and turns the header's host and driver bytes into the results a port driver
 * gives. The command's status, sense length and residual reach the result only when the command
 * completed.
 */
#include "machine/linux/sg_command.h"

#include <algorithm>
#include <limits>

#include "machine/win32_error.h"

namespace machine::linux_host {
namespace {

// Host and driver bytes of sg_io_hdr (Linux's SCSI midlayer values).
constexpr unsigned kDidOk = 0x00;
constexpr unsigned kDidTimeOut = 0x03;
// Only the low four bits of driver_status hold the driver code compared below.
constexpr unsigned kDriverMask = 0x0F;
constexpr unsigned kDriverOk = 0x00;
constexpr unsigned kDriverTimeout = 0x06;
// Sense counts as completion: the command ended and its status and sense are the caller's to read.
constexpr unsigned kDriverSense = 0x08;

int DirectionOf(const nt_port::ScsiCommand& command) {
    // A zero length moves no data, whatever the direction says.
    if (command.length == 0) return SG_DXFER_NONE;
    switch (command.direction) {
        case nt_port::DataDirection::Out:
            return SG_DXFER_TO_DEV;
        case nt_port::DataDirection::In:
            return SG_DXFER_FROM_DEV;
        default:
            // Unknown direction: the buffer goes out and whatever the device sends comes back.
            return SG_DXFER_TO_FROM_DEV;
    }
}

}  // namespace

DWORD ExecuteSgIo(HostSystem& system, int fd, const nt_port::ScsiCommand& command,
                  nt_port::ScsiResult& result, int& sgErrno) {
    sgErrno = 0;
    // cmdp is not const, so the header points at a local copy and the caller's command is left
    // unchanged.
    std::array<uint8_t, 16> cdb = command.cdb;
    sg_io_hdr_t hdr{};
    hdr.interface_id = 'S';
    hdr.dxfer_direction = DirectionOf(command);
    hdr.cmd_len = command.cdbLength;
    hdr.cmdp = cdb.data();
    hdr.dxfer_len = command.length;
    hdr.dxferp = command.data;
    hdr.mx_sb_len = command.senseCapacity;
    // The device's sense is written straight into the result.
    hdr.sbp = result.sense.data();
    // Widened before multiplying and clamped after. For example, 5,000,000 seconds gives
    // 5,000,000,000 ms, which does not fit a 32-bit unsigned, so the clamp applies.
    const uint64_t timeoutMs = uint64_t{command.timeoutSeconds} * 1000u;
    hdr.timeout =
        static_cast<unsigned>(std::min<uint64_t>(timeoutMs, std::numeric_limits<unsigned>::max()));

    if (int rc = system.SgIo(fd, hdr); rc < 0) {
        sgErrno = -rc;
        return Win32ErrorFromErrno(-rc);
    }
    // The command never completed on the device: a port driver fails the request.
    const unsigned driver = hdr.driver_status & kDriverMask;
    if (hdr.host_status == kDidTimeOut || driver == kDriverTimeout) return ERROR_SEM_TIMEOUT;
    if (hdr.host_status != kDidOk || (driver != kDriverOk && driver != kDriverSense)) {
        return ERROR_IO_DEVICE;
    }
    result.status = hdr.status;
    // Never more than the space that was offered.
    result.senseLength = std::min(hdr.sb_len_wr, hdr.mx_sb_len);
    // A negative resid is read as nothing left over.
    result.residual = hdr.resid > 0 ? static_cast<uint32_t>(hdr.resid) : 0;
    return ERROR_SUCCESS;
}

}  // namespace machine::linux_host
