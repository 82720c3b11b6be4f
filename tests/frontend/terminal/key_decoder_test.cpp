/*
 * Feeds curses-style inputs into a KeyDecoder and checks the dialog command each one gives; an
 * input is a plain character or a key code, with an optional Alt flag. An Esc is held as pending
 * until the next input or a timeout decides what it was. It can be the Alt of the following key,
 * the start of an escape sequence such as an SGR mouse report, or a Cancel on its own. A broken
 * sequence must be swallowed whole, and typing must go on after it.
 */
#include "frontend/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frontend {
namespace {

// Ch wraps a character and Key a curses key code; both leave out the third field, which marks Alt.
KeyInput Ch(int c) { return {false, c}; }
KeyInput Key(int k) { return {true, k}; }

TEST(KeyDecoderTest, SingleKeysMapToDialogCommands) {
    struct Case {
        KeyInput input;
        Action action;
        char32_t ch;
    } cases[] = {
        {Ch('\t'), Action::Next, 0},          {Key(KEY_BTAB), Action::Prev, 0},
        {Ch('\n'), Action::Enter, 0},         {Ch('\r'), Action::Enter, 0},
        {Key(KEY_ENTER), Action::Enter, 0},   {Ch(' '), Action::Space, 0},
        {Key(KEY_UP), Action::Up, 0},         {Key(KEY_NPAGE), Action::PageDown, 0},
        {Ch(0x7F), Action::Backspace, 0},     {Key(KEY_BACKSPACE), Action::Backspace, 0},
        {Key(KEY_DC), Action::Delete, 0},     {Key(KEY_F(10)), Action::SystemMenu, 0},
        {Key(KEY_F(4)), Action::OpenList, 0}, {Key(KEY_RESIZE), Action::Resize, 0},
        {Ch(0x03), Action::Cancel, 0},        {Ch('x'), Action::Char, U'x'},
        {Ch(0x958B), Action::Char, U'開'},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh decoder, so no Esc pending from an earlier input can change the
        // result.
        KeyDecoder decoder;
        const auto event = decoder.Feed(c.input);
        ASSERT_TRUE(event.has_value()) << c.input.value;
        EXPECT_EQ(event->action, c.action) << c.input.value;
        EXPECT_EQ(event->ch, c.ch) << c.input.value;
    }
}

TEST(KeyDecoderTest, UnknownKeysAndControlCharactersAreDropped) {
    // 0x110000 is one past the last Unicode code point, so it is dropped like the Ctrl+A byte 0x01
    // and the unmapped F3.
    for (const KeyInput input : {Key(KEY_F(3)), Ch(0x01), Ch(0x110000)}) {
        KeyDecoder decoder;
        EXPECT_FALSE(decoder.Feed(input).has_value()) << input.value;
    }
}

TEST(KeyDecoderTest, EscapeWaitsForALetterBeforeItCancels) {
    struct Case {
        std::vector<KeyInput> inputs;
        Action action;
        char32_t ch;
    } cases[] = {
        {{Ch(0x1B), Ch('t')}, Action::Mnemonic, U'T'},
        {{Ch(0x1B), Ch('F')}, Action::Mnemonic, U'F'},
        {{Ch(0x1B), Ch(' ')}, Action::SystemMenu, 0},
        {{Ch(0x1B), Ch(0x1B)}, Action::Cancel, 0},
        {{Ch(0x1B), Key(KEY_F(4))}, Action::Close, 0},
        {{Ch(0x1B), Key(KEY_DOWN)}, Action::OpenList, 0},
        {{Ch(0x1B), Key(KEY_UP)}, Action::Up, 0},
    };
    // Only the event of the last input is checked. A letter comes out upper-case as an access key
    // (t gives T), Esc Esc cancels, Esc F4 closes, and an Esc before Up changes nothing.
    for (const auto& c : cases) {
        KeyDecoder decoder;
        std::optional<KeyEvent> event;
        for (const KeyInput& input : c.inputs) {
            event = decoder.Feed(input);
        }
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->action, c.action);
        EXPECT_EQ(event->ch, c.ch);
        // Whatever the second input is, it uses up the pending Esc.
        EXPECT_FALSE(decoder.escapePending());
    }
}

TEST(KeyDecoderTest, AltReportedWithTheKeyActsLikeEscapeBeforeIt) {
    KeyDecoder decoder;
    // The third field set means Alt was held, so F4 alone closes, just as Esc then F4 does.
    const auto close = decoder.Feed({true, KEY_F(4), true});
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->action, Action::Close);
    // A pending Esc is replaced, not doubled.
    decoder.Feed(Ch(0x1B));
    // The Alt flag is taken as that same pending Esc, so the result is OpenList with nothing left
    // pending.
    const auto open = decoder.Feed({true, KEY_DOWN, true});
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->action, Action::OpenList);
    EXPECT_FALSE(decoder.escapePending());
}

std::vector<KeyInput> Chars(const std::string& text) {
    std::vector<KeyInput> inputs;
    // Going through unsigned char means the bytes of a multibyte text above 0x7F are fed as
    // 128-255, not as negative values.
    for (unsigned char c : text) {
        inputs.push_back(Ch(c));
    }
    return inputs;
}

// Feeds the text's bytes one at a time; the events that came of them.
std::vector<KeyEvent> Decode(KeyDecoder& decoder, const std::string& text) {
    std::vector<KeyEvent> events;
    for (const KeyInput& input : Chars(text)) {
        // Inputs that only continue a sequence give no event and add nothing here.
        if (auto event = decoder.Feed(input)) {
            events.push_back(*event);
        }
    }
    return events;
}

TEST(KeyDecoderTest, MouseReportsBecomeMouseEvents) {
    struct Case {
        const char* sequence;
        MouseReport report;
    } cases[] = {
        {"\x1b[<0;26;8M", {0, 25, 7, true}},     // left press, cells from 0
        {"\x1b[<0;26;8m", {0, 25, 7, false}},    // its release
        {"\x1b[<64;1;1M", {64, 0, 0, true}},     // wheel up
        {"\x1b[<2;100;40M", {2, 99, 39, true}},  // right button, far away
    };
    // The SGR form is Esc [ < button ; column ; row, ended by M for a press or m for a release.
    // Columns and rows count from 1 there, so 26;8 becomes column 25, row 7.
    for (const auto& c : cases) {
        KeyDecoder decoder;
        const std::vector<KeyEvent> events = Decode(decoder, c.sequence);
        // c.sequence + 1 skips the Esc byte, so the failure message prints readably.
        ASSERT_EQ(events.size(), 1u) << c.sequence + 1;
        EXPECT_EQ(events[0].action, Action::Mouse);
        EXPECT_EQ(events[0].mouse.button, c.report.button);
        EXPECT_EQ(events[0].mouse.col, c.report.col);
        EXPECT_EQ(events[0].mouse.row, c.report.row);
        EXPECT_EQ(events[0].mouse.press, c.report.press);
        EXPECT_FALSE(decoder.escapePending());
    }
}

TEST(KeyDecoderTest, AltKeysTheTerminalDescriptionLacksAreReadFromTheirSequence) {
    struct Case {
        const char* sequence;
        Action action;
    } cases[] = {
        {"\x1b[1;3B", Action::OpenList},  // Alt+Down
        {"\x1b[1;3A", Action::Up},
        {"\x1b[1;3S", Action::Close},  // Alt+F4
    };
    // In these sequences the 3 after "1;" is the Alt modifier, and B, A and S stand for Down, Up
    // and F4.
    for (const auto& c : cases) {
        KeyDecoder decoder;
        const std::vector<KeyEvent> events = Decode(decoder, c.sequence);
        ASSERT_EQ(events.size(), 1u) << c.sequence + 1;
        EXPECT_EQ(events[0].action, c.action);
    }
}

TEST(KeyDecoderTest, UnknownAndBrokenSequencesAreDroppedWholeAndTypingGoesOn) {
    for (const char* sequence :
         {"\x1b[<0;0;8M", "\x1b[<1;2M", "\x1b[<a", "\x1b[1;5C", "\x1b[200~", "\x1b[<1;2;3;4M",
          "\x1b[<99999999999999999999999999M", "\x1b[<0;1;1X",
          // Numbers past an int: wrapped, the first would be a left click at the top left.
          "\x1b[<4294967296;1;1M", "\x1b[<0;4294967297;1M", "\x1b[<0;1;2147483648M",
          "\x1b[<-1;1;1M", "\x1b[<0;+1;1M"}) {
        // The sequences cover a zero coordinate, too few or too many fields, and a letter where a
        // number goes. They also cover Ctrl+Right (modifier 5), a bracketed-paste start, numbers
        // that overflow or carry a sign, and an unknown final byte.
        KeyDecoder decoder;
        EXPECT_TRUE(Decode(decoder, sequence).empty()) << sequence + 1;
        decoder.Timeout();  // an unfinished sequence ends quietly
        // Typing must still work after each sequence, so none of them may leave the decoder stuck
        // inside a sequence.
        const auto next = decoder.Feed(Ch('x'));
        ASSERT_TRUE(next.has_value()) << sequence + 1;
        EXPECT_EQ(next->action, Action::Char);
    }
    // Unfinished at the timeout: no cancel command comes of it.
    KeyDecoder decoder;
    // The report stops after its column number, so the Esc that began it stays pending.
    Decode(decoder, "\x1b[<0;1");
    EXPECT_TRUE(decoder.escapePending());
    EXPECT_FALSE(decoder.Timeout().has_value());
}

TEST(KeyDecoderTest, LoneEscapeCancelsOnTimeoutOnly) {
    KeyDecoder decoder;
    // With nothing pending, a timeout gives nothing.
    EXPECT_FALSE(decoder.Timeout().has_value());
    EXPECT_FALSE(decoder.Feed(Ch(0x1B)).has_value());
    EXPECT_TRUE(decoder.escapePending());
    const auto event = decoder.Timeout();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->action, Action::Cancel);
    EXPECT_FALSE(decoder.escapePending());
    // Esc followed by punctuation means nothing and leaves no Esc pending.
    decoder.Feed(Ch(0x1B));
    // A '.' is neither a letter nor a known follower of Esc, so both it and the Esc are dropped.
    EXPECT_FALSE(decoder.Feed(Ch('.')).has_value());
    EXPECT_FALSE(decoder.escapePending());
}

}  // namespace
}  // namespace frontend
