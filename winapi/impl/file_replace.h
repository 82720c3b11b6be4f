// Replacing a file as a whole, for the profile functions and for ReplaceFileA/MoveFileExA:
// the new content goes into a draft beside the file, which is renamed over it, so a failure
// or a crash never leaves a half-written file. Drafts are named
// "<file>.<process id>-<n>.tmp" (and the parameter editor's "<file>.<process id>.saving");
// one that a process left behind when it was killed is removed by the next replacement of
// the same file, once that process is gone or the draft is older than any save could take.
#pragma once

#include <string>

#include "winapi/windef.h"

namespace winapi {

// The file that `path` finally names through any symbolic links (the path itself when it is
// no link, whether or not the file exists). A link that leads nowhere gives
// ERROR_FILE_NOT_FOUND, a loop of links ERROR_CANT_RESOLVE_FILENAME.
DWORD FinalTarget(const std::string& path, std::string& target);
// Whether an existing file may be replaced, as Windows would refuse it: ERROR_ACCESS_DENIED
// when it is read-only (no write permission for anyone, even for an administrator) or this
// process may not open it for writing. A missing file may be created.
DWORD CheckReplaceable(const std::string& target);
// Writes `bytes` as the new content of `target` (a FinalTarget): draft, the old file's mode
// and owner (where the process may set it), rename. Leaves no draft on any failure.
DWORD ReplaceContents(const std::string& target, const std::string& bytes);
// Puts the closed file `draft` in the place of `target`, flushed, and syncs the folder so the
// new name survives a power loss. `mustExist`: ReplaceFileA's road: `target` is a FinalTarget
// that must be there, and the draft takes its mode and owner. Otherwise (MoveFileExA) the
// target must not exist unless `replaceExisting`. An existing target must be replaceable.
DWORD CommitDraft(const std::string& draft, const std::string& target, bool mustExist,
                  bool replaceExisting);
// Removes drafts of `target` that a gone process left behind.
void RemoveStaleDrafts(const std::string& target);

}  // namespace winapi
