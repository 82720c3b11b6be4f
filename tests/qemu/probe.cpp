// Runs inside a QEMU guest: asks the real kernel, through the program's own Windows-services
// layer and Linux host, what the drives answer, then runs the program's discovery and an
// update on every drive it finds. Prints "CHECK ..." lines that hold no host, target or device
// numbers (those depend on probe order), and "INFO ..." lines with them, for a reader.
//
// probe PARAMETER-FILE IMAGE [--as-user UID]
// probe --medium-change PRODUCT
#include <grp.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/drive_controller.h"
#include "machine/linux/linux_host.h"
#include "params/param_file.h"
#include "winapi/ntddscsi.h"
#include "winapi/windows.h"

namespace {

// Keeps printable ASCII bytes (0x20 to 0x7E) and turns every other byte into '.', so a device's
// answer never breaks a printed line.
std::string Text(const uint8_t* bytes, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? char(bytes[i]) : '.';
    return s;
}

// In standard INQUIRY data, bytes 8 to 15 hold the vendor and bytes 16 to 31 hold the product.
std::string Ident(const uint8_t* inq) {
    return "vendor=[" + Text(inq + 8, 8) + "] product=[" + Text(inq + 16, 16) + "]";
}

// One logical unit from a port's inquiry listing, with the address parts used to match it against
// a CD-ROM name.
struct PortDevice {
    int port, bus, target, lun;
    bool claimed;
    std::vector<uint8_t> inquiry;
};

std::vector<PortDevice> ListPorts(const char* who) {
    std::vector<PortDevice> found;
    // Port numbers are tried from 0 upward until one fails to open; that number is printed as the
    // port count.
    for (int port = 0;; ++port) {
        char path[32];
        std::snprintf(path, sizeof path, "\\\\.\\Scsi%d:", port);
        HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::printf("INFO %s ports %d\n", who, port);
            break;
        }
        std::vector<uint8_t> buf(10240);
        DWORD got = 0;
        if (!DeviceIoControl(h, IOCTL_SCSI_GET_INQUIRY_DATA, nullptr, 0, buf.data(),
                             static_cast<DWORD>(buf.size()), &got, nullptr)) {
            std::printf("CHECK %s port inquiry data failed error=%u\n", who,
                        unsigned(GetLastError()));
            CloseHandle(h);
            // A port whose listing fails is skipped, and the scan goes on to the next number.
            continue;
        }
        // The first byte of SCSI_ADAPTER_BUS_INFO is its bus count.
        const int buses = buf[0];
        for (int bus = 0; bus < buses; ++bus) {
            SCSI_BUS_DATA data;
            // Bus i's record is found at the BusData offset plus i record sizes. It is copied out
            // rather than read in place.
            std::memcpy(
                &data,
                buf.data() + offsetof(SCSI_ADAPTER_BUS_INFO, BusData) + bus * sizeof(SCSI_BUS_DATA),
                sizeof data);
            // InquiryDataOffset counts from the start of the buffer; each record's
            // NextInquiryDataOffset chains to the next, and 0 ends the chain.
            for (ULONG off = data.InquiryDataOffset; off != 0;) {
                SCSI_INQUIRY_DATA e;
                std::memcpy(&e, buf.data() + off, sizeof e);
                const uint8_t* inq = buf.data() + off + offsetof(SCSI_INQUIRY_DATA, InquiryData);
                PortDevice d{port,
                             e.PathId,
                             e.TargetId,
                             e.Lun,
                             e.DeviceClaimed != 0,
                             std::vector<uint8_t>(inq, inq + e.InquiryDataLength)};
                // Short inquiry data is padded with zeros so that the 36-byte comparison in
                // ProbeCdRoms stays inside the vector.
                d.inquiry.resize(44, 0);
                std::printf("INFO %s port %d bus %d target %d lun %d claimed %d %s rev=[%s]\n", who,
                            port, bus, e.TargetId, e.Lun, int(d.claimed), Ident(inq).c_str(),
                            Text(inq + 32, 4).c_str());
                // The CHECK line leaves out port, bus, target and lun, so its text does not depend
                // on probe order.
                std::printf("CHECK %s port-device type=%d %s rev=[%s] length=%u claimed=%d\n", who,
                            inq[0] & 0x1F, Ident(inq).c_str(), Text(inq + 32, 4).c_str(),
                            unsigned(e.InquiryDataLength), int(d.claimed));
                found.push_back(d);
                off = e.NextInquiryDataOffset;
            }
        }
        CloseHandle(h);
    }
    return found;
}

// ok is DeviceIoControl's result, status is the SCSI status byte, and sense holds the first 14
// bytes of sense data.
struct Outcome {
    bool ok;
    unsigned status;
    uint8_t sense[14];
};

// The sense buffer sits in the same block right after the request. SenseInfoOffset is measured
// from the start of that block, and the block is passed as both input and output so the status and
// sense come back in it. TimeOutValue is in seconds.
Outcome Send(HANDLE h, std::vector<uint8_t> cdb, UCHAR dir, void* data, ULONG len) {
    struct {
        SCSI_PASS_THROUGH_DIRECT spt;
        ULONG filler;
        UCHAR sense[14];
    } b;
    std::memset(&b, 0, sizeof b);
    b.spt.Length = sizeof b.spt;
    b.spt.CdbLength = static_cast<UCHAR>(cdb.size());
    b.spt.SenseInfoLength = sizeof b.sense;
    // decltype(b) names the unnamed local struct, so offsetof can measure the position of sense
    // within it.
    b.spt.SenseInfoOffset = offsetof(decltype(b), sense);
    b.spt.DataIn = dir;
    b.spt.DataBuffer = data;
    b.spt.DataTransferLength = len;
    b.spt.TimeOutValue = 10;
    std::memcpy(b.spt.Cdb, cdb.data(), cdb.size());
    DWORD got = 0;
    Outcome o{};
    o.ok = DeviceIoControl(h, IOCTL_SCSI_PASS_THROUGH_DIRECT, &b, sizeof b, &b, sizeof b, &got,
                           nullptr) != 0;
    o.status = b.spt.ScsiStatus;
    std::memcpy(o.sense, b.sense, sizeof o.sense);
    return o;
}

// Sense key is the low nibble of byte 2, ASC is byte 12 and ASCQ is byte 13. For example, status 2
// with bytes 5, 0x24 and 0 prints "status=0x02 sense=5/24/00".
std::string Describe(const Outcome& o) {
    if (!o.ok) return "failed error=" + std::to_string(GetLastError());
    char s[64];
    std::snprintf(s, sizeof s, "status=0x%02x sense=%x/%02x/%02x", o.status, o.sense[2] & 0x0F,
                  o.sense[12], o.sense[13]);
    return s;
}

// Each CD-ROM device name: its address, and what the drive answers to plain and vendor
// commands sent through the pass-through I/O control.
void ProbeCdRoms(const std::vector<PortDevice>& ports) {
    // With a null name, QueryDosDeviceA fills the buffer with NUL-separated names ending in an
    // empty one; a return of 0 means failure, and the loop is then skipped.
    std::vector<char> names(65535);
    DWORD n = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    for (const char* p = names.data(); n && *p; p += std::strlen(p) + 1) {
        std::printf("INFO dos-name %s\n", p);
        if (std::strncmp(p, "CdRom", 5) != 0) continue;
        const std::string path = std::string("\\\\.\\") + p;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::printf("CHECK cdrom open failed error=%u\n", unsigned(GetLastError()));
            continue;
        }
        SCSI_ADDRESS a{};
        DWORD got = 0;
        DeviceIoControl(h, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &a, sizeof a, &got, nullptr);
        uint8_t inq[36] = {};
        // INQUIRY asking for 36 bytes, with the length in CDB byte 4.
        Outcome o = Send(h, {0x12, 0, 0, 0, 36, 0}, SCSI_IOCTL_DATA_IN, inq, sizeof inq);
        const std::string id = Ident(inq);
        bool listed = false;
        // A CD-ROM counts as listed only if its address and its first 36 inquiry bytes both match
        // one port device.
        for (const PortDevice& d : ports) {
            listed |= d.port == a.PortNumber && d.bus == a.PathId && d.target == a.TargetId &&
                      d.lun == a.Lun && std::memcmp(d.inquiry.data(), inq, 36) == 0;
        }
        std::printf("INFO cdrom %s port %d bus %d target %d lun %d %s\n", p, a.PortNumber, a.PathId,
                    a.TargetId, a.Lun, id.c_str());
        std::printf("CHECK cdrom %s INQUIRY %s same-as-port-listing=%s\n", id.c_str(),
                    Describe(o).c_str(), listed ? "yes" : "no");
        const struct {
            const char* name;
            std::vector<uint8_t> cdb;
        } commands[] = {
            {"TEST-UNIT-READY", {0, 0, 0, 0, 0, 0}},
            {"TEST-UNIT-READY-vendor", {0, 0, 0, 0, 0, 0x80}},
            {"E4-enter-10", {0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
            {"E4-enter-12", {0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}},
            {"E0-12", {0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        };
        for (const auto& c : commands) {
            // These commands carry no data phase, so only the status and the sense are reported.
            o = Send(h, c.cdb, SCSI_IOCTL_DATA_UNSPECIFIED, nullptr, 0);
            std::printf("CHECK cdrom %s %s %s\n", id.c_str(), c.name, Describe(o).c_str());
        }
        uint8_t data[10] = {};
        // Asks for 10 bytes into data; only the outcome is printed, not the bytes.
        o = Send(h, {0xE3, 0, 0, 0, 0, 4, 0, 0, 10, 0}, SCSI_IOCTL_DATA_IN, data, sizeof data);
        std::printf("CHECK cdrom %s E3-read-10 %s\n", id.c_str(), Describe(o).c_str());
        CloseHandle(h);
    }
}

// The program's own road: the controller on the reported platform with the parameter file,
// discovery, then an update of every discovered drive.
void RunProgram(const char* who, const char* paramFile, const char* image) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // 0 is used when the version call fails.
    int platform = GetVersionExA(&info) ? int(info.dwPlatformId) : 0;
    std::printf("CHECK %s platform=%d\n", who, platform);
    CDriveParamList params;
    CParamFile file(paramFile);
    // Load's result is ignored; a missing file loads as an empty list, and the count printed is
    // then 0.
    file.Load(params);
    std::printf("CHECK %s parameter-entries=%zu\n", who, params.size());
    CDriveController controller(platform, nullptr, &params);
    const int count = controller.DiscoverDrives();
    std::printf("CHECK %s discovered=%d\n", who, count);
    int index = 0;
    for (const DriveEntry& d : controller.m_drives) {
        // The path discovery tied to the drive must lead to the drive it enumerated.
        char path[32];
        std::snprintf(path, sizeof path,
                      d.ntKind == 1 ? "\\\\.\\PhysicalDrive%d" : "\\\\.\\CdRom%d", d.ntNumber);
        HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        uint8_t inq[36] = {};
        if (h != INVALID_HANDLE_VALUE) {
            Send(h, {0x12, 0, 0, 0, 36, 0}, SCSI_IOCTL_DATA_IN, inq, sizeof inq);
            CloseHandle(h);
        }
        std::printf("INFO %s drive %d port %d target %d lun %d kind %d number %d\n", who, index,
                    d.hostAdapter, d.targetId, d.lun, d.ntKind, d.ntNumber);
        std::printf("CHECK %s drive %s typecode=[%s] atapi=%d kind=%d path-leads-to-it=%s\n", who,
                    Ident(d.inquiry).c_str(), d.typeCode.c_str(), d.atapi, d.ntKind,
                    std::memcmp(inq + 8, d.inquiry + 8, 24) == 0 ? "yes" : "no");
        ++index;
    }
    // The cancel flag, notification window and message are set before the first RunUpdate, and the
    // flag stays 0, so no update is cancelled.
    std::atomic<int32_t> cancel{0};
    controller.m_cancel = &cancel;
    controller.m_notifyWnd = nullptr;
    controller.m_notifyMsg = 0;
    index = 0;
    for (const DriveEntry& d : controller.m_drives) {
        // RunUpdate takes the drive's position in m_drives, and index follows that same order.
        const int result = controller.RunUpdate(index++, image);
        CommandStatus s = controller.GetStatus();
        std::printf("CHECK %s update %s result=%d last-sense=%x/%02x/%02x\n", who,
                    Ident(d.inquiry).c_str(), result, s.senseKey, s.asc, s.ascq);
    }
}

// Polls the blank-vendor drive whose product starts with `product` the way the program polls
// (open, TEST UNIT READY, close) while a disc is inserted from outside, and prints the distinct
// answers in order: the unit attention must reach the program, nothing in between takes it.
int WatchMediumChange(const char* product) {
    std::vector<char> names(65535);
    DWORD n = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    std::string path;
    // The loop stops at the first CD-ROM whose vendor field is eight blanks and whose product
    // begins with the given text.
    for (const char* p = names.data(); n && *p && path.empty(); p += std::strlen(p) + 1) {
        if (std::strncmp(p, "CdRom", 5) != 0) continue;
        const std::string candidate = std::string("\\\\.\\") + p;
        HANDLE h = CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        uint8_t inq[36] = {};
        Send(h, {0x12, 0, 0, 0, 36, 0}, SCSI_IOCTL_DATA_IN, inq, sizeof inq);
        CloseHandle(h);
        if (std::memcmp(inq + 8, "        ", 8) == 0 &&
            std::strncmp(reinterpret_cast<char*>(inq + 16), product, std::strlen(product)) == 0) {
            path = candidate;
        }
    }
    if (path.empty()) {
        std::printf("CHECK medium-change no drive\n");
        return 1;
    }
    std::printf("GUEST waiting for a medium\n");
    std::string answers, last;
    // At most 1200 polls 100 ms apart, about two minutes. Each poll opens and closes a new handle,
    // just as the program does.
    for (int i = 0; i < 1200; ++i) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        const Outcome o = Send(h, {0, 0, 0, 0, 0, 0}, SCSI_IOCTL_DATA_UNSPECIFIED, nullptr, 0);
        CloseHandle(h);
        const std::string answer = Describe(o);
        // Repeats are folded, so a series such as A, A, B, C, C is printed as "A -> B -> C".
        if (answer != last) answers += (answers.empty() ? "" : " -> ") + answer;
        last = answer;
        // A successful command with status 0 means the medium is ready, so polling ends.
        if (o.ok && o.status == 0) break;
        usleep(100000);
    }
    std::printf("CHECK medium-change TEST-UNIT-READY %s\n", answers.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering sends each CHECK and INFO line out as soon as its newline is printed.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The Linux host is installed before any call into the Windows-services layer, since every
    // later call goes through it.
    machine::Install(machine::CreateLinuxHost());
    // This form is tested before the usage check, since it also has exactly three arguments.
    if (argc == 3 && std::strcmp(argv[1], "--medium-change") == 0) {
        return WatchMediumChange(argv[2]);
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: probe PARAMETER-FILE IMAGE [--as-user UID]\n"
                     "       probe --medium-change PRODUCT\n");
        return 2;
    }
    if (argc == 5 && std::strcmp(argv[3], "--as-user") == 0) {
        const int uid = std::atoi(argv[4]);
        // Supplementary groups and the group are dropped while still root, because a process that
        // has already given up root by setuid can no longer change them. The same number serves as
        // user and group id.
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) {
            std::printf("CHECK user could not drop privileges\n");
            return 1;
        }
        // The unprivileged run lists ports and runs the program, but skips the direct CD-ROM
        // probe.
        ListPorts("user");
        RunProgram("user", argv[1], argv[2]);
        return 0;
    }
    std::vector<PortDevice> ports = ListPorts("root");
    ProbeCdRoms(ports);
    RunProgram("root", argv[1], argv[2]);
    return 0;
}
