/*
 * Grants a name to one holder at a time. A process-wide set of keys, guarded by a mutex, refuses a
 * second claim within this process. An exclusive, non-blocking flock on the named file refuses
 * claims from other processes. The returned token's destructor closes the file, which releases the
 * flock, and then removes the key under the same mutex.
 */
#include "machine/name_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace machine {
namespace {

// g_lock guards g_held, which holds the keys of every claim whose token is still alive.
std::mutex g_lock;
std::set<std::string> g_held;

class HeldName {
  public:
    HeldName(std::string name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    ~HeldName() {
        if (m_fd >= 0) ::close(m_fd);  // drops the advisory lock
        std::lock_guard<std::mutex> guard(g_lock);
        g_held.erase(m_name);
    }
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;

  private:
    std::string m_name;
    int m_fd;
};

// Mixes each byte in with an xor and then a multiply, so the same text gives the same 64-bit value
// in every process.
uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::shared_ptr<void> ClaimName(const std::string& name, const std::string& lockFile) {
    // The key joins file and name with a newline, so one name claimed under two different lock
    // files counts as two separate claims.
    const std::string key = lockFile + '\n' + name;
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_held.count(key) != 0) return nullptr;
    int fd = -1;
    if (!lockFile.empty()) {
        fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A lock that cannot be taken for want of a file does not stop this process.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
    }
    g_held.insert(key);
    // The shared_ptr<void> keeps HeldName's deleter, so dropping the last copy of the token runs
    // ~HeldName.
    return std::make_shared<HeldName>(key, fd);
}

std::string LockFileFor(const std::string& scope, const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    char file[64];
    // The name carries the user id and 16 hex digits of the hash, so two users get different
    // files; the longest name is 12+10+1+16+5 characters, which fits in 64.
    std::snprintf(file, sizeof file, "/cdrwupdate-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(Fnv1a(scope + '\n' + name)));
    return folder + file;
}

}  // namespace machine
