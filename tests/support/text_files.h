// Whole-file helpers for the tests of files (profile functions, parameter file, image
// catalogue), on top of the shared temporary folders and simulated machines.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/sim_fixture.h"

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A UTF-16 LE file with its byte-order mark, as Notepad saves "Unicode", holding `utf8` (a
// text of the Basic Multilingual Plane).
inline std::string Utf16LeFile(const std::string& utf8) {
    std::string bytes = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char first = static_cast<unsigned char>(utf8[i]);
        const size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : 3;
        unsigned cp = length == 1 ? first : length == 2 ? first & 0x1Fu : first & 0x0Fu;
        for (size_t k = 1; k < length; ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        bytes += static_cast<char>(cp & 0xFF);
        bytes += static_cast<char>(cp >> 8);
        i += length;
    }
    return bytes;
}

// The description of a simulated machine, without drives, whose program file is `path`.
inline std::string ProgramAt(const std::string& path) {
    return "[machine]\nprogram = " + path + "\n";
}

// How many entries the folder holds (a save must leave no draft behind).
inline size_t FilesIn(const std::string& dir) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}
