/*
 * Converts profile file bytes to lines of narrow text and back. Decode detects a UTF-16 LE or
 * UTF-8 byte-order mark, turns UTF-16 into UTF-8, and splits the text at CR, LF or CR LF while
 * keeping each line's own end. Encode joins the lines with those ends and reapplies the mark and
 * encoding. The UTF-16 path needs the text to be UTF-8, which CanHold lets a writer check before
 * changing lines; NewLineEnd gives the end for lines a writer adds.
 */
#include "winapi/impl/profile_text.h"

#include <cstdint>

#include "text/profile_names.h"

namespace winapi {

namespace {

using profile_names::IsUtf8;
using profile_names::NextCodePoint;

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16LeMark[] = "\xFF\xFE";

void AppendUtf8(std::string& text, uint32_t cp) {
    if (cp < 0x80) {
        text += static_cast<char>(cp);
        return;
    }
    // The byte count follows from the range: 0xE9 has one trailing byte, giving lead 0xC0|0x03 =
    // 0xC3 and trail 0x80|0x29 = 0xA9.
    const int trailing = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    static const unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
    text += static_cast<char>(kLeads[trailing] | cp >> (6 * trailing));
    for (int i = trailing - 1; i >= 0; --i) {
        text += static_cast<char>(0x80 | (cp >> (6 * i) & 0x3F));
    }
}

// UTF-16 LE code units [begin, end) as UTF-8; an unpaired surrogate keeps its own three bytes.
std::string FromUtf16(const std::string& bytes, size_t begin, size_t end) {
    const auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::string text;
    // The condition i + 1 < end stops before a lone last byte, which Decode keeps apart as
    // oddByte.
    for (size_t i = begin; i + 1 < end; i += 2) {
        uint32_t cp = unit(i);
        // A high surrogate is joined only when a full low unit follows: 0xD83D then 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unmatched surrogate falls through and is
        // written as it stands.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < end) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(text, cp);
    }
    return text;
}

void AppendUnit(std::string& bytes, uint32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

// Callers have checked that `text` is UTF-8 (CanHold).
void AppendUtf16(std::string& bytes, const std::string& text) {
    uint32_t cp;
    for (size_t at = 0, length; at < text.size(); at += length) {
        length = NextCodePoint(text, at, cp);
        // A length of zero from NextCodePoint ends the conversion and keeps what was appended so
        // far.
        if (length == 0) {
            return;
        }
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(bytes, 0xD800 + (cp >> 10));
            cp = 0xDC00 + (cp & 0x3FF);
        }
        AppendUnit(bytes, cp);
    }
}

}  // namespace

ProfileText ProfileText::Decode(const std::string& bytes) {
    ProfileText file;
    std::string text;
    if (bytes.compare(0, 2, kUtf16LeMark) == 0) {
        file.encoding = Encoding::kUtf16Le;
        // The byte after the last full code unit, if there is one, goes to oddByte so that Encode
        // can give it back.
        const size_t even = bytes.size() - bytes.size() % 2;
        text = FromUtf16(bytes, 2, even);
        file.oddByte = bytes.substr(even);
    } else if (bytes.compare(0, 3, kUtf8Mark) == 0) {
        file.encoding = Encoding::kUtf8Bom;
        text = bytes.substr(3);
    } else {
        text = bytes;
    }
    // A CR or LF byte is never part of a Shift-JIS character, so bytes can be split here.
    for (size_t start = 0; start < text.size();) {
        const size_t stop = text.find_first_of("\r\n", start);
        // Only the final piece can lack an end. Text ending in a line end yields no empty last
        // line, and empty text yields no lines at all.
        if (stop == std::string::npos) {
            file.lines.push_back({text.substr(start), std::string()});
            break;
        }
        // CR LF counts as one end, and a lone CR or LF as one. So "a" CR LF "b" CR "c" gives lines
        // a, b and c with ends CR LF, CR and none.
        const size_t endLength = text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
        file.lines.push_back({text.substr(start, stop - start), text.substr(stop, endLength)});
        start = stop + endLength;
    }
    return file;
}

std::string ProfileText::Encode() const {
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += line.end;
    }
    switch (encoding) {
        case Encoding::kUtf8Bom:
            return kUtf8Mark + text;
        case Encoding::kUtf16Le: {
            std::string bytes = kUtf16LeMark;
            AppendUtf16(bytes, text);
            // Appended raw after the converted text, which restores the last byte of an odd-length
            // file.
            return bytes + oddByte;
        }
        case Encoding::kNarrow:
            break;
    }
    return text;
}

bool ProfileText::CanHold(const std::string& narrow) const {
    // Narrow and UTF-8-marked files store the bytes unchanged, so only a UTF-16 file needs the
    // text to be valid UTF-8.
    return encoding != Encoding::kUtf16Le || IsUtf8(narrow);
}

std::string ProfileText::NewLineEnd() const {
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    return "\r\n";
}

}  // namespace winapi
