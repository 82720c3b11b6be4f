// Profile files as the reading functions see them: parsed once and kept, as Windows keeps
// them, until the file on disk changes (its size, modification time to the nanosecond or
// inode) or this process writes it. Loading a parameter file asks for every section's keys
// and values one call at a time; without the cache each call would read and parse the whole
// file again. Safe from any thread: a cached file is never changed, only replaced.
#pragma once

#include <memory>

#include "winapi/impl/profile_index.h"

namespace winapi {

enum class ProfileRead { kLoaded, kMissing, kFailed };

// The profile at `path` (through symbolic links); an empty one when it is missing or
// cannot be read.
ProfileRead ReadProfile(const char* path, std::shared_ptr<const ProfileIndex>& profile);
// Drops what is kept of `path`: this process has just written it.
void ForgetProfile(const char* path);

}  // namespace winapi
