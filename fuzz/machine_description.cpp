// The machine description on any text: parsed, and when valid the machine built from it and
// searched for drives as the program searches, on the platform the text names. Left out: a
// drive that keeps its flash in a file, which may be named anywhere, and a real clock, whose
// waits would pass in real time.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/drive_controller.h"
#include "enum/device_enumerator.h"
#include "machine/sim/description.h"
#include "machine/sim/sim_machine.h"

namespace {

bool Buildable(const machine::sim::Description& description) {
    return description.virtualClock &&
           std::none_of(description.drives.begin(), description.drives.end(),
                        [](const machine::sim::DriveSpec& d) { return !d.flashFile.empty(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    machine::sim::Description description;
    std::string error;
    if (!machine::sim::ParseDescription(text, "/nonexistent", description, error)) {
        if (error.empty()) std::abort();  // a refusal says why
        return 0;
    }
    if (!Buildable(description)) return 0;
    std::unique_ptr<machine::sim::SimMachine> sim =
        machine::sim::SimMachine::FromText(text, error, "/nonexistent");
    if (!sim) std::abort();
    std::unique_ptr<machine::Machine> previous = machine::Replace(std::move(sim));
    {
        CDeviceEnumerator enumerator(kPlatformUnknown);
        CDeviceRecordList devices;
        HMODULE aspi = LoadLibraryA("WNASPI32.DLL");
        enumerator.Enumerate(devices, aspi, 0);
        CDriveController controller(kPlatformUnknown, aspi, nullptr);
        controller.DiscoverDrives();
        if (aspi != nullptr) FreeLibrary(aspi);
    }
    machine::Replace(std::move(previous));
    return 0;
}
