/*
 * Builds a simulated machine from a text description and answers the Machine queries from it,
 * while keeping records that tests read back. FromFile reads the text and hands it to FromText.
 * FromText parses it into a shared MachineState, picks a virtual or real clock, creates one Drive
 * per drive spec and copies the configured faults. Every SimMachine method then reads or changes
 * that one state. The changing records (device events, open count, ASPI records, log lines,
 * power-offs, fault counters) are guarded by the state's mutex, while the parsed description and
 * the drive list are read without it. ScopedMachine installs a machine through Replace for its own
 * lifetime and puts the previous one back when destroyed.
 */
#include "machine/sim/sim_machine.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "machine/clocks.h"
#include "machine/name_lock.h"
#include "machine/sim/host_file.h"
#include "machine/sim/machine_state.h"
#include "machine/sim/text_values.h"

namespace machine::sim {

// ---- MachineState

std::shared_ptr<void> MachineState::ClaimName(const std::string& name) const {
    // Without a lock scope, as for a machine built by FromText alone, an empty string is passed as
    // the lock file. FromFile sets the scope to the description's full path, so from then on each
    // name gets a lock file derived from that path.
    return machine::ClaimName(name, lockScope.empty() ? "" : LockFileFor(lockScope, name));
}

// Linear search by name: when names repeat, the first drive in description order wins, and null
// comes back when none matches.
std::shared_ptr<Drive> MachineState::DriveNamed(const std::string& name) const {
    for (const auto& d : drives)
        if (d->spec().name == name) return d;
    return nullptr;
}

// A drive matches only if it is on an NT port and all four of port, bus, target and lun agree; the
// first such drive in description order is returned.
std::shared_ptr<Drive> MachineState::DriveOnPort(int port, int bus, int target, int lun) const {
    for (const auto& d : drives) {
        const DriveSpec& s = d->spec();
        if (s.onPort && s.nt.port == port && s.nt.bus == bus && s.nt.target == target &&
            s.nt.lun == lun)
            return d;
    }
    return nullptr;
}

// A drive matches only if it is on ASPI and adapter, target and lun all agree; the first match in
// description order wins.
std::shared_ptr<Drive> MachineState::DriveOnAspi(int adapter, int target, int lun) const {
    for (const auto& d : drives) {
        const DriveSpec& s = d->spec();
        if (s.onAspi && s.aspi.adapter == adapter && s.aspi.target == target && s.aspi.lun == lun)
            return d;
    }
    return nullptr;
}

const PortSpec* MachineState::PortSpecFor(int port) const {
    for (const PortSpec& p : desc.ports)
        if (p.number == port) return &p;
    return nullptr;
}

// A port exists if the description declares it or if any drive sits on it, so a drive on port 2
// makes port 2 exist even without a port entry.
bool MachineState::PortExists(int port) const {
    if (PortSpecFor(port)) return true;
    for (const auto& d : drives)
        if (d->spec().onPort && d->spec().nt.port == port) return true;
    return false;
}

// Every open attempt is logged, failed ones included, but only a success raises openDevices, so
// the count is successful opens minus closes.
void MachineState::RecordOpen(const std::string& path, DWORD access, DWORD share, DWORD error) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back({DeviceEvent::Open, path, access, share, error});
    if (error == ERROR_SUCCESS) ++openDevices;
}

void MachineState::RecordClose(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back({DeviceEvent::Close, path, 0, 0, ERROR_SUCCESS});
    --openDevices;
}

// Each call adds one occurrence to every fault's counter, not just the first fault's, so all
// counters advance together; the first fault whose Occurrence matches its new count is returned.
// counts grows with zeros for faults added since the last call, so a fault added later starts
// counting from that call. Example: with faults A and B both at count 2, both become 3; if only B
// matches 3, B is returned.
const MachineFault* NextFault(std::vector<MachineFault>& faults, std::vector<int>& counts) {
    const MachineFault* hit = nullptr;
    counts.resize(faults.size(), 0);
    for (size_t i = 0; i < faults.size(); ++i)
        if (faults[i].when.Matches(++counts[i]) && hit == nullptr) hit = &faults[i];
    return hit;
}

// ---- SimMachine

std::unique_ptr<SimMachine> SimMachine::FromText(const std::string& text, std::string& error,
                                                 const std::string& baseDir) {
    auto state = std::make_shared<MachineState>();
    // On a parse error, error has already been filled by ParseDescription and nothing is built.
    if (!ParseDescription(text, baseDir, state->desc, error)) return nullptr;
    // Each drive is created with a reference to this clock, so the clock must exist before the
    // drives and lives as long as the state.
    if (state->desc.virtualClock)
        state->clock = std::make_unique<VirtualClock>();
    else
        state->clock = std::make_unique<RealClock>();
    for (const DriveSpec& spec : state->desc.drives) {
        auto drive = std::make_shared<Drive>(spec, *state->clock);
        std::string flashError = drive->FlashFileError();
        if (!flashError.empty()) {
            error = "line " + std::to_string(spec.flashFileLine) + ": drive '" + spec.name +
                    "': " + flashError;
            return nullptr;
        }
        state->drives.push_back(std::move(drive));
    }
    // Fault lists are copied out of the description, so FailCreateEvent, FailWait and FailFile*
    // add to these copies and desc stays as parsed.
    state->createEventFaults = state->desc.createEventFaults;
    state->waitFaults = state->desc.waitFaults;
    // Keyed by the path as written; a later section with the same path replaces the earlier one's
    // faults.
    for (const FileSpec& file : state->desc.files) state->fileFaults[file.path] = file.faults;
    return std::make_unique<SimMachine>(std::move(state));
}

std::unique_ptr<SimMachine> SimMachine::FromFile(const std::string& path, std::string& error) {
    std::string text;
    int readError = 0;
    if (!ReadHostFile(path, text, readError)) {
        // ENOENT gives a plain message; any other errno has its strerror text appended.
        error = readError == ENOENT ? "cannot be read"
                                    : std::string("cannot be read: ") + std::strerror(readError);
        return nullptr;
    }
    // The base directory is the path up to its last slash: "d/m.txt" gives "d", "/m.txt" gives "/"
    // because a slash at 0 keeps one character, and "m.txt" gives ".".
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::unique_ptr<SimMachine> m = FromText(text, error, dir);
    // Only a machine read from a file gets a lock scope, so only its ClaimName derives lock files
    // from the file's full path.
    if (m) m->m_state->lockScope = FullPath(path);
    return m;
}

SimMachine::SimMachine(std::shared_ptr<MachineState> state) : m_state(std::move(state)) {}

SimMachine::~SimMachine() = default;

bool SimMachine::Version(OSVERSIONINFOA& info) {
    const Description& d = m_state->desc;
    // The description can make the query fail outright; info is then left untouched.
    if (d.versionFails) return false;
    info.dwPlatformId = d.platformId;
    // Explicit version numbers win; otherwise the defaults follow the platform id.
    if (d.versionGiven) {
        info.dwMajorVersion = d.major;
        info.dwMinorVersion = d.minor;
        info.dwBuildNumber = d.build;
    } else if (d.platformId == VER_PLATFORM_WIN32_WINDOWS) {
        info.dwMajorVersion = 4;  // Windows 98 Second Edition
        info.dwMinorVersion = 10;
        info.dwBuildNumber = 0x040A08AE;
    } else {
        info.dwMajorVersion = 5;  // Windows XP
        info.dwMinorVersion = 1;
        info.dwBuildNumber = 2600;
    }
    // The service pack text is cut to leave room for the terminating NUL, and the buffer is zeroed
    // first so the copy is always terminated; with the 128-byte field, at most 127 characters are
    // kept.
    std::string csd = d.servicePack.substr(0, sizeof info.szCSDVersion - 1);
    std::memset(info.szCSDVersion, 0, sizeof info.szCSDVersion);
    std::memcpy(info.szCSDVersion, csd.data(), csd.size());
    return true;
}

std::unique_ptr<Device> SimMachine::OpenDevice(const std::string& path, DWORD access, DWORD share,
                                               DWORD& error) {
    return OpenNtDevice(m_state, path, access, share, error);
}

std::shared_ptr<Module> SimMachine::LoadModule(const std::string& name, DWORD& error) {
    // Only WNASPI32.DLL loads, matched without regard to case, and only when the description has
    // ASPI; any other name fails with ERROR_MOD_NOT_FOUND.
    if (!m_state->desc.aspi.present || Lower(name) != "wnaspi32.dll") {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(m_state->lock);
    // The state holds the module weakly. While some caller keeps it, each load returns that same
    // module; once every copy is released, the next load creates a fresh one.
    std::shared_ptr<Module> module = m_state->aspiModule.lock();
    if (!module) {
        module = CreateAspiModule(m_state);
        m_state->aspiModule = module;
    }
    return module;
}

// Null once no caller holds the module any longer.
std::shared_ptr<Module> SimMachine::LoadedAspiModule() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->aspiModule.lock();
}

std::vector<AspiRecord> SimMachine::AspiRequests() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->aspiRecords;
}

DWORD SimMachine::LogicalDrives() {
    DWORD mask = 0;
    // Bit 0 stands for A, so letters C and E give mask 0x14.
    for (const LetterSpec& l : m_state->desc.letters) mask |= 1u << (l.letter - 'A');
    return mask;
}

UINT SimMachine::DriveType(const std::string& rootPath) {
    // "E:\" (or "E:") names drive E; anything else is no root directory.
    std::string p = rootPath;
    // The trailing backslash is dropped first so that "e:\" and "e:" are handled alike; the letter
    // is then upper-cased, so "e:" finds drive E.
    if (p.size() == 3 && p[2] == '\\') p.pop_back();
    if (p.size() != 2 || p[1] != ':') return DRIVE_NO_ROOT_DIR;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    for (const LetterSpec& l : m_state->desc.letters)
        if (l.letter == c) return l.type;
    return DRIVE_NO_ROOT_DIR;
}

std::vector<std::string> SimMachine::DosDeviceNames() {
    std::vector<std::string> names;
    for (const DosNameSpec& n : m_state->desc.dosNames) names.push_back(n.name);
    return names;
}

bool SimMachine::DosDeviceTarget(const std::string& name, std::string& target) {
    for (const DosNameSpec& n : m_state->desc.dosNames) {
        // Names are compared without regard to case, and the first matching DOS name decides.
        if (Lower(n.name) != Lower(name)) continue;
        target = n.target;
        // The target falls back in this order: the entry's own target, then a letter entry whose
        // "X:" equals the entry's name, then the drive's device, then a volume device.
        if (target.empty()) {
            for (const LetterSpec& l : m_state->desc.letters)
                if (std::string(1, l.letter) + ":" == n.name) target = l.target;
        }
        if (target.empty() && !n.drive.empty()) {
            // A letter of a drive names the device of that drive's first MS-DOS name.
            auto drive = m_state->DriveNamed(n.drive);
            target = "\\Device\\" +
                     (drive->spec().names.empty() ? n.drive : drive->spec().names.front());
        }
        // Named after the first character of the queried name, e.g. "E:" gives
        // \Device\HarddiskVolumeE.
        if (target.empty()) target = "\\Device\\HarddiskVolume" + name.substr(0, 1);
        return true;
    }
    return false;
}

std::string SimMachine::ModuleFileName() {
    // A program named in the description wins. Otherwise the executable path comes from
    // /proc/self/exe; readlink does not terminate its result, so the returned length builds the
    // string, which is empty when the link cannot be read.
    if (!m_state->desc.program.empty()) return m_state->desc.program;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

Clock& SimMachine::clock() { return *m_state->clock; }

// Only Denied forbids the power-off; with Fails it is allowed, and the failure comes from PowerOff
// itself.
bool SimMachine::MayPowerOff() { return m_state->desc.powerOff != Description::Denied; }

bool SimMachine::PowerOff(UINT flags) {
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        // A failing power-off is neither recorded nor does it reset the drives.
        if (m_state->desc.powerOff == Description::Fails) return false;
        m_state->powerOffs.push_back(flags);
    }
    // Switched off and on again: every drive starts afresh.
    for (const auto& d : m_state->drives) d->PowerCycle();
    return true;
}

DWORD SimMachine::CreateEventError() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // Each call advances every create-event fault's counter; the first fault that matches gives
    // its error, else ERROR_SUCCESS.
    const MachineFault* f = NextFault(m_state->createEventFaults, m_state->createEventCounts);
    return f ? f->error : ERROR_SUCCESS;
}

bool SimMachine::WaitFails() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // Wait faults carry error 0; only whether one matched matters here.
    return NextFault(m_state->waitFaults, m_state->waitCounts) != nullptr;
}

std::shared_ptr<void> SimMachine::ClaimName(const std::string& name) {
    // Prefixed with "mutex ", so a name X is claimed as "mutex X".
    return m_state->ClaimName("mutex " + name);
}

void SimMachine::Log(WORD type, const std::string& line) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->logLines.emplace_back(type, line);
}

std::vector<std::pair<WORD, std::string>> SimMachine::LogLines() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->logLines;
}

const Description& SimMachine::description() const { return m_state->desc; }

std::shared_ptr<Drive> SimMachine::FindDrive(const std::string& name) {
    return m_state->DriveNamed(name);
}

std::shared_ptr<Drive> SimMachine::DriveOnPort(int port, int bus, int target, int lun) {
    return m_state->DriveOnPort(port, bus, target, lun);
}

std::shared_ptr<Drive> SimMachine::DriveOnAspi(int adapter, int target, int lun) {
    return m_state->DriveOnAspi(adapter, target, lun);
}

// Returns a copy of the list, but the drives in it are the shared objects the machine uses.
std::vector<std::shared_ptr<Drive>> SimMachine::Drives() { return m_state->drives; }

std::vector<DeviceEvent> SimMachine::DeviceEvents() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->events;
}

int SimMachine::OpenDevices() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->openDevices;
}

std::vector<UINT> SimMachine::PowerOffs() {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->powerOffs;
}

void SimMachine::FailCreateEvent(Occurrence when, DWORD error) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // A fault added here starts counting at the next CreateEventError call, because NextFault
    // extends the counters with zeros.
    m_state->createEventFaults.push_back({when, error});
}

void SimMachine::FailWait(Occurrence when) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->waitFaults.push_back({when, 0});
}

FileFaults SimMachine::FileFaultsFor(const std::string& fullPath) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    auto it = m_state->fileFaults.find(fullPath);
    // A path with no faults yields default FileFaults.
    return it == m_state->fileFaults.end() ? FileFaults() : it->second;
}

void SimMachine::FailFileOpen(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // The path is made full so that it meets the fullPath keys FileFaultsFor is asked with;
    // setting one flag keeps any faults already listed for that file.
    m_state->fileFaults[FullPath(path)].open = true;
}

void SimMachine::FailFileStatus(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->fileFaults[FullPath(path)].status = true;
}

void SimMachine::FailFileSeek(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->fileFaults[FullPath(path)].seek = true;
}

void SimMachine::FailFileReadAt(const std::string& path, uint64_t offset) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // Reads of this file fail from this offset on.
    m_state->fileFaults[FullPath(path)].readFailsFrom = offset;
}

void SimMachine::AdvanceClock(uint64_t ms) {
    // Only a VirtualClock advances; with a real clock the call does nothing.
    if (auto* v = dynamic_cast<VirtualClock*>(m_state->clock.get())) v->Advance(ms);
}

// ---- ScopedMachine

ScopedMachine::ScopedMachine(std::unique_ptr<Machine> m) : m_previous(Replace(std::move(m))) {}

// Replace hands back the machine installed by the constructor, which is dropped here as the
// previous one returns.
ScopedMachine::~ScopedMachine() { Replace(std::move(m_previous)); }

}  // namespace machine::sim
