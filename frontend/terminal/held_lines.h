// Lines for standard error that come while the full-screen terminal is active (a drive the
// user lacks a right for, a failed power-off request): written there, they would be drawn
// over and gone when the terminal is restored. They are kept and written once it is back.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace frontend {

class HeldLines {
  public:
    // From any thread. Kept until Release(); afterwards written at once.
    void Add(const std::string& line);
    // Writes the kept lines, in the order they came, and every later one as it comes.
    void Release(std::FILE* out);

  private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::FILE* m_out = nullptr;
};

}  // namespace frontend
