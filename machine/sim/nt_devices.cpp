// The NT family's SCSI devices: ports (\\.\ScsiN:) that list their devices' inquiry data,
// and drives (\\.\CdRomN, \\.\PhysicalDriveN, \\.\E:) that answer their address and
// pass-through commands.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "machine/nt_port.h"
#include "winapi/ntddcdrm.h"
#include "machine/sim/machine_state.h"
#include "machine/sim/text_values.h"

namespace machine::sim {
namespace {

// Opened and closed devices are recorded on the machine.
class SimDevice : public Device {
  public:
    // Each device holds the machine state, keeping it alive while the handle is open; destruction
    // records the close under the opening path.
    SimDevice(std::shared_ptr<MachineState> state, std::string path, DWORD access)
        : m_state(std::move(state)), m_path(std::move(path)), m_access(access) {}
    ~SimDevice() override { m_state->RecordClose(m_path); }

    DWORD IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD& returned) override {
        returned = 0;
        // Bits 14-15 of a control code name the access it needs (1 read, 2 write).
        DWORD needs = (code >> 14) & 3;
        // Access is checked before any device handling: a code needing both bits on a handle
        // opened with GENERIC_READ alone gets access denied, whatever the code.
        if (((needs & 1) && !(m_access & GENERIC_READ)) ||
            ((needs & 2) && !(m_access & GENERIC_WRITE)))
            return ERROR_ACCESS_DENIED;
        return Control(code, in, inSize, out, outSize, returned);
    }

  protected:
    // Plain devices, such as DOS names with no drive behind them, answer every code with invalid
    // function.
    virtual DWORD Control(DWORD, const void*, DWORD, void*, DWORD, DWORD&) {
        return ERROR_INVALID_FUNCTION;
    }
    const std::shared_ptr<MachineState> m_state;

  private:
    const std::string m_path;
    const DWORD m_access;
};

class PortDevice : public SimDevice {
  public:
    PortDevice(std::shared_ptr<MachineState> state, std::string path, DWORD access, int port)
        : SimDevice(std::move(state), std::move(path), access), m_port(port) {}

  protected:
    DWORD Control(DWORD code, const void*, DWORD, void* out, DWORD outSize,
                  DWORD& returned) override {
        // A port answers only the inquiry-data request. A configured error replaces the answer,
        // and a raw bus-info blob from the description replaces the layout built from the drives.
        if (code != IOCTL_SCSI_GET_INQUIRY_DATA) return ERROR_INVALID_FUNCTION;
        const PortSpec* spec = m_state->PortSpecFor(m_port);
        if (spec && spec->inquiryDataError) return spec->inquiryDataError;
        return nt_port::CopyAnswer(spec && spec->rawBusInfo ? spec->busInfo : Layout(spec), out,
                                   outSize, returned);
    }

  private:
    // The port's drives in the order the description gives them, on as many buses as they
    // need unless the description says how many.
    std::vector<uint8_t> Layout(const PortSpec* spec) {
        std::vector<nt_port::LogicalUnit> units;
        // Only drives placed on this port are listed, with bus, target and lun narrowed to bytes;
        // each inquiry is taken under that drive's lock.
        for (const auto& d : m_state->drives) {
            const DriveSpec& drive = d->spec();
            if (!drive.onPort || drive.nt.port != m_port) continue;
            nt_port::LogicalUnit unit;
            unit.bus = static_cast<uint8_t>(drive.nt.bus);
            unit.target = static_cast<uint8_t>(drive.nt.target);
            unit.lun = static_cast<uint8_t>(drive.nt.lun);
            unit.claimed = drive.claimed;
            unit.inquiry = d->InquiryData();
            units.push_back(std::move(unit));
        }
        // A positive bus count from the description wins over what the units need; the initiator
        // id is 7 without a port spec.
        const size_t buses = spec && spec->buses > 0 ? static_cast<size_t>(spec->buses)
                                                     : nt_port::BusesNeeded(units);
        return nt_port::LayOutInquiryData(units, buses,
                                          static_cast<uint8_t>(spec ? spec->initiator : 7));
    }

    const int m_port;
};

class DriveDevice : public SimDevice {
  public:
    DriveDevice(std::shared_ptr<MachineState> state, std::string path, DWORD access,
                std::shared_ptr<Drive> drive)
        : SimDevice(std::move(state), std::move(path), access), m_drive(std::move(drive)) {}

  protected:
    DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                  DWORD& returned) override {
        const DriveSpec& spec = m_drive->spec();
        // A drive-wide ioctl error answers every code first. The address error applies to address
        // requests only, and drives not on a port refuse those while pass-through still works.
        if (spec.ioctlError) return spec.ioctlError;
        if (code == IOCTL_SCSI_GET_ADDRESS) {
            if (spec.addressError) return spec.addressError;
            if (!spec.onPort) return ERROR_INVALID_FUNCTION;
            return nt_port::WriteScsiAddress(Address(), out, outSize, returned);
        }
        if (code == IOCTL_CDROM_EXCLUSIVE_ACCESS) return ExclusiveAccess(in, inSize);
        if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT) {
            return nt_port::PassThroughDirect(
                in, inSize, out, outSize, Address(),
                [this](const nt_port::ScsiCommand& command, nt_port::ScsiResult& result) {
                    return Execute(command, result);
                },
                returned);
        }
        return ERROR_INVALID_FUNCTION;
    }

  private:
    // The lock is the drive's, whichever of its paths took it, and lives with this handle.
    DWORD ExclusiveAccess(const void* in, DWORD inSize) {
        CDROM_EXCLUSIVE_ACCESS request;
        if (in == nullptr || inSize < sizeof request) return ERROR_INVALID_PARAMETER;
        std::memcpy(&request, in, sizeof request);
        switch (request.RequestType) {
            case ExclusiveAccessLockDevice:
                // Locking twice on one handle keeps the first claim. A claim held elsewhere, in
                // this process or in another one running the same description, yields null and
                // access denied.
                if (!m_exclusive) m_exclusive = m_state->ClaimName("drive " + m_drive->spec().name);
                return m_exclusive ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
            case ExclusiveAccessUnlockDevice:
                // Unlocking without a lock is an invalid parameter. Dropping the pointer releases
                // the claim, as destroying the device also does.
                if (!m_exclusive) return ERROR_INVALID_PARAMETER;
                m_exclusive.reset();
                return ERROR_SUCCESS;
            default:
                return ERROR_INVALID_FUNCTION;
        }
    }

    nt_port::UnitAddress Address() const {
        const NtAddress& nt = m_drive->spec().nt;
        nt_port::UnitAddress a;
        a.port = static_cast<uint8_t>(nt.port);
        a.pathId = static_cast<uint8_t>(nt.bus);
        a.targetId = static_cast<uint8_t>(nt.target);
        a.lun = static_cast<uint8_t>(nt.lun);
        return a;
    }

    DWORD Execute(const nt_port::ScsiCommand& command, nt_port::ScsiResult& result) {
        CommandRequest request;
        request.cdb = command.cdb.data();
        request.cdbLength = command.cdbLength;
        // Neither In nor Out becomes ByCommand, leaving the drive to use the opcode's natural
        // direction.
        request.direction = command.direction == nt_port::DataDirection::Out ? Direction::Out
                            : command.direction == nt_port::DataDirection::In
                                ? Direction::In
                                : Direction::ByCommand;
        request.data = static_cast<uint8_t*>(command.data);
        request.length = command.length;
        request.via = Transport::PassThrough;
        // The lun comes from the drive's configured address, not from the command.
        request.lun = m_drive->spec().nt.lun;
        const CommandReply reply = m_drive->Execute(request);
        switch (reply.kind) {
            case CommandReply::Done:
                break;
            case CommandReply::HostFailure:
                return ERROR_IO_DEVICE;
            case CommandReply::IoFailure:
                return reply.ioError;
            case CommandReply::NoAnswer:
                // A drive that never answers costs the command's full timeout on the machine's
                // clock before the timeout error.
                m_state->clock->Sleep(command.timeoutSeconds * 1000);
                return ERROR_SEM_TIMEOUT;
        }
        result.status = reply.status;
        std::copy_n(reply.sense.begin(), reply.senseLength, result.sense.begin());
        result.senseLength = reply.senseLength;
        // Residual is what the drive did not move: a 96-byte buffer with 36 transferred leaves 60,
        // and a transfer larger than the buffer leaves 0.
        result.residual = command.length - std::min(reply.transferred, command.length);
        return ERROR_SUCCESS;
    }

    const std::shared_ptr<Drive> m_drive;
    std::shared_ptr<void> m_exclusive;
};

// "Scsi3:" -> 3; -1 for anything else.
int PortNumber(const std::string& name) {
    std::string l = Lower(name);
    // Case-insensitive: "Scsi3:" gives 3 and "scsi123:" gives 123, while "scsi:" and "scsi1234:"
    // give -1 for having no digits or more than three.
    if (l.size() < 6 || l.compare(0, 4, "scsi") != 0 || l.back() != ':') return -1;
    std::string digits = l.substr(4, l.size() - 5);
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return std::stoi(digits);
}

}  // namespace

std::unique_ptr<Device> OpenNtDevice(const std::shared_ptr<MachineState>& state,
                                     const std::string& path, DWORD access, DWORD share,
                                     DWORD& error) {
    const std::string name = path.substr(4);  // the part after the device prefix
    std::unique_ptr<Device> device;
    // File not found stays the answer for a port number that does not exist and for a name
    // matching no DOS name.
    error = ERROR_FILE_NOT_FOUND;
    int port = PortNumber(name);
    std::string driveName;
    bool known = false;
    if (port >= 0) {
        if (state->PortExists(port)) {
            const PortSpec* spec = state->PortSpecFor(port);
            if (spec && spec->openError)
                error = spec->openError;
            else
                device = std::make_unique<PortDevice>(state, path, access, port);
        }
    } else {
        // DOS names match case-insensitively and the loop does not stop, so the last matching
        // entry decides the drive.
        for (const DosNameSpec& n : state->desc.dosNames)
            if (Lower(n.name) == Lower(name)) {
                known = true;
                driveName = n.drive;
            }
    }
    // A DOS name with no drive opens as a plain device that refuses every control code.
    if (known && driveName.empty()) {
        device = std::make_unique<SimDevice>(state, path, access);
    } else if (known) {
        std::shared_ptr<Drive> drive = state->DriveNamed(driveName);
        const DriveSpec& spec = drive->spec();
        bool writes = (access & GENERIC_WRITE) != 0;
        // openErrorOnlyForWrite limits the configured open error to handles asking for write
        // access; read-only opens then succeed.
        if (spec.openError && (!spec.openErrorOnlyForWrite || writes))
            error = spec.openError;
        else
            device = std::make_unique<DriveDevice>(state, path, access, drive);
    }
    // Every attempt is recorded, failed ones with their error, before the error is cleared on
    // success.
    state->RecordOpen(path, access, share, device ? ERROR_SUCCESS : error);
    if (device) error = ERROR_SUCCESS;
    return device;
}

}  // namespace machine::sim
