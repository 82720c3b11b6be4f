// The text of a private-profile (INI) file as the profile functions read and rewrite it: its
// lines in the program's narrow text, each with the line end it had, and the encoding of the
// file, so that a rewrite gives back every line it does not change byte for byte.
//
// The program's narrow text is UTF-8. A file without a byte-order mark is taken byte for byte
// (UTF-8, or Shift-JIS from a Japanese Windows); a UTF-8 file keeps its mark; a UTF-16 LE file
// with its mark (Notepad's "Unicode") is converted to UTF-8 and back.
#pragma once

#include <string>
#include <vector>

namespace winapi {

struct ProfileText {
    enum class Encoding { kNarrow, kUtf8Bom, kUtf16Le };

    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n" or "\r"; empty only for a last line without one
    };

    // A file's bytes as lines. CR, LF and CR LF all end a line.
    static ProfileText Decode(const std::string& bytes);
    // The file's bytes again, in its own encoding.
    std::string Encode() const;
    // Whether narrow text written into this file reads back the same.
    bool CanHold(const std::string& narrow) const;
    // The line end of lines that a write adds: the file's first one, CR LF when it has none
    // (Windows writes CR LF).
    std::string NewLineEnd() const;

    Encoding encoding = Encoding::kNarrow;
    std::vector<Line> lines;
    std::string oddByte;  // a UTF-16 file of odd length ends with it
};

}  // namespace winapi
