/*
 * Reads profile files through a process-wide cache keyed by the path as given. ReadProfile first
 * stats the path. When a regular file's device, inode, size and nanosecond modification time match
 * a kept entry, it hands back the kept index without reading. Otherwise it reads the whole file,
 * decodes and indexes it, and keeps it under the stamp taken from the open descriptor. All access
 * to the map happens under one mutex, and kept indexes are const and shared, so a caller may go on
 * using one after it is replaced or forgotten.
 */
#include "winapi/impl/profile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace winapi {

namespace {

// Two stamps are equal only when all five fields match; any change in one of them makes the next
// ReadProfile read the file again.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long seconds = 0;
    long nanoseconds = 0;

    explicit Stamp(const struct stat& st)
        : device(st.st_dev),
          inode(st.st_ino),
          size(st.st_size),
          seconds(static_cast<long>(st.st_mtim.tv_sec)),
          nanoseconds(st.st_mtim.tv_nsec) {}
    bool operator==(const Stamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
};

struct Entry {
    Stamp stamp;
    std::shared_ptr<const ProfileIndex> profile;
};

// A few files at most: the program reads its parameter file and, while saving, a draft.
constexpr size_t kKeptFiles = 8;

std::mutex g_lock;
std::map<std::string, Entry> g_kept;

// One shared empty index is built on first use and given for every missing or unreadable file, so
// ReadProfile never hands back a null pointer.
std::shared_ptr<const ProfileIndex> Empty() {
    static const std::shared_ptr<const ProfileIndex> empty =
        std::make_shared<const ProfileIndex>(ProfileText());
    return empty;
}

// Appends until read reports end of file and retries calls interrupted by a signal. Any other
// error returns false, leaving the bytes read so far in place.
bool ReadAll(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

std::shared_ptr<const ProfileIndex> Kept(const std::string& path, const Stamp& stamp) {
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_kept.find(path);
    return found != g_kept.end() && found->second.stamp == stamp ? found->second.profile : nullptr;
}

void Keep(const std::string& path, const Stamp& stamp,
          const std::shared_ptr<const ProfileIndex>& profile) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Once eight paths are kept, a new path empties the whole map rather than evicting one.
    // Storing again under a path already kept never clears anything.
    if (g_kept.size() >= kKeptFiles && g_kept.count(path) == 0) {
        g_kept.clear();
    }
    g_kept.insert_or_assign(path, Entry{stamp, profile});
}

}  // namespace

ProfileRead ReadProfile(const char* path, std::shared_ptr<const ProfileIndex>& profile) {
    // Set first so that every return below, the failing ones included, leaves a usable profile.
    profile = Empty();
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
        if (auto kept = Kept(path, Stamp(st))) {
            profile = std::move(kept);
            return ProfileRead::kLoaded;
        }
    }
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO. Such a file is then
    // refused by the S_ISREG check below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a nonexistent path is kMissing; any other open error, such as lack of permission,
        // is kFailed.
        return errno == ENOENT ? ProfileRead::kMissing : ProfileRead::kFailed;
    }
    std::string bytes;
    // The stamp of the open file goes with the bytes read from it.
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, bytes);
    ::close(fd);
    if (!read) {
        return ProfileRead::kFailed;
    }
    profile = std::make_shared<const ProfileIndex>(ProfileText::Decode(bytes));
    Keep(path, Stamp(st), profile);
    return ProfileRead::kLoaded;
}

void ForgetProfile(const char* path) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_kept.erase(path);
}

}  // namespace winapi
