/*
 * Reads a whole host file in 64 KiB chunks with C stdio, reporting errno, or EIO when a read fails
 * without one, instead of throwing.
 */
#include "machine/sim/host_file.h"

#include <cerrno>
#include <cstdio>

namespace machine::sim {

bool ReadHostFile(const std::string& path, std::string& content, int& error) {
    content.clear();
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = errno;
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    return error == 0;
}

}  // namespace machine::sim
