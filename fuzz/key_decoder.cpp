// The terminal key decoder on any run of characters, key codes and time-outs.
#include <curses.h>

#include <cstdlib>

#include "frontend/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    frontend::KeyDecoder decoder;
    // Two bytes per read: a kind (character, key code, Alt with either, time-out) and a value.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t kind = data[i] & 7;
        const uint8_t value = data[i + 1];
        std::optional<frontend::KeyEvent> event;
        if (kind == 7) {
            event = decoder.Timeout();
            if (decoder.escapePending()) std::abort();
        } else {
            frontend::KeyInput input{kind & 1 ? true : false,
                                     kind & 1 ? KEY_MIN + value : static_cast<int>(value),
                                     (kind & 2) != 0};
            if (kind == 4) input.value = 0x3000 + value * 0x100;  // wide characters
            event = decoder.Feed(input);
        }
        if (event && event->action == frontend::Action::Mouse &&
            (event->mouse.col < 0 || event->mouse.row < 0 || event->mouse.button < 0)) {
            std::abort();
        }
    }
    return 0;
}
