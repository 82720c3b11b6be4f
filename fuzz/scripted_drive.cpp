/*
 * Builds the machine the drive fuzzers run on: a simulated NT machine without devices answers
 * everything except opening \\.\CdRom0, which yields a device fed by a DriveScript. Address
 * queries get a fixed unit, pass-through requests are unpacked by the port contract, and each
 * command is answered by Answer reading the script's next bytes; other controls fail. The scope
 * swaps this machine in when built and puts the previous one back when destroyed, so the script
 * must outlive the scope.
 */
#include "fuzz/scripted_drive.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/nt_port.h"
#include "machine/sim/sim_machine.h"

namespace fuzz {
namespace {

// SCSI status sent, with the medium-not-present sense, once the script is spent.
constexpr uint8_t kCheckCondition = 0x02;

DWORD Answer(DriveScript& script, const machine::nt_port::ScsiCommand& command,
             machine::nt_port::ScsiResult& result) {
    // Fixed-format sense (0x70) with sense key 2 at byte 2, additional length 10 at byte 7 and ASC
    // 0x3A at byte 12; 18 bytes are the 8-byte header plus those 10.
    if (script.Done()) {
        result.status = kCheckCondition;
        result.sense = {};
        result.sense[0] = 0x70;
        result.sense[2] = 0x02;
        result.sense[7] = 10;
        result.sense[12] = 0x3A;
        result.senseLength = 18;
        return ERROR_SUCCESS;
    }
    // Only the low two bits choose: an outcome byte 0x05 gives 1, the device error, while 0x07
    // gives 3, which like 0 goes on to the drive's answer.
    switch (script.Byte() & 3) {
        case 1:
            return ERROR_IO_DEVICE;
        case 2:
            return ERROR_SEM_TIMEOUT;
        default:
            break;
    }
    result.status = script.Byte();
    result.senseLength = script.Byte();
    script.Bytes(result.sense.data(), result.senseLength);
    result.residual = script.Byte();
    // Only a command that reads takes data from the script; a write's data is left alone and uses
    // no script bytes.
    if (command.direction == machine::nt_port::DataDirection::In && command.length > 0) {
        script.Bytes(static_cast<uint8_t*>(command.data), command.length);
    }
    return ERROR_SUCCESS;
}

class ScriptedDevice : public machine::Device {
  public:
    explicit ScriptedDevice(DriveScript& script) : m_script(script) {}

    DWORD IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD& returned) override {
        if (code == IOCTL_SCSI_GET_ADDRESS) {
            return machine::nt_port::WriteScsiAddress(kUnit, out, outSize, returned);
        }
        if (code != IOCTL_SCSI_PASS_THROUGH_DIRECT) {
            return ERROR_INVALID_FUNCTION;
        }
        return machine::nt_port::PassThroughDirect(
            in, inSize, out, outSize, kUnit,
            [this](const machine::nt_port::ScsiCommand& command,
                   machine::nt_port::ScsiResult& result) {
                return Answer(m_script, command, result);
            },
            returned);
    }

  private:
    static constexpr machine::nt_port::UnitAddress kUnit = {0, 0, 1, 0};
    DriveScript& m_script;
};

// Everything but the drive comes from a simulated machine without devices.
class ScriptedDriveMachine : public machine::Machine {
  public:
    ScriptedDriveMachine(DriveScript& script, std::unique_ptr<machine::sim::SimMachine> inner)
        : m_script(script), m_inner(std::move(inner)) {}

    std::unique_ptr<machine::Device> OpenDevice(const std::string& path, DWORD access, DWORD share,
                                                DWORD& error) override {
        // Matched without regard to case; every other path goes to the device-less inner machine.
        if (::strcasecmp(path.c_str(), "\\\\.\\CdRom0") == 0) {
            return std::make_unique<ScriptedDevice>(m_script);
        }
        return m_inner->OpenDevice(path, access, share, error);
    }
    bool Version(OSVERSIONINFOA& info) override { return m_inner->Version(info); }
    std::shared_ptr<machine::Module> LoadModule(const std::string& name, DWORD& error) override {
        return m_inner->LoadModule(name, error);
    }
    DWORD LogicalDrives() override { return m_inner->LogicalDrives(); }
    UINT DriveType(const std::string& rootPath) override { return m_inner->DriveType(rootPath); }
    std::vector<std::string> DosDeviceNames() override { return {"CdRom0"}; }
    bool DosDeviceTarget(const std::string& name, std::string& target) override {
        return m_inner->DosDeviceTarget(name, target);
    }
    std::string ModuleFileName() override { return m_inner->ModuleFileName(); }
    machine::Clock& clock() override { return m_inner->clock(); }
    bool MayPowerOff() override { return false; }
    bool PowerOff(UINT) override { return false; }
    DWORD CreateEventError() override { return m_inner->CreateEventError(); }
    bool WaitFails() override { return m_inner->WaitFails(); }

  private:
    DriveScript& m_script;
    std::unique_ptr<machine::sim::SimMachine> m_inner;
};

}  // namespace

size_t DriveScript::Bytes(uint8_t* out, size_t length) {
    const size_t n = std::min(length, static_cast<size_t>(m_end - m_at));
    // memcpy is skipped for zero bytes, so it is never handed a null `out` with nothing to copy.
    if (n > 0) {
        std::memcpy(out, m_at, n);
    }
    // Advancing by the copied count stops the pointer exactly at the end, which is what makes Done
    // true.
    m_at += n;
    return n;
}

ScriptedDriveScope::ScriptedDriveScope(DriveScript& script) {
    std::string error;
    // Platform 2 is the NT platform; with no device sections only the scripted drive exists.
    auto sim = machine::sim::SimMachine::FromText("[machine]\nplatform = 2\n", error);
    if (!sim) {
        // A description that does not parse stops the run instead of fuzzing on a wrong machine.
        std::fprintf(stderr, "cdrw fuzz: %s\n", error.c_str());
        std::abort();
    }
    // Replace hands back the displaced machine, which the destructor puts back.
    m_previous = machine::Replace(std::make_unique<ScriptedDriveMachine>(script, std::move(sim)));
}

ScriptedDriveScope::~ScriptedDriveScope() { machine::Replace(std::move(m_previous)); }

}  // namespace fuzz
