// The program's choice of who answers its Windows services: the simulated machine described
// by the file that CDRWUPDATE_MACHINE names, else the Linux host with its real drives.
#pragma once

#include <memory>

#include "machine/machine.h"

namespace machine {

// The machine for this process. A description that cannot be read ends the program with the
// reason and exit code 2: running on another machine than the one the user described would
// only mislead.
std::unique_ptr<Machine> ChooseMachine();

}  // namespace machine
