// Loading a parameter file of 20,000 sections, as a ratio against reading and parsing the same
// bytes once (both measured here, in this run). Every key read used to read and parse the
// whole file again; now the file is parsed once while it stays as it is, so the load costs a
// small multiple of one parse. Goal: the load takes under a second.
// Exit status 1 when the load misses the goal or costs more than kMaxRatio parses.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/sim/sim_machine.h"
#include "params/param_file.h"
#include "winapi/impl/profile_index.h"

namespace {

constexpr int kSections = 20000;
constexpr double kMaxRatio = 50.0;
constexpr double kGoalSeconds = 1.0;

std::string FileText() {
    std::string text;
    for (int i = 0; i < kSections; ++i) {
        const std::string n = std::to_string(i);
        text += "[NXB-" + n + "]\r\nMODELNAME=CD-R/RW KP" + n +
                "\r\nATAPI=TRUE\r\nTC_ENABLE=TRUE\r\nTC_OFFSET=4\r\n";
    }
    return text;
}

template <class F>
double Seconds(F work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::string error;
    machine::Install(machine::sim::SimMachine::FromText("", error));
    char folder[] = "/tmp/cdrw-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string path = std::string(folder) + "/params.ini";
    std::ofstream(path, std::ios::binary) << FileText();

    size_t parsedLines = 0;
    const double parse = Seconds([&] {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        parsedLines = winapi::ProfileIndex(winapi::ProfileText::Decode(bytes)).headers().size();
    });
    CDriveParamList list;
    const double load = Seconds([&] { CParamFile(path).Load(list); });
    std::remove(path.c_str());
    rmdir(folder);

    const double ratio = load / parse;
    std::printf("read+parse of %d sections: %.3f s (%zu sections)\n", kSections, parse,
                parsedLines);
    std::printf("load of %d sections: %.3f s (%zu entries), %.1f parses (at most %.0f)\n",
                kSections, load, list.size(), ratio, kMaxRatio);
    const bool ok =
        list.size() == static_cast<size_t>(kSections) && load < kGoalSeconds && ratio <= kMaxRatio;
    std::printf("%s\n", ok ? "ok" : "too slow, or entries missing");
    return ok ? 0 : 1;
}
