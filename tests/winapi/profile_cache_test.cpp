// Reads come from a parsed copy of the file, which must never outlive the file it was read
// from: any change of size, modification time (to the nanosecond) or inode reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/text_files.h"
#include "winapi/windows.h"

namespace {

// Reads through the profile API with an empty default, so a missing key comes back as an empty
// string; the 64-byte buffer cuts longer values.
std::string Value(const std::string& file, const char* section, const char* key) {
    char buffer[64] = {};
    GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, file.c_str());
    return buffer;
}

// Sets access and modification time to one value; utimensat takes nanoseconds, which lets a case
// move the time by a single nanosecond.
void SetModified(const std::string& file, time_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Overwrites the file in place: same inode.
void Overwrite(const std::string& file, const std::string& text) {
    const int fd = open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

TEST(ProfileCache, AnyChangeOfTheFileIsReadAgain) {
    struct Change {
        const char* what;
        void (*apply)(const std::string& file, const std::string& spare);
    };
    // Each change leaves two of size, time and inode as they were and changes the third, so the
    // cache must compare all three. The first grows "K=1" to "K=22" at the same 1000000000 s and 5
    // ns; the second keeps the size and sets 6 ns.
    const Change changes[] = {
        {"other size, same time",
         [](const std::string& file, const std::string&) {
             Overwrite(file, "[A]\nK=22\n");
             SetModified(file, 1000000000, 5);
         }},
        {"same size, time differs by a nanosecond",
         [](const std::string& file, const std::string&) {
             Overwrite(file, "[A]\nK=2\n");
             SetModified(file, 1000000000, 6);
         }},
        {"same size and time, another inode",
         [](const std::string& file, const std::string& spare) {
             WriteText(spare, "[A]\nK=2\n");
             SetModified(spare, 1000000000, 5);
             // rename puts a different inode at the path, whose size and time match the first read
             // exactly.
             ASSERT_EQ(rename(spare.c_str(), file.c_str()), 0);
         }},
    };
    for (const Change& change : changes) {
        // A new directory for each change, so every case starts from a new file that is read once
        // just before the change.
        testsupport::TempDir dir;
        const std::string file = dir.File("params.ini");
        WriteText(file, "[A]\nK=1\n");
        SetModified(file, 1000000000, 5);
        ASSERT_EQ(Value(file, "A", "K"), "1");
        change.apply(file, dir.File("spare.ini"));
        EXPECT_NE(Value(file, "A", "K"), "1") << change.what;
    }
}

TEST(ProfileCache, OwnWritesAreReadBack) {
    testsupport::TempDir dir;
    const std::string file = dir.File("params.ini");
    WriteText(file, "[A]\nK=1\n");
    ASSERT_EQ(Value(file, "A", "K"), "1");
    // A write through the API must show at the very next read, whatever the parsed copy held
    // before.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "K", "2", file.c_str()));
    EXPECT_EQ(Value(file, "A", "K"), "2");
    // A null key deletes the whole section, so the key then reads as the empty default.
    ASSERT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Value(file, "A", "K"), "");
}

// Readers on several threads while one writes: each sees a whole file, old or new.
TEST(ProfileCache, ReadersAndAWriterOnThreads) {
    testsupport::TempDir dir;
    const std::string file = dir.File("params.ini");
    WriteText(file, "[A]\nK=0\n");
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const std::string value = Value(file, "A", "K");
                // Every value written is a number from 0 to 50, so an empty value means a reader
                // saw a missing or half-written file.
                EXPECT_FALSE(value.empty());
            }
        });
    }
    for (int i = 1; i <= 50; ++i) {
        EXPECT_TRUE(WritePrivateProfileStringA("A", "K", std::to_string(i).c_str(), file.c_str()));
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    // After all readers have joined, the last write, 50, is what must be read.
    EXPECT_EQ(Value(file, "A", "K"), "50");
}

}  // namespace
