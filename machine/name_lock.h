// Names that one holder at a time may hold: named mutexes and the exclusive lock of a drive.
#pragma once

#include <memory>
#include <string>

namespace machine {

// Holds `name` for as long as the returned token lives; null when another holder has it. A
// name is held once per process; with a `lockFile`, also once among the processes that name
// the same file (an advisory lock on it, which the system drops with the process).
std::shared_ptr<void> ClaimName(const std::string& name, const std::string& lockFile = "");

// A lock file in the system's temporary folder for `scope` and `name`: the same two strings
// give the same file in every process.
std::string LockFileFor(const std::string& scope, const std::string& name);

}  // namespace machine
