/*
 * Picks the process's machine from the environment: the Linux host, given the diagnostics sink,
 * when CDRWUPDATE_MACHINE is unset or empty, else the simulated machine loaded from the named
 * file.
 */
#include "machine/choice/machine_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/linux/linux_host.h"
#include "machine/sim/sim_machine.h"

namespace machine {

std::unique_ptr<Machine> ChooseMachine(std::function<void(const std::string&)> diagnostics) {
    const char* path = std::getenv("CDRWUPDATE_MACHINE");
    // An empty value counts as unset, so a variable exported blank still runs on the real host.
    if (path == nullptr || *path == '\0') {
        LinuxHostOptions options;
        options.diagnostics = std::move(diagnostics);
        return CreateLinuxHost(std::move(options));
    }
    std::string error;
    std::unique_ptr<Machine> m = sim::SimMachine::FromFile(path, error);
    if (!m) {
        std::fprintf(stderr, "cdrwupdate: machine description %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    return m;
}

}  // namespace machine
