/*
 * Builds a snapshot of SCSI hosts and units from sysfs. Host numbers come from class/scsi_host and
 * from each unit, and each unit gets its H:C:T:L address from class/scsi_device, its first block
 * and generic node names, and whether a driver entry exists. Hosts are sorted, made unique and
 * limited to 256, so a port index, a host's position in the list, fits a byte. Units are sorted by
 * address, and those whose host fell past the limit are removed. The lookups return pointers into
 * the snapshot, valid only while it lives.
 */
#include "machine/linux/scsi_topology.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "text/checked_number.h"

namespace machine::linux_host {
namespace {

constexpr int kMaxByteValue = 255;

// The largest int, so that each parsed part converts without change.
constexpr uint64_t kMaxInt = 2147483647;

// "H:C:T:L". A part too large for an int is no address at all: cut short, it would name
// another device.
bool ParseAddress(const std::string& name, ScsiUnit& unit) {
    std::vector<uint64_t> parts;
    if (!checked_number::ParseDecimalFields(name, ':', kMaxInt, parts) || parts.size() != 4) {
        return false;
    }
    unit.host = static_cast<int>(parts[0]);
    unit.channel = static_cast<int>(parts[1]);
    unit.target = static_cast<int>(parts[2]);
    unit.lun = static_cast<int>(parts[3]);
    return true;
}

// Accepts "host" followed by a decimal number. For example, "host3" gives 3, and names without the
// prefix are refused.
bool ParseHostName(const std::string& name, int& host) {
    const std::string prefix = "host";
    uint64_t number;
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        !checked_number::ParseUnsigned(std::string_view(name).substr(prefix.size()), 10, kMaxInt,
                                       number)) {
        return false;
    }
    host = static_cast<int>(number);
    return true;
}

// ListDirectory sorts, so this is the alphabetically first name. It is empty when the directory is
// missing or has no entries.
std::string FirstEntry(const std::string& dir) {
    std::vector<std::string> names = ListDirectory(dir);
    return names.empty() ? std::string() : names.front();
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat counts an entry that is a link even where its target cannot be reached.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string ScsiUnit::Address() const {
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(target) +
           ":" + std::to_string(lun);
}

// The index in the sorted hosts. For example, with hosts {0, 2, 5}, PortOf(5) is 2 and PortOf(3)
// is -1.
int ScsiTopology::PortOf(int host) const {
    auto it = std::find(hosts.begin(), hosts.end(), host);
    return it == hosts.end() ? -1 : static_cast<int>(it - hosts.begin());
}

std::vector<const ScsiUnit*> ScsiTopology::UnitsOfPort(int port) const {
    std::vector<const ScsiUnit*> found;
    if (port < 0 || port >= static_cast<int>(hosts.size())) return found;
    for (const ScsiUnit& u : units) {
        if (u.host == hosts[static_cast<size_t>(port)]) found.push_back(&u);
    }
    return found;
}

// Matches the whole block name, so CdRom(1) never finds "sr10".
const ScsiUnit* ScsiTopology::CdRom(int number) const {
    std::string name = "sr" + std::to_string(number);
    for (const ScsiUnit& u : units) {
        if (u.blockName == name) return &u;
    }
    return nullptr;
}

// The order follows the sorted units, so disk numbers follow addresses.
std::vector<const ScsiUnit*> ScsiTopology::Disks() const {
    std::vector<const ScsiUnit*> disks;
    for (const ScsiUnit& u : units) {
        if (u.IsDisk()) disks.push_back(&u);
    }
    return disks;
}

ScsiTopology ReadScsiTopology(const std::string& sysfsRoot) {
    ScsiTopology topo;
    for (const std::string& name : ListDirectory(sysfsRoot + "/class/scsi_host")) {
        int host;
        if (ParseHostName(name, host)) topo.hosts.push_back(host);
    }
    const std::string devices = sysfsRoot + "/class/scsi_device";
    for (const std::string& name : ListDirectory(devices)) {
        ScsiUnit unit;
        // A name that is not four decimal parts is skipped.
        if (!ParseAddress(name, unit)) continue;
        // The bus count must fit in a byte as well.
        if (unit.channel >= kMaxByteValue || unit.target > kMaxByteValue ||
            unit.lun > kMaxByteValue) {
            continue;
        }
        unit.deviceDir = devices + "/" + name + "/device";
        // A unit without block or generic entries gets an empty name.
        unit.blockName = FirstEntry(unit.deviceDir + "/block");
        unit.genericName = FirstEntry(unit.deviceDir + "/scsi_generic");
        unit.claimed = Exists(unit.deviceDir + "/driver");
        topo.units.push_back(unit);
        // A device always sits on a host, even where the host class is not shown.
        topo.hosts.push_back(unit.host);
    }
    // Hosts are added once per unit as well, so duplicates are removed here.
    std::sort(topo.hosts.begin(), topo.hosts.end());
    topo.hosts.erase(std::unique(topo.hosts.begin(), topo.hosts.end()), topo.hosts.end());
    // For example, with 300 hosts only the 256 lowest numbers keep a port, and their units alone
    // survive the removal below.
    if (topo.hosts.size() > kMaxByteValue + 1) topo.hosts.resize(kMaxByteValue + 1);
    // Sorted by host, then channel, target and LUN, so disk numbers and port listings follow the
    // address.
    std::sort(topo.units.begin(), topo.units.end(), [](const ScsiUnit& a, const ScsiUnit& b) {
        return std::tie(a.host, a.channel, a.target, a.lun) <
               std::tie(b.host, b.channel, b.target, b.lun);
    });
    // Must come after the limit on hosts: PortOf is negative only for hosts cut off there.
    topo.units.erase(std::remove_if(topo.units.begin(), topo.units.end(),
                                    [&](const ScsiUnit& u) { return topo.PortOf(u.host) < 0; }),
                     topo.units.end());
    return topo;
}

std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    // readdir gives no fixed order, hence the sort below.
    while (struct dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Cleared only once the file opens, so a file that does not open leaves content untouched. A
    // read error leaves what was read so far.
    content.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace machine::linux_host
