/*
 * ReplaceContents claims a fresh draft name with O_EXCL, writes the bytes there and renames the
 * draft over the target. CommitDraft instead moves a draft the caller has already filled, using
 * renameat2. Both first ask CheckReplaceable, then let RemoveStaleDrafts sweep the folder. That
 * sweep reads the owner's process id from each draft name through DraftOwner and decides removal
 * from ProcessRuns and the file's age.
 */
#include "winapi/impl/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "machine/win32_error.h"

namespace winapi {

namespace {

// A save takes seconds; a draft this old belongs to no save that still runs, even when its
// process id has been given to another process since.
constexpr time_t kStaleDraftSeconds = 60 * 60;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An errno of 0 names no cause, so such a failure is reported as ERROR_WRITE_FAULT.
DWORD ErrorOf(int err) {
    return err == 0 ? static_cast<DWORD>(ERROR_WRITE_FAULT) : machine::Win32ErrorFromErrno(err);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The replaced file's owner (where this process may give it) and then its mode: chown may
// clear the set-id bits, so the mode comes last.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
    // EPERM means this process may not give the file away; the draft then keeps its own owner, and
    // only the mode is copied.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        return false;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // some file systems cannot sync a folder; the rename stands all the same
        ::close(fd);
    }
}

// Takes the digits at `at` (at least one); false when there are none.
bool SkipDigits(const std::string& text, size_t& at) {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    return at > start;
}

// Whether `rest` (what follows "<file>.") is "<n>-<m>.tmp" at `at`.
bool IsProfileDraft(const std::string& rest, size_t at) {
    // The ++at steps over the hyphen before the second run of digits, and ".tmp" must end the
    // text. So "12-3.tmp" passes, while "12-.tmp" and "12-3.tmpx" fail.
    return SkipDigits(rest, at) && rest.compare(at, 1, "-") == 0 && SkipDigits(rest, ++at) &&
           rest.compare(at, std::string::npos, ".tmp") == 0;
}

// "<pid>-<n>.tmp", "<pid>.saving", or a profile draft of the latter: the owner's process id.
bool DraftOwner(const std::string& rest, long& pid) {
    size_t at = 0;
    // At most nine digits are accepted, so strtol on the run cannot overflow a long.
    if (!SkipDigits(rest, at) || at > 9) {
        return false;
    }
    pid = std::strtol(rest.substr(0, at).c_str(), nullptr, 10);
    static const std::string kSaving = ".saving";
    if (rest.compare(at, kSaving.size(), kSaving) != 0) {
        return IsProfileDraft(rest, 0);
    }
    at += kSaving.size();
    // After "<pid>.saving" comes either nothing or a dot and a profile draft. Both "42.saving" and
    // "42.saving.0-1.tmp" give pid 42.
    return at == rest.size() || (rest[at] == '.' && IsProfileDraft(rest, at + 1));
}

// Signal 0 only probes. EPERM means the process exists but belongs to another user, so it counts
// as running.
bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

DWORD FinalTarget(const std::string& path, std::string& target) {
    struct stat st;
    // A missing path, or one that is not a link, is its own target, so a file not yet created can
    // still be written.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return ERROR_SUCCESS;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return errno == ELOOP ? static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME)
                              : static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
    }
    target = resolved;
    std::free(resolved);
    return ERROR_SUCCESS;
}

DWORD CheckReplaceable(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        return errno == ENOENT ? static_cast<DWORD>(ERROR_SUCCESS) : ErrorOf(errno);
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    // The file is opened without O_TRUNC and closed at once, so its content is untouched; only the
    // permission check that open makes counts.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return ERROR_ACCESS_DENIED;
    }
    ::close(fd);
    return ERROR_SUCCESS;
}

void RemoveStaleDrafts(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = NameOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        long pid = 0;
        if (name.compare(0, prefix.size(), prefix) != 0 ||
            !DraftOwner(name.substr(prefix.size()), pid) || pid == ::getpid()) {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat keeps a link or a folder whose name happens to match the pattern from being
        // removed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        // A draft is removed when its process is gone, or once it is an hour old even if its id
        // now belongs to another running process.
        if (!ProcessRuns(pid) || now - st.st_mtime > kStaleDraftSeconds) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

DWORD ReplaceContents(const std::string& target, const std::string& bytes) {
    const DWORD replaceable = CheckReplaceable(target);
    if (replaceable != ERROR_SUCCESS) {
        return replaceable;
    }
    RemoveStaleDrafts(target);
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;

    std::string draft;
    int fd = -1;
    // O_EXCL makes each attempt claim a name nobody holds. EEXIST moves on to the next number, any
    // other error ends the save, and after 100 taken names the save gives ERROR_ACCESS_DENIED.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        draft = target + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return ErrorOf(errno);
        }
    }
    if (fd < 0) {
        return ERROR_ACCESS_DENIED;
    }
    // Owner and mode are set before any bytes are written, so the target never shows the draft's
    // default permissions after the rename.
    bool ok = (!existed || TakeOwnerAndMode(fd, old)) && WriteAll(fd, bytes);
    int err = ok ? 0 : errno;
    // close can still report an error about data already written, so it also counts as a failure,
    // without replacing an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(draft.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(draft.c_str());
        return ErrorOf(err);
    }
    return ERROR_SUCCESS;
}

DWORD CommitDraft(const std::string& draft, const std::string& target, bool mustExist,
                  bool replaceExisting) {
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (mustExist && !existed) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (existed) {
        const DWORD replaceable = CheckReplaceable(target);
        if (replaceable != ERROR_SUCCESS) {
            return replaceable;
        }
    }
    RemoveStaleDrafts(target);
    const int fd = ::open(draft.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return ErrorOf(errno);
    }
    // On MoveFileExA's road the moved file keeps its own owner and mode. fsync flushes the draft's
    // data before the rename makes it visible under the target's name.
    bool ok = (!existed || !mustExist || TakeOwnerAndMode(fd, old)) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    ::close(fd);
    if (ok) {
        // Without replaceExisting on MoveFileExA's road, an existing target is refused right here:
        // RENAME_NOREPLACE fails with EEXIST, which is reported as ERROR_ALREADY_EXISTS.
        const unsigned flags = replaceExisting || mustExist ? 0 : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, target.c_str(), flags) != 0) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        return err == EEXIST ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : ErrorOf(err);
    }
    SyncFolder(target);
    return ERROR_SUCCESS;
}

}  // namespace winapi
