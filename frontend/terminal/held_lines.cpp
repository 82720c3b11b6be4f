/*
 * Add and Release take the same lock, so a line arriving during Release lands either in the
 * buffered batch or after it, never between the two.
 */
#include "frontend/terminal/held_lines.h"

namespace frontend {

void HeldLines::Add(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_out == nullptr) {
        m_lines.push_back(line);
        return;
    }
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
}

void HeldLines::Release(std::FILE* out) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_out = out;
    for (const std::string& line : m_lines) std::fprintf(m_out, "%s\n", line.c_str());
    m_lines.clear();
    std::fflush(m_out);
}

}  // namespace frontend
