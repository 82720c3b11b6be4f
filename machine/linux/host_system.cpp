/*
 * Makes the real system calls behind HostSystem. Most wrappers report failure as -errno, Run
 * reports it as -1, and open, SG_IO and waitpid are retried on EINTR so that a caller sees only
 * failures that last.
 */
#include "machine/linux/host_system.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Handed to every spawned command, so it runs with the program's environment.
extern char** environ;

namespace machine::linux_host {

int HostSystem::Open(const std::string& path, int flags) {
    int fd;
    do {
        // O_CLOEXEC keeps every descriptor opened here out of the commands that Run starts.
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

void HostSystem::Close(int fd) { ::close(fd); }

int HostSystem::Access(const std::string& path, int mode) {
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : -errno;
}

int HostSystem::Lock(int fd, int operation) {
    return ::flock(fd, operation) == 0 ? 0 : -errno;
}

// Opening and closing the log around each line sets the ident and PID for that line alone.
void HostSystem::Log(int priority, const std::string& line) {
    ::openlog("cdrwupdate", LOG_PID, LOG_USER);
    ::syslog(priority, "%s", line.c_str());
    ::closelog();
}

int HostSystem::SgIo(int fd, sg_io_hdr_t& header) {
    int rc;
    do {
        rc = ::ioctl(fd, SG_IO, &header);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? -errno : 0;
}

int HostSystem::Run(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The command must not read the program's terminal, nor draw on it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard input and output are redirected; standard error stays the program's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // posix_spawnp searches PATH for args[0], as Findable does.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HostSystem::Findable(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    // Used only when PATH is unset.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry through: "/bin:" gives "/bin", then start reaches 5, the
    // size, and the empty entry is read as ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace machine::linux_host
