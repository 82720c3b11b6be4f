// The terminal key decoder on any run of characters, key codes and time-outs; a mouse report
// never names a negative cell or button.
#include <curses.h>

#include <cstdlib>

#include "frontend/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    frontend::KeyDecoder decoder;
    // Two bytes per read: a kind and a value. Kinds: 0 a character, 1 a curses key code (from
    // KEY_MIN), 2 and 3 the same with Alt, 4 a character beyond Latin-1, 7 the Esc time-out.
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t kind = data[i] & 7;
        const uint8_t value = data[i + 1];
        std::optional<frontend::KeyEvent> event;
        if (kind == 7) {
            event = decoder.Timeout();
            if (decoder.escapePending()) std::abort();
        } else {
            const bool keyCode = (kind & 1) != 0;
            frontend::KeyInput input{keyCode, keyCode ? KEY_MIN + value : value, (kind & 2) != 0};
            if (kind == 4) input.value = 0x3000 + value * 0x100;
            event = decoder.Feed(input);
        }
        if (event && event->action == frontend::Action::Mouse &&
            (event->mouse.col < 0 || event->mouse.row < 0 || event->mouse.button < 0)) {
            std::abort();
        }
    }
    return 0;
}
