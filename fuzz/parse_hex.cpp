// ParseHex on any text: the value of the leading hexadecimal digits, the last eight counting.
#include <cctype>
#include <cstdlib>
#include <string>

#include "params/parse_hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const uint32_t value = ParseHex(CString(text.c_str()));
    uint32_t expected = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        expected =
            expected << 4 | static_cast<uint32_t>(std::stoul(std::string(1, c), nullptr, 16));
    }
    if (value != expected) std::abort();
    return 0;
}
