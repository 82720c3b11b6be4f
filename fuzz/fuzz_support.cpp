/*
 * Gives each fuzz run a private temporary folder, made by mkdtemp and removed recursively on
 * destruction, and installs an empty simulated machine only once per process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "machine/sim/sim_machine.h"

namespace fuzz {

TempFolder::TempFolder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the array then holds the created path.
    char pattern[] = "/tmp/cdrw-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("cdrw fuzz: mkdtemp");
        std::abort();
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

void InstallEmptyMachine() {
    // The static's initializer runs only on the first call; later calls reuse that machine.
    static const bool installed = [] {
        std::string error;
        auto sim = machine::sim::SimMachine::FromText("[machine]\nplatform = 2\n", error);
        if (!sim) {
            std::fprintf(stderr, "cdrw fuzz: %s\n", error.c_str());
            std::abort();
        }
        machine::Install(std::move(sim));
        return true;
    }();
    (void)installed;
}

}  // namespace fuzz
