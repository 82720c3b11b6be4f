// The Linux host: the NT family, SCSI hosts as ports, /dev/srN as CdRomN, SCSI disks as
// PhysicalDriveN, no drive letters, real time, power-off through the service manager.
#include "machine/linux/linux_host.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "machine/clocks.h"
#include "machine/linux/device_path.h"
#include "machine/linux/drive_device.h"
#include "machine/linux/host_context.h"
#include "machine/linux/scsi_port_device.h"
#include "machine/linux/scsi_topology.h"
#include "winapi/security.h"
#include "winapi/winbase.h"

namespace machine {
namespace {

using namespace linux_host;

// Used to name the command in a report. For example, {"a", "b"} gives "a b".
std::string JoinCommand(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

class LinuxHost : public Machine {
  public:
    explicit LinuxHost(LinuxHostOptions options) : m_powerOff(std::move(options.powerOffCommand)) {
        auto context = std::make_shared<HostContext>();
        context->sysfsRoot = std::move(options.sysfsRoot);
        context->devRoot = std::move(options.devRoot);
        // Tests pass their own HostSystem; otherwise the real calls are made.
        context->system =
            options.system ? std::move(options.system) : std::make_shared<HostSystem>();
        // Without a sink from the options, diagnostics go to standard error, one line each.
        auto sink =
            options.diagnostics ? std::move(options.diagnostics) : [](const std::string& line) {
                std::fprintf(stderr, "%s\n", line.c_str());
            };
        context->report = std::make_shared<AccessReport>(std::move(sink));
        // Held as const from here on and shared by every device this host opens.
        m_context = std::move(context);
    }

    // Always succeeds, with the same fixed version.
    bool Version(OSVERSIONINFOA& info) override {
        // An NT version the program knows; it looks only at the platform id.
        info.dwMajorVersion = 5;
        info.dwMinorVersion = 1;
        info.dwBuildNumber = 2600;
        info.dwPlatformId = VER_PLATFORM_WIN32_NT;
        std::memset(info.szCSDVersion, 0, sizeof info.szCSDVersion);
        return true;
    }

    std::unique_ptr<Device> OpenDevice(const std::string& path, DWORD access, DWORD,
                                       DWORD& error) override {
        const DevicePath parsed = ParseDevicePath(path);
        // The machine's devices are read again at every open, so a drive plugged in or
        // removed meanwhile is seen as Windows would see it.
        const ScsiTopology topo = ReadScsiTopology(m_context->sysfsRoot);
        // Set first, so that each early null return below reports the path as not found.
        error = ERROR_FILE_NOT_FOUND;
        const ScsiUnit* unit = nullptr;
        switch (parsed.kind) {
            case DevicePath::kScsiPort: {
                // Port n is the nth host number in ascending order. A number past the last host
                // opens nothing.
                if (parsed.number >= static_cast<int>(topo.hosts.size())) return nullptr;
                std::vector<ScsiUnit> units;
                // The units are copied because the topology, and the pointers into it, end with
                // this call.
                for (const ScsiUnit* u : topo.UnitsOfPort(parsed.number)) units.push_back(*u);
                error = ERROR_SUCCESS;
                return std::make_unique<ScsiPortDevice>(m_context, std::move(units));
            }
            case DevicePath::kCdRom:
                unit = topo.CdRom(parsed.number);
                break;
            case DevicePath::kPhysicalDrive: {
                // Disks are numbered by their place among units sorted by address, as
                // DosDeviceNames numbers them.
                const auto disks = topo.Disks();
                if (parsed.number < static_cast<int>(disks.size())) {
                    unit = disks[static_cast<size_t>(parsed.number)];
                }
                break;
            }
            default:
                // Drive letters do not exist here.
                break;
        }
        if (!unit) return nullptr;
        // PortOf cannot give -1 here, because ReadScsiTopology keeps only units whose host has a
        // port. The unit is passed by value, so it outlives the topology.
        auto device =
            std::make_unique<DriveDevice>(m_context, *unit, topo.PortOf(unit->host), access);
        // Open decides the final error, so a drive the user may not use fails the path.
        error = device->Open();
        if (error != ERROR_SUCCESS) return nullptr;
        return device;
    }

    // No module ever loads on this host.
    std::shared_ptr<Module> LoadModule(const std::string&, DWORD& error) override {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }

    DWORD LogicalDrives() override { return 0; }
    UINT DriveType(const std::string&) override { return DRIVE_NO_ROOT_DIR; }

    std::vector<std::string> DosDeviceNames() override {
        const ScsiTopology topo = ReadScsiTopology(m_context->sysfsRoot);
        std::vector<std::string> names;
        for (const ScsiUnit& u : topo.units) {
            // The part after "sr" is the number. For example, "sr1" gives "CdRom1", the name
            // CdRom(1) finds.
            if (u.IsCdRom()) names.push_back("CdRom" + u.blockName.substr(2));
        }
        const auto disks = topo.Disks();
        // Disks get consecutive numbers however sparse their addresses are.
        for (size_t i = 0; i < disks.size(); ++i) {
            names.push_back("PhysicalDrive" + std::to_string(i));
        }
        return names;
    }

    std::string ModuleFileName() override {
        char buf[4096];
        // readlink does not end the text with a null, so the string is built from the length it
        // returns. On failure the name is empty.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

    Clock& clock() override { return m_clock; }

    // Only the command's first word is looked up, through PATH when it has no slash.
    bool MayPowerOff() override {
        return !m_powerOff.empty() && m_context->system->Findable(m_powerOff.front());
    }

    // The request must ask for shutdown or power-off and must not ask for a reboot. For example,
    // EWX_SHUTDOWN | EWX_REBOOT returns false without running anything.
    bool PowerOff(UINT flags) override {
        if (m_powerOff.empty() || !(flags & (EWX_SHUTDOWN | EWX_POWEROFF)) ||
            (flags & EWX_REBOOT)) {
            return false;
        }
        // Any status other than 0 is a failure, including -1 for a command that never started or
        // did not exit normally.
        const int status = m_context->system->Run(m_powerOff);
        if (status == 0) return true;
        m_context->report->PowerOffFailed(JoinCommand(m_powerOff), status);
        return false;
    }

    void Log(WORD type, const std::string& line) override {
        // Any type other than error or warning is logged as information.
        const int priority = type == EVENTLOG_ERROR_TYPE     ? LOG_ERR
                             : type == EVENTLOG_WARNING_TYPE ? LOG_WARNING
                                                             : LOG_INFO;
        m_context->system->Log(priority, line);
    }

  private:
    std::shared_ptr<const HostContext> m_context;
    std::vector<std::string> m_powerOff;
    RealClock m_clock;
};

}  // namespace

// Runs with the real sysfs and /dev roots, the real system calls and stderr diagnostics, taken
// from the option defaults.
std::unique_ptr<Machine> CreateLinuxHost() { return CreateLinuxHost(LinuxHostOptions{}); }

std::unique_ptr<Machine> CreateLinuxHost(LinuxHostOptions options) {
    return std::make_unique<LinuxHost>(std::move(options));
}

}  // namespace machine
