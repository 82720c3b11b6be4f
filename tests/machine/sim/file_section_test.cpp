// [file PATH] sections: faults of ordinary files, named by full path, and the mistakes a
// person may make writing them.
#include <gtest/gtest.h>

#include "machine/sim/description.h"
#include "machine/sim/sim_machine.h"

namespace {

using machine::sim::Description;
using machine::sim::ParseDescription;

// A relative path is joined to the folder given as the second argument. The second header shows
// that the keyword is matched without regard to case and that blanks inside the path are kept. The
// trailing '#' comment and the blanks before it are dropped, and "." and ".." are folded away, so
// "/data/./old/../an image.bin" becomes "/data/an image.bin".
TEST(FileSection, PathsAreTakenFromTheDescriptionsFolderAndNormalised) {
    Description d;
    std::string error;
    ASSERT_TRUE(
        ParseDescription("[file images/fw.bin]\n"
                         "fault = open\n"
                         "fault = read-at 0x8000\n"
                         "[FILE /data/./old/../an image.bin]   # blanks belong to the path\n"
                         "fault = status\n"
                         "fault = seek\n",
                         "/tmp/desc", d, error))
        << error;
    ASSERT_EQ(d.files.size(), 2u);
    EXPECT_EQ(d.files[0].path, "/tmp/desc/images/fw.bin");
    EXPECT_TRUE(d.files[0].faults.open);
    EXPECT_FALSE(d.files[0].faults.seek);
    // readFailsFrom holds the offset written after read-at, here 0x8000 kept as a number. A
    // section with no read-at leaves it empty, as the second file shows.
    EXPECT_EQ(d.files[0].faults.readFailsFrom, 0x8000u);
    EXPECT_EQ(d.files[1].path, "/data/an image.bin");
    EXPECT_EQ(d.files[1].line, 4);
    EXPECT_TRUE(d.files[1].faults.status);
    EXPECT_TRUE(d.files[1].faults.seek);
    EXPECT_FALSE(d.files[1].faults.readFailsFrom.has_value());
}

// Faults come both from the description and from calls made while the machine runs. Lookups and
// the Fail... calls go by the normalised full path.
TEST(FileSection, TheMachineAnswersByFullPathAndTakesMoreFaultsWhileItRuns) {
    std::string error;
    auto sim = machine::sim::SimMachine::FromText("[file fw.bin]\nfault = read-at 16\n", error,
                                                  "/tmp/desc");
    ASSERT_NE(sim, nullptr) << error;
    EXPECT_EQ(sim->FileFaultsFor("/tmp/desc/fw.bin").readFailsFrom, 16u);
    EXPECT_FALSE(sim->FileFaultsFor("/tmp/desc/other.bin").readFailsFrom.has_value());

    // "sub/../fw.bin" folds to the described fw.bin, so the seek fault lands on that entry.
    sim->FailFileSeek("/tmp/desc/sub/../fw.bin");
    sim->FailFileOpen("/tmp/desc/other.bin");
    const machine::FileFaults both = sim->FileFaultsFor("/tmp/desc/fw.bin");
    EXPECT_TRUE(both.seek);
    // The added seek fault joins the described read-at fault rather than replacing it, and the
    // open fault given to other.bin does not reach fw.bin.
    EXPECT_EQ(both.readFailsFrom, 16u);  // the described fault stays
    EXPECT_FALSE(both.open);
    EXPECT_TRUE(sim->FileFaultsFor("/tmp/desc/other.bin").open);
}

// Each case is parsed on its own, and the message names the line where the mistake stands. The
// last case shows that "./a.bin" and "a.bin" are one file once normalised, while the error quotes
// the path as written.
TEST(FileSection, MistakesNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[file]\n", "line 1: [file] needs a path"},
        {"[file a.bin]\nfault = crash\n",
         "line 2: fault: open, status, seek or read-at OFFSET, not 'crash'"},
        {"[file a.bin]\nfault =\n", "line 2: fault: open, status, seek or read-at OFFSET"},
        {"[file a.bin]\nfault = read-at\n", "line 2: fault: read-at needs an offset, a number"},
        {"[file a.bin]\nfault = read-at 0xZZ\n", "line 2: fault: read-at needs an offset"},
        {"[file a.bin]\nfault = read-at -1\n", "line 2: fault: read-at needs an offset"},
        {"[file a.bin]\nfault = seek 3\n", "line 2: fault: seek takes nothing more"},
        {"[file a.bin]\nsize = 3\n", "line 2: unknown key 'size' in [file]"},
        {"[file a.bin]\n[file ./a.bin]\n", "line 2: file './a.bin' is described twice"},
    };
    for (const Case& c : cases) {
        Description d;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, "/tmp/desc", d, error)) << c.text;
        // Only containment is checked, so one expected prefix such as "read-at needs an offset"
        // covers both "0xZZ" and "-1".
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    }
}

}  // namespace
