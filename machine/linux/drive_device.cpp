/*
 * Presents a Linux drive as an NT device. Open checks that the block node exists and allows the
 * asked rights, then opens the SCSI generic node read-write; a handle asked without rights only
 * checks usability. IoControl serves the address query, pass-through commands run through
 * ExecuteSgIo on the generic descriptor, and exclusive access as an advisory lock. Permission
 * failures go to the context's access report, naming the node and the right it lacks.
 */
#include "machine/linux/drive_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/linux/sg_command.h"
#include "machine/nt_port.h"
#include "machine/win32_error.h"
#include "winapi/ntddcdrm.h"

namespace machine::linux_host {
namespace {

bool NodeExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsPermissionError(int err) { return err == EACCES || err == EPERM; }

// Rights with neither bit give 0, which asks access() only whether the node exists (F_OK).
int AccessMode(DWORD access) {
    return ((access & GENERIC_READ) ? R_OK : 0) | ((access & GENERIC_WRITE) ? W_OK : 0);
}

}  // namespace

DriveDevice::DriveDevice(std::shared_ptr<const HostContext> context, ScsiUnit unit, int port,
                         DWORD access)
    : m_context(std::move(context)),
      m_unit(std::move(unit)),
      m_port(port),
      m_access(access & (GENERIC_READ | GENERIC_WRITE)),
      m_blockNode(m_context->Node(m_unit.blockName)),
      m_genericNode(m_unit.genericName.empty() ? "" : m_context->Node(m_unit.genericName)) {}

DriveDevice::~DriveDevice() {
    if (m_genericFd >= 0) m_context->system->Close(m_genericFd);
}

DWORD DriveDevice::Open() {
    if (!NodeExists(m_blockNode)) {
        // A missing block node is reported only for CD-ROM units; other units fail quietly with
        // file-not-found.
        if (m_unit.IsCdRom()) m_context->report->MissingNode(m_unit, m_blockNode, m_blockNode);
        return ERROR_FILE_NOT_FOUND;
    }
    // Without rights nothing is opened: CD-ROM units are checked for later use, other units pass.
    if (m_access == 0) return m_unit.IsCdRom() ? CheckUsable() : ERROR_SUCCESS;
    // Access returns a negated errno, hence the negations below.
    if (int rc = m_context->system->Access(m_blockNode, AccessMode(m_access)); rc != 0) {
        // The program asks for read and write first and then for read alone: only the
        // last refusal means the drive cannot be used.
        if (IsPermissionError(-rc) && !(m_access & GENERIC_WRITE)) {
            m_context->report->MissingPermission(m_unit, m_blockNode, m_blockNode, "read");
        }
        return Win32ErrorFromErrno(-rc);
    }
    return OpenGenericNode();
}

DWORD DriveDevice::OpenGenericNode() {
    AccessReport& report = *m_context->report;
    if (m_genericNode.empty()) {
        report.NoGenericNode(m_unit, m_blockNode);
        return ERROR_NOT_SUPPORTED;
    }
    // The generic node is opened read-write whatever rights were asked, the rights the report
    // names when this is refused.
    const int fd = m_context->system->Open(m_genericNode, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        // Only permission and missing-node errors are reported; any other errno is just
        // translated.
        if (IsPermissionError(-fd)) {
            report.MissingPermission(m_unit, m_blockNode, m_genericNode, "read and write");
        } else if (-fd == ENOENT) {
            report.MissingNode(m_unit, m_blockNode, m_genericNode);
        }
        return Win32ErrorFromErrno(-fd);
    }
    m_genericFd = fd;
    return ERROR_SUCCESS;
}

// Runs an open's checks without opening anything: generic node present, block node readable,
// generic node readable and writable, stopping at the first failure.
DWORD DriveDevice::CheckUsable() {
    AccessReport& report = *m_context->report;
    HostSystem& system = *m_context->system;
    if (m_genericNode.empty()) {
        report.NoGenericNode(m_unit, m_blockNode);
        return ERROR_NOT_SUPPORTED;
    }
    if (!NodeExists(m_genericNode)) {
        report.MissingNode(m_unit, m_blockNode, m_genericNode);
        return ERROR_FILE_NOT_FOUND;
    }
    if (int rc = system.Access(m_blockNode, R_OK); rc != 0) {
        if (IsPermissionError(-rc)) {
            report.MissingPermission(m_unit, m_blockNode, m_blockNode, "read");
        }
        return Win32ErrorFromErrno(-rc);
    }
    if (int rc = system.Access(m_genericNode, R_OK | W_OK); rc != 0) {
        if (IsPermissionError(-rc)) {
            report.MissingPermission(m_unit, m_blockNode, m_genericNode, "read and write");
        }
        return Win32ErrorFromErrno(-rc);
    }
    return ERROR_SUCCESS;
}

DWORD DriveDevice::IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                             DWORD& returned) {
    returned = 0;
    switch (code) {
        case IOCTL_SCSI_GET_ADDRESS:
            return nt_port::WriteScsiAddress(Address(), out, outSize, returned);
        case IOCTL_SCSI_PASS_THROUGH_DIRECT: {
            // As on Windows, a handle opened without access may ask only for the address.
            if (m_genericFd < 0) return ERROR_ACCESS_DENIED;
            int err = 0;
            const DWORD rc = nt_port::PassThroughDirect(
                in, inSize, out, outSize, Address(),
                [&](const nt_port::ScsiCommand& command, nt_port::ScsiResult& result) {
                    return ExecuteSgIo(*m_context->system, m_genericFd, command, result, err);
                },
                returned);
            // err is set when ExecuteSgIo's command was refused for permission; the control's own
            // result is returned unchanged.
            if (IsPermissionError(err)) {
                m_context->report->CommandRefused(m_unit, m_blockNode, m_genericNode, err);
            }
            return rc;
        }
        case IOCTL_CDROM_EXCLUSIVE_ACCESS:
            return ExclusiveAccess(in, inSize);
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

// The lock is an advisory lock on the drive's SCSI generic node, which every program that
// updates or burns through it can see; it ends when this handle is closed.
DWORD DriveDevice::ExclusiveAccess(const void* in, DWORD inSize) {
    CDROM_EXCLUSIVE_ACCESS request;
    if (in == nullptr || inSize < sizeof request) return ERROR_INVALID_PARAMETER;
    std::memcpy(&request, in, sizeof request);
    // Checked after the parameters, so a malformed request is reported as invalid even on a handle
    // without access.
    if (m_genericFd < 0) return ERROR_ACCESS_DENIED;
    int operation = 0;
    switch (request.RequestType) {
        case ExclusiveAccessLockDevice:
            // Non-blocking exclusive lock: when another handle holds it, the call fails at once
            // with EWOULDBLOCK instead of waiting.
            operation = LOCK_EX | LOCK_NB;
            break;
        case ExclusiveAccessUnlockDevice:
            operation = LOCK_UN;
            break;
        default:
            return ERROR_INVALID_FUNCTION;
    }
    const int rc = m_context->system->Lock(m_genericFd, operation);
    // A lock held elsewhere becomes ERROR_ACCESS_DENIED, the same answer as a handle without the
    // generic node.
    if (rc == -EWOULDBLOCK) return ERROR_ACCESS_DENIED;
    return rc == 0 ? ERROR_SUCCESS : Win32ErrorFromErrno(-rc);
}

// Each field is cut to eight bits; e.g. target 300 would read back as 44.
nt_port::UnitAddress DriveDevice::Address() const {
    nt_port::UnitAddress address;
    address.port = static_cast<uint8_t>(m_port);
    address.pathId = static_cast<uint8_t>(m_unit.channel);
    address.targetId = static_cast<uint8_t>(m_unit.target);
    address.lun = static_cast<uint8_t>(m_unit.lun);
    return address;
}

}  // namespace machine::linux_host
