// INQUIRY data from the input reported by two drives of a simulated machine, enumerated both
// ways (ASPI on the Windows 98 family, the SCSI ports on NT) and then qualified by the
// discovery of supported drives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/drive_controller.h"
#include "enum/device_enumerator.h"
#include "machine/sim/sim_machine.h"

namespace {

// Each byte becomes two uppercase hex digits, so bytes 0x05 0x80 give "0580"; the unsigned cast
// keeps bytes above 0x7F from sign-extending.
std::string Hex(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (const char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

// Builds one drive section from the input's INQUIRY bytes, form and claim, with the NT port
// address and the ASPI address both at target number+1, so drives 0 and 1 sit at targets 1 and 2.
std::string DriveSection(FuzzedDataProvider& input, int number) {
    std::string inquiry = input.ConsumeRandomLengthString(60);
    // An empty string from the input is replaced by the single byte 0x05, so the inquiry line
    // always has bytes.
    if (inquiry.empty()) inquiry = "\x05";
    const std::string target = std::to_string(number + 1);
    const char* form = input.ConsumeBool() ? "atapi" : "scsi";
    const char* claimed = input.ConsumeBool() ? "yes" : "no";
    return "[drive d" + std::to_string(number) + "]\n" + "form = " + form + "\n" +
           "inquiry = " + Hex(inquiry) + "\n" + "claimed = " + claimed + "\n" +
           "nt = port 0 bus 0 target " + target + " lun 0\n" + "names = CdRom" +
           std::to_string(number) + "\n" + "aspi = adapter 0 target " + target + " lun 0\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Platform 1 also loads the ASPI library below; platform 2 enumerates without it.
    const int platform = input.ConsumeBool() ? 1 : 2;
    // Only the low four bits of the device type mask come from the input.
    const DeviceTypeMask mask = input.ConsumeIntegral<uint8_t>() & 0x0F;
    std::string text = "[machine]\nplatform = " + std::to_string(platform) + "\n";
    text += DriveSection(input, 0);
    text += DriveSection(input, 1);
    text += "[aspi]\n[adapter 0]\nmax-targets = 8\n";

    std::string error;
    std::unique_ptr<machine::sim::SimMachine> sim = machine::sim::SimMachine::FromText(text, error);
    if (!sim) {
        std::fprintf(stderr, "%s\n%s\n", text.c_str(), error.c_str());
        std::abort();  // the description above is always valid
    }
    // The machine that was installed before is put back afterwards, so each run leaves the machine
    // it found.
    std::unique_ptr<machine::Machine> previous = machine::Replace(std::move(sim));
    {
        HMODULE aspi = platform == 1 ? LoadLibraryA("WNASPI32.DLL") : nullptr;
        CDeviceEnumerator enumerator(static_cast<PlatformId>(platform));
        CDeviceRecordList devices;
        enumerator.Enumerate(devices, aspi, mask);
        CDriveController controller(platform, aspi, nullptr);
        controller.DiscoverDrives();
        if (aspi != nullptr) FreeLibrary(aspi);
    }
    machine::Replace(std::move(previous));
    return 0;
}
