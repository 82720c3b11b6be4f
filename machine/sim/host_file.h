// Whole files of the host (descriptions, kept flash) read without exceptions: a folder or a
// failing disk is an answer to report, not a reason to stop the process.
#pragma once

#include <string>

namespace machine::sim {

// The file's bytes; false with errno's value in `error` when it cannot be opened or read
// (EISDIR for a folder).
bool ReadHostFile(const std::string& path, std::string& content, int& error);

}  // namespace machine::sim
