// Reading a machine description must take time in proportion to its size: a description
// with 20,000 [dos-device] sections (and as many drives named by them) against one with
// 2,000, both measured in this run. A linear reader takes about ten times as long for ten
// times the text; a duplicate check that looks at every earlier name takes about a hundred.
// Exit status 1 when the ratio is beyond what linear reading explains.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/sim/description.h"

namespace {

// `sections` MS-DOS names, and one drive with an address, a name and a letter-free entry
// for every tenth of them, so names, drives and addresses are all checked for duplicates.
std::string DescriptionWith(int sections) {
    std::string text = "[machine]\nplatform = 2\n";
    for (int i = 0; i < sections; ++i) {
        text += "[dos-device Device" + std::to_string(i) + "]\ntarget = \\Device\\Thing" +
                std::to_string(i) + "\n";
        if (i % 10 == 0) {
            const int n = i / 10;
            text += "[drive d" + std::to_string(n) + "]\nnt = port " + std::to_string(n / 256) +
                    " target " + std::to_string(n % 256) + "\nnames = CdRom" + std::to_string(n) +
                    "\n";
        }
    }
    return text;
}

// The best of a few runs, in seconds: the machine is shared, the least disturbed run counts.
double SecondsToRead(const std::string& text) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        machine::sim::Description d;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (!machine::sim::ParseDescription(text, "", d, error)) {
            std::fprintf(stderr, "bench_description_size: %s\n", error.c_str());
            std::exit(2);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    const int kSmall = 2000, kLarge = 20000;
    const std::string small = DescriptionWith(kSmall), large = DescriptionWith(kLarge);
    const double smallSeconds = SecondsToRead(small);
    const double largeSeconds = SecondsToRead(large);
    const double ratio = largeSeconds / smallSeconds;
    std::printf("%d sections: %.4f s\n%d sections: %.4f s\nratio %.1f for %d times the text\n",
                kSmall, smallSeconds, kLarge, largeSeconds, ratio, kLarge / kSmall);
    // Ten times the text; up to twice that leaves room for caches and allocation.
    if (ratio > 20.0) {
        std::printf("reading grows faster than the text\n");
        return 1;
    }
    return 0;
}
