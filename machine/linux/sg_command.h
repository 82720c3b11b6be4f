// One command of the NT port contract carried out as one SG_IO on a SCSI generic node.
#pragma once

#include "machine/linux/host_system.h"
#include "machine/nt_port.h"

namespace machine::linux_host {

// Sends the command with its direction, length, buffer and time-out, and reads status, sense
// and residual back, as nt_port::Executor says. A failed SG_IO fails with the Win32 error of
// its errno, which `sgErrno` then holds (else 0); a command the host or driver did not
// complete fails with ERROR_SEM_TIMEOUT (time-out) or ERROR_IO_DEVICE, as a port driver fails
// the request.
DWORD ExecuteSgIo(HostSystem& system, int fd, const nt_port::ScsiCommand& command,
                  nt_port::ScsiResult& result, int& sgErrno);

}  // namespace machine::linux_host
