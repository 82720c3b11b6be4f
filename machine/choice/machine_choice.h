// The program's choice of who answers its Windows services: the simulated machine described
// by the file that CDRWUPDATE_MACHINE names, else the Linux host with its real drives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "machine/machine.h"

namespace machine {

// The machine for this process. A description that cannot be read ends the program with the
// reason and exit code 2: running on another machine than the one the user described would
// only mislead. The Linux host's diagnostic lines (a drive without the rights it needs, a
// failed power-off) go to `diagnostics`, standard error when none is given.
std::unique_ptr<Machine> ChooseMachine(
    std::function<void(const std::string&)> diagnostics = nullptr);

}  // namespace machine
