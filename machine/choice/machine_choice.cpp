#include "machine/choice/machine_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/linux/linux_host.h"
#include "machine/sim/sim_machine.h"

namespace machine {

std::unique_ptr<Machine> ChooseMachine() {
    const char* path = std::getenv("CDRWUPDATE_MACHINE");
    if (path == nullptr || *path == '\0') return CreateLinuxHost();
    std::string error;
    std::unique_ptr<Machine> m = sim::SimMachine::FromFile(path, error);
    if (!m) {
        std::fprintf(stderr, "cdrwupdate: machine description %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    return m;
}

}  // namespace machine
