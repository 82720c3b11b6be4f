// Lines for standard error wait while the terminal is in use and come out, in order, after.
#include "frontend/terminal/held_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace frontend {
namespace {

std::string Written(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

TEST(HeldLines, NothingIsWrittenBeforeTheReleaseThenEverythingInOrder) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    HeldLines lines;
    lines.Add("cdrwupdate: cannot use drive /dev/sr0 (SCSI 1:0:0:0): first");
    std::thread worker([&] { lines.Add("from the update worker"); });
    worker.join();
    EXPECT_EQ(Written(out), "");
    lines.Release(out);
    EXPECT_EQ(Written(out),
              "cdrwupdate: cannot use drive /dev/sr0 (SCSI 1:0:0:0): first\n"
              "from the update worker\n");
    // Once the terminal is back, a line goes out as it comes.
    std::fseek(out, 0, SEEK_END);
    lines.Add("after");
    EXPECT_EQ(Written(out),
              "cdrwupdate: cannot use drive /dev/sr0 (SCSI 1:0:0:0): first\n"
              "from the update worker\nafter\n");
    std::fclose(out);
}

}  // namespace
}  // namespace frontend
