// The machine description parser on any text. Only parsed: building the machine would create
// the flash files that the text names, wherever they are.
#include <string>

#include "machine/sim/description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    machine::sim::Description description;
    std::string error;
    machine::sim::ParseDescription(text, "/nonexistent", description, error);
    return 0;
}
