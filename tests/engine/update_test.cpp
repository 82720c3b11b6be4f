// One whole update: write mode, transfer, lock release, write preparation, polling through
// the drive's phases, and one result, with the events the window sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/update_event.h"
#include "engine/update_job.h"
#include "winapi/ntddcdrm.h"
#include "tests/engine/engine_support.h"

namespace {

using enginetest::MakeImage;
using enginetest::UpdateRig;
using Events = std::vector<std::pair<int, int>>;
using Ops = std::vector<std::string>;

// 64 KiB of flash, so that after a good run the flash equals the 64 KiB image; phases of
// one, two, three and one polling cycle.
std::string NtMachine(const std::string& extra = "") {
    // Extra text such as fault lines is appended after the drive section, so it configures that
    // drive. Each phase length divided by the 500 ms poll cycle gives the cycles named above; for
    // example writing-ms 1500 / 500 = 3.
    return "[machine]\nplatform = 2\n[drive cd]\nnt = port 0 target 1 lun 0\nnames = CdRom0\n"
           "type-code = ABC123\nflash-size = 0x10000\nchecking-ms = 500\nerasing-ms = 1000\n"
           "writing-ms = 1500\nverifying-ms = 500\n" +
           extra;
}

// The same drive and phase lengths, reached through ASPI on adapter 0 rather than over the NT
// path, with the drive in its SCSI form.
std::string AspiMachine(const std::string& extra = "") {
    return "[machine]\nplatform = 1\n[aspi]\n[adapter 0]\n[drive cd]\n"
           "aspi = adapter 0 target 1 lun 0\nform = scsi\ntype-code = ABC123\n"
           "flash-size = 0x10000\nchecking-ms = 500\nerasing-ms = 1000\nwriting-ms = 1500\n"
           "verifying-ms = 500\n" +
           extra;
}

// Event 0 opens a run and event 1 closes it with the result. Each transfer event 2 carries the
// share of the 64 KiB image already sent before the next 16 KiB block goes out: 0, 25, 50, 75.
// Then there is one phase event per poll cycle: 3 once, 4 twice, 5 three times and 6 once,
// matching the phase lengths.
const Events kGoodRunEvents = {{0, 0}, {2, 0}, {2, 25}, {2, 50}, {2, 75}, {3, 0}, {4, 0},
                               {4, 0}, {5, 0}, {5, 0},  {5, 0},  {6, 0},  {1, 0}};
// The drive is asked who it is before anything else is sent to it.
const Ops kGoodRunOps = {"12",  "00",  "E4+", "E3",  "E2",  "E2",  "E2",  "E2",  "E0", "E1",
                         "00v", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "E4-"};

TEST(UpdateTest, GoodRunFlashesTheImageOverPassThrough) {
    UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
    const std::vector<uint8_t> image = MakeImage(0x10000);
    const std::string path = rig.Image(image);

    EXPECT_EQ(rig.controller.RunUpdate(0, path.c_str()), 0);

    EXPECT_EQ(rig.events.Events(), kGoodRunEvents);
    // Every event goes to the rig's window under the one message id.
    for (const auto& posted : rig.events.All()) {
        EXPECT_EQ(posted.hwnd, rig.events.window.m_hWnd.load());
        EXPECT_EQ(posted.message, static_cast<UINT>(WM_UPDATE_EVENT));
    }
    EXPECT_EQ(rig.DriveOpcodes(), kGoodRunOps);
    EXPECT_EQ(rig.Drive()->Flash(), image);
    EXPECT_FALSE(rig.Drive()->InWriteMode());
}

TEST(UpdateTest, GoodRunFlashesTheImageOverAspiInTheScsiForm) {
    DriveEntry entry = enginetest::AspiEntry(0, 1, 0, /*atapi=*/0);
    UpdateRig rig(AspiMachine(), 1, entry);
    const std::vector<uint8_t> image = MakeImage(0x10000);
    const std::string path = rig.Image(image);

    EXPECT_EQ(rig.controller.RunUpdate(0, path.c_str()), 0);

    EXPECT_EQ(rig.events.Events(), kGoodRunEvents);
    EXPECT_EQ(rig.DriveOpcodes(), kGoodRunOps);
    // In the SCSI form the first two commands travel in 6-byte CDBs, and entering write mode in a
    // 10-byte one.
    EXPECT_EQ(rig.Drive()->Log().front().cdbLength, 6);
    EXPECT_EQ(rig.Drive()->Log()[1].cdbLength, 6);
    EXPECT_EQ(rig.Drive()->Log()[2].cdbLength, 10);
    EXPECT_EQ(rig.Drive()->Flash(), image);
}

TEST(UpdateTest, DriveWithoutTypeCodeIsNotAskedForIt) {
    // An empty type code in the drive entry makes the run skip the E3 read and the comparison, yet
    // the image is still written whole.
    UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0, 1, ""));
    const std::vector<uint8_t> image = MakeImage(0x10000);
    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(image).c_str()), 0);
    const Ops ops = rig.DriveOpcodes();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "E3"), 0);
    EXPECT_EQ(rig.Drive()->Flash(), image);
}

struct FailureCase {
    const char* name;
    std::string driveFaults;
    std::function<std::string(UpdateRig&)> image;  // the path to update with
    UpdateResult result;
    Ops ops;
};

std::string GoodImage(UpdateRig& rig) { return rig.Image(MakeImage(0x10000)); }

TEST(UpdateTest, EachFailureEndsTheRunWithItsResultAndLeavesWriteMode) {
    // Every failure from the lock release on happens after the whole four-block transfer, so those
    // cases share this prefix.
    const Ops throughTransfer = {"00", "E4+", "E3", "E2", "E2", "E2", "E2"};
    auto then = [&](std::initializer_list<std::string> tail) {
        Ops ops = throughTransfer;
        ops.insert(ops.end(), tail);
        return ops;
    };
    // Each case gives the drive fault or the image path that causes it, the expected result, and
    // the commands after the INQUIRY. Once write mode was entered, the commands end with E4-; when
    // entering write mode itself fails, nothing follows it.
    const FailureCase cases[] = {
        {"entering write mode fails",
         "fault = command E4 sense 5/24/00 nth 1",
         GoodImage,
         2,
         {"00", "E4+"}},
        {"image missing",
         "",
         [](UpdateRig& rig) { return rig.dir.File("missing.bin"); },
         3,
         {"00", "E4+", "E4-"}},
        {"image status unreadable",
         "",
         [](UpdateRig& rig) {
             const std::string path = GoodImage(rig);
             // The file exists but reading its status fails, so the run stops with result 3 before
             // the type code is read, exactly as for a missing file.
             rig.sim->FailFileStatus(path);
             return path;
         },
         3,
         {"00", "E4+", "E4-"}},
        {"type code unreadable from the drive",
         "fault = command E3 sense 4/00/00",
         GoodImage,
         11,
         {"00", "E4+", "E3", "E4-"}},
        {"type codes differ in the sixth byte",
         "",
         [](UpdateRig& rig) { return rig.Image(MakeImage(0x10000, "ABC124")); },
         12,
         {"00", "E4+", "E3", "E4-"}},
        {"image unreadable at its type code",
         "",
         [](UpdateRig& rig) {
             const std::string path = GoodImage(rig);
             // A read failing at byte 4 hits the image's type code read, so the run stops before
             // E3 reaches the drive.
             rig.sim->FailFileReadAt(path, 4);
             return path;
         },
         13,
         {"00", "E4+", "E4-"}},
        {"image unreadable in its second block",
         "",
         [](UpdateRig& rig) {
             const std::string path = GoodImage(rig);
             // Byte 20000 lies in the second 16 KiB block (16384 to 32767), so E3 and one E2 go
             // out before the read fails.
             rig.sim->FailFileReadAt(path, 20000);
             return path;
         },
         13,
         {"00", "E4+", "E3", "E2", "E4-"}},
        {"image ends before its type code",
         "",
         [](UpdateRig& rig) { return rig.Image(MakeImage(13)); },
         13,
         {"00", "E4+", "E4-"}},
        {"third block refused",
         "fault = command E2 sense 4/08/00 nth 3",
         GoodImage,
         4,
         {"00", "E4+", "E3", "E2", "E2", "E2", "E4-"}},
        {"lock release refused", "fault = command E0 sense 5/2C/00", GoodImage, 5,
         then({"E0", "E4-"})},
        {"write preparation refused", "fault = command E1 sense 5/2C/00", GoodImage, 6,
         then({"E0", "E1", "E4-"})},
        {"received data not valid", "fault = phase checking", GoodImage, 7,
         then({"E0", "E1", "00v", "00v", "E4-"})},
        {"erasing fails", "fault = phase erasing", GoodImage, 8,
         then({"E0", "E1", "00v", "00v", "00v", "00v", "E4-"})},
        {"writing fails", "fault = phase writing", GoodImage, 9,
         then({"E0", "E1", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "E4-"})},
        {"written data not valid", "fault = phase verifying", GoodImage, 10,
         then({"E0", "E1", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "E4-"})},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh rig, so neither faults nor flash contents carry over from the
        // case before.
        UpdateRig rig(NtMachine(c.driveFaults), 2, enginetest::CdRomEntry(0));
        const std::vector<uint8_t> flashBefore = rig.Drive()->Flash();
        const std::string path = c.image(rig);

        EXPECT_EQ(rig.controller.RunUpdate(0, path.c_str()), c.result);

        // The INQUIRY is always the first command, so it is prepended to every case's list.
        Ops expected = {"12"};
        expected.insert(expected.end(), c.ops.begin(), c.ops.end());
        EXPECT_EQ(rig.DriveOpcodes(), expected);
        EXPECT_FALSE(rig.Drive()->InWriteMode());
        const auto events = rig.events.Events();
        // A run always opens with event 0 and closes with event 1 carrying the result, and event 1
        // is posted exactly once.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front(), std::make_pair(0, 0));
        EXPECT_EQ(events.back(), std::make_pair(1, c.result));
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == 1; }),
            1);
        // From erasing on, the simulated drive has started changing its flash, so only failures
        // before that must leave the flash as it was.
        if (c.result != 8 && c.result != 9 && c.result != 10) {
            EXPECT_EQ(rig.Drive()->Flash(), flashBefore);
        }
    }
}

TEST(UpdateTest, DrivePositionOutsideTheListSendsNothing) {
    // These are a negative position, the position just past the single listed drive, and one far
    // beyond it.
    for (int position : {-1, 1, 1000}) {
        SCOPED_TRACE(position);
        UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
        // The run ends with result 1 and only its opening and closing events; no command and no
        // device event reaches the drive.
        EXPECT_EQ(rig.controller.RunUpdate(position, rig.Image(MakeImage(0x10000)).c_str()), 1);
        EXPECT_EQ(rig.events.Events(), (Events{{0, 0}, {1, 1}}));
        EXPECT_TRUE(rig.Drive()->Log().empty());
        EXPECT_TRUE(rig.sim->DeviceEvents().empty());
    }
}

TEST(UpdateTest, WithoutWindowTheRunPostsNothing) {
    UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
    // With no notify window the run posts nothing, but it still completes and flashes.
    rig.controller.m_notifyWnd = nullptr;
    const std::vector<uint8_t> image = MakeImage(0x10000);
    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(image).c_str()), 0);
    EXPECT_TRUE(rig.events.All().empty());
    EXPECT_EQ(rig.Drive()->Flash(), image);
}

// The window's thread abandons the run when an event arrives; here the poster itself plays
// the window, so the flag is set at an exact point of the run.
void CancelOn(UpdateRig& rig, std::pair<int, int> event) {
    // The callback runs for every post and captures the rig by reference, so it must not outlive
    // the rig. It cancels only on the given code and value.
    rig.events.OnPost([&rig, event](const enginetest::PostedMessage& m) {
        if (static_cast<int>(m.code) == event.first && static_cast<int>(m.value) == event.second) {
            RequestCancel(rig.cancel);
        }
    });
}

TEST(UpdateCancelTest, CancelDuringTransferSendsNoMoreBlocksAndNeverFlashes) {
    // Each transfer event is posted before its block, and the flag is checked only before the next
    // block. So cancelling on {2, 50} still sends the third block. With 0x4000 + 100 bytes the
    // image is one full block plus a 100-byte remainder, and cancelling on {2, 0} stops before the
    // remainder.
    const struct {
        const char* name;
        size_t imageSize;
        std::pair<int, int> cancelAt;
        int blocksSent;
        Events events;
    } cases[] = {
        {"before the fourth of four blocks",
         0x10000,
         {2, 50},
         3,
         {{0, 0}, {2, 0}, {2, 25}, {2, 50}, {1, 15}}},
        {"before the remainder", 0x4000 + 100, {2, 0}, 1, {{0, 0}, {2, 0}, {1, 15}}},
        // Confirmed while the last block was on its way: the lock release is not sent.
        {"during the last block",
         0x10000,
         {2, 75},
         4,
         {{0, 0}, {2, 0}, {2, 25}, {2, 50}, {2, 75}, {1, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
        const std::vector<uint8_t> flashBefore = rig.Drive()->Flash();
        CancelOn(rig, c.cancelAt);

        // A cancelled run ends with result 15.
        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(c.imageSize)).c_str()), 15);

        Ops expected = {"12", "00", "E4+", "E3"};
        // c.blocksSent copies of E2 go between the type code read and leaving write mode.
        expected.insert(expected.end(), c.blocksSent, "E2");
        expected.push_back("E4-");
        EXPECT_EQ(rig.DriveOpcodes(), expected);
        EXPECT_EQ(rig.events.Events(), c.events);
        EXPECT_FALSE(rig.Drive()->InWriteMode());
        // The drive never began a flash phase.
        EXPECT_EQ(rig.Drive()->CurrentPhase(), machine::sim::Phase::None);
        EXPECT_EQ(rig.Drive()->Flash(), flashBefore);
    }
}

// Between the last block and the write preparation a cancel still stops the run before the
// drive flashes; from the write preparation on, the flash is committed and nothing stops it.
TEST(UpdateCancelTest, CancelBetweenTheLastBlockAndTheFlash) {
    const struct {
        const char* name;
        uint8_t cancelAfter;  // the command after whose answer the user cancels
        UpdateResult result;
        Ops tail;  // after the four blocks
    } cases[] = {
        {"after the last block", 0xE2, 15, {"E4-"}},
        {"after the lock release", 0xE0, 15, {"E0", "E4-"}},
        {"after the write preparation", 0xE1, 0,
         {"E0", "E1", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "00v", "E4-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
        const std::vector<uint8_t> flashBefore = rig.Drive()->Flash();
        const std::vector<uint8_t> image = MakeImage(0x10000);
        const std::string path = rig.Image(image);
        int blocks = 0;
        // This starts true, so a watch that never fires fails the committed case, where
        // RequestCancel must return false.
        bool cancelled = true;
        // The watch calls back after each answer with its opcode. For E2 only the fourth answer
        // triggers the cancel, so the cancel lands after the last block.
        enginetest::CommandWatch watch([&](uint8_t opcode) {
            if (opcode == c.cancelAfter && (opcode != 0xE2 || ++blocks == 4)) {
                cancelled = RequestCancel(rig.cancel);
            }
        });

        EXPECT_EQ(rig.controller.RunUpdate(0, path.c_str()), c.result);

        // RequestCancel succeeds only before the write preparation. Afterwards it returns false
        // and the run completes with 0.
        EXPECT_EQ(cancelled, c.result == 15);
        Ops expected = {"12", "00", "E4+", "E3", "E2", "E2", "E2", "E2"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(rig.DriveOpcodes(), expected);
        EXPECT_FALSE(rig.Drive()->InWriteMode());
        EXPECT_EQ(rig.Drive()->Flash(), c.result == 0 ? image : flashBefore);
    }
}

TEST(UpdateCancelTest, CancelDuringPollingDoesNotStopTheFlash) {
    UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
    const std::vector<uint8_t> image = MakeImage(0x10000);
    // The cancel is requested at the first erasing event, after the write preparation.
    CancelOn(rig, {4, 0});

    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(image).c_str()), 0);

    // The refused request leaves the flag at kJobFlashCommitted, and the events, commands and
    // flash are those of an undisturbed run.
    EXPECT_EQ(rig.cancel.load(), kJobFlashCommitted);
    EXPECT_EQ(rig.events.Events(), kGoodRunEvents);
    EXPECT_EQ(rig.DriveOpcodes(), kGoodRunOps);
    EXPECT_EQ(rig.Drive()->Flash(), image);
}

struct PollCase {
    const char* name;
    std::vector<std::string> senses;  // what the first polls report, before the drive's end
    UpdateResult result;
    std::vector<int> events;  // phase events
    int polls;
};

// WaitForCompletion alone, on a drive that is not flashing: scripted polls first, then the
// drive's own answer, MEDIUM NOT PRESENT, which ends the polling with success.
TEST(WaitForCompletionTest, SenseDecidesBetweenPhaseEndAndError) {
    // Sense 2/F7 with 00 to 03 posts phase events 3 to 6, and other values post nothing. Key 4
    // with F5, F1, F2 or F4 ends with 7, 8, 9 or 10. Those codes under another key, GOOD status,
    // and other senses including 4/3A/00 all keep polling.
    const PollCase cases[] = {
        {"end of flashing", {}, 0, {}, 1},
        {"erasing three times", {"2/F7/01", "2/F7/01", "2/F7/01"}, 0, {4, 4, 4}, 4},
        {"every phase", {"2/F7/00", "2/F7/01", "2/F7/02", "2/F7/03"}, 0, {3, 4, 5, 6}, 5},
        {"unknown phase", {"2/F7/04", "2/F7/FF"}, 0, {}, 3},
        {"received data not valid", {"4/F5/00"}, 7, {}, 1},
        {"erasing fails", {"2/F7/01", "4/F1/00"}, 8, {4}, 2},
        {"writing fails", {"4/F2/00"}, 9, {}, 1},
        {"written data not valid", {"4/F4/07"}, 10, {}, 1},
        {"error codes with another sense key",
         {"3/F1/00", "2/F2/00", "4/F7/01", "4/3A/00"},
         0,
         {},
         5},
        {"GOOD status", {"good", "good"}, 0, {}, 3},
        {"other sense", {"6/29/00", "2/04/07"}, 0, {}, 3},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        // One fault line per scripted poll, numbered from 1, so the i-th poll gets the i-th
        // scripted answer. "good" becomes status 0 instead of a sense.
        for (size_t i = 0; i < c.senses.size(); ++i) {
            const std::string nth = " nth " + std::to_string(i + 1) + "\n";
            faults += c.senses[i] == "good" ? "fault = command 00 status 0" + nth
                                            : "fault = command 00 sense " + c.senses[i] + nth;
        }
        UpdateRig rig(NtMachine(faults), 2, enginetest::CdRomEntry(0));
        // WaitForCompletion called alone needs a selected drive, so the first listed one is
        // selected.
        rig.controller.SelectDrive(rig.controller.m_drives.front());
        const uint64_t before = rig.sim->clock().NowMs();

        EXPECT_EQ(rig.controller.WaitForCompletion(), c.result);

        std::vector<int> events;
        for (const auto& e : rig.events.Events()) events.push_back(e.first);
        EXPECT_EQ(events, c.events);
        // polls counts the scripted answers plus the drive's own final answer.
        EXPECT_EQ(rig.DriveOpcodes(), Ops(c.polls, "00v"));
        // Every cycle pauses, also the one that ended the polling.
        EXPECT_EQ(rig.sim->clock().NowMs() - before, 500u * c.polls);
    }
}

}  // namespace

namespace {

// Polls that do not reach the drive (the path is gone, the transport fails, no answer comes)
// are not the drive's answer. The run waits for a flashing drive however slowly it answers,
// and gives up only after kNoAnswerLimitMs without any answer.
TEST(WaitForCompletionTest, PollsWithoutAnswer) {
    // The number of 500 ms cycles that fit in kNoAnswerLimitMs.
    constexpr int kLimit = CDriveController::kNoAnswerLimitMs / 500;  // polls in the limit
    const std::string L = std::to_string(kLimit);
    const struct {
        const char* name;
        std::string faults;
        UpdateResult result;
        int polls;
        int phaseEvents;
    } cases[] = {
        {"transport fails for good", "fault = command 00 ioctl 1117\n", 17, kLimit + 1, 0},
        {"no status and no sense", "fault = command 00 status 24\n", 17, kLimit + 1, 0},
        {"answers just at the limit", "fault = command 00 ioctl 1117 from 1 to " + L + "\n", 0,
         kLimit + 1, 0},
        // Without the answer in between, the silence would pass the limit.
        {"one answer starts the wait anew",
         "fault = command 00 sense 2/F7/01 nth " + std::to_string(kLimit - 10) +
             "\nfault = command 00 ioctl 1117 from 1 to " + std::to_string(2 * kLimit - 20) +
             "\n",
         0, 2 * kLimit - 19, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig(NtMachine(c.faults), 2, enginetest::CdRomEntry(0));
        rig.controller.SelectDrive(rig.controller.m_drives.front());
        const uint64_t before = rig.sim->clock().NowMs();

        EXPECT_EQ(rig.controller.WaitForCompletion(), c.result);

        int silent = 0;
        // Counts the no-answer events; the rest are phase events.
        for (const auto& e : rig.events.Events()) silent += e.first == kEventNoAnswer ? 1 : 0;
        EXPECT_EQ(static_cast<int>(rig.events.Events().size()) - silent, c.phaseEvents);
        // Every poll but the last posts exactly one event: a phase event when the drive reported a
        // phase, otherwise a no-answer event.
        EXPECT_EQ(silent, c.polls - 1 - c.phaseEvents);
        if (c.result == 17) {
            // The last cycle gives up at once; the one before reported 599 s of silence.
            EXPECT_EQ(rig.events.Events().back(),
                      std::make_pair(static_cast<int>(kEventNoAnswer), 599));
            // The cycle that gives up does not pause, so the elapsed time is one pause shorter.
            EXPECT_EQ(rig.sim->clock().NowMs() - before, 500u * (c.polls - 1));
        } else {
            EXPECT_EQ(rig.sim->clock().NowMs() - before, 500u * c.polls);
        }
    }
}

// A drive that stops answering in the middle of its flash ends the run with its own result,
// and write mode is still left (the drive may take it once it answers again).
TEST(UpdateTest, DriveThatStopsAnsweringWhileFlashing) {
    // Erasing lasts an hour of virtual time, and every 00 command from the third on fails at the
    // transport, so the drive stops answering while it is still erasing.
    UpdateRig rig(NtMachine("erasing-ms = 3600000\nfault = command 00 ioctl 1117 from 3\n"), 2,
                  enginetest::CdRomEntry(0));
    const uint64_t before = rig.sim->clock().NowMs();

    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 17);

    EXPECT_EQ(rig.events.Events().back(), std::make_pair(1, 17));
    EXPECT_EQ(enginetest::Opcodes(rig.Drive()->Log()).back(), "E4-");
    // The run waited at least the whole no-answer limit before ending.
    EXPECT_GE(rig.sim->clock().NowMs() - before, CDriveController::kNoAnswerLimitMs);
}

}  // namespace

namespace {

DriveEntry WithIdentity(DriveEntry entry, const std::string& product) {
    // Vendor and product fields are blanked with spaces, then the product is copied in and cut at
    // the field length.
    std::memset(entry.inquiry + kInquiryVendorOffset, ' ', kInquiryVendorLength);
    std::memset(entry.inquiry + kInquiryProductOffset, ' ', kInquiryProductLength);
    std::memcpy(entry.inquiry + kInquiryProductOffset, product.data(),
                std::min<size_t>(product.size(), kInquiryProductLength));
    // This sets the four revision bytes at offset 32, which the system log line reports.
    std::memcpy(entry.inquiry + 32, "1.00", 4);
    return entry;
}

// Before anything else, the drive must still be the one found at discovery: another model,
// or a device of another class behind the path, gets nothing but the INQUIRY.
TEST(UpdateTest, DriveThatHasChangedGetsNothing) {
    const struct {
        const char* name;
        std::string machineExtra;
        std::string product;
    } cases[] = {
        {"another model answers", "", "CD-R/RW KP9999A"},
        {"a disk answers", "device-type = 0\n", "CD-R/RW KP2140A"},
        {"nothing answers", "fault = command 12 ioctl 1117\n", "CD-R/RW KP2140A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig(NtMachine(c.machineExtra), 2,
                      WithIdentity(enginetest::CdRomEntry(0), c.product));
        const std::vector<uint8_t> flashBefore = rig.Drive()->Flash();

        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 18);

        EXPECT_EQ(rig.DriveOpcodes(), Ops{"12"});
        EXPECT_EQ(rig.events.Events(), (Events{{0, 0}, {1, 18}}));
        EXPECT_EQ(rig.Drive()->Flash(), flashBefore);
    }
    // The model it was found as: the update goes ahead.
    UpdateRig rig(NtMachine(), 2, WithIdentity(enginetest::CdRomEntry(0), "CD-R/RW KP2140A"));
    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 0);
}

// A drive that another holder has locked for its own update gets no command at all.
TEST(UpdateTest, DriveHeldByAnotherGetsNothing) {
    {
        UpdateRig rig(NtMachine(), 2, enginetest::CdRomEntry(0));
        // A second handle on the same device takes the exclusive lock, as another holder would.
        HANDLE other = CreateFileA("\\\\.\\CdRom0", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        CDROM_EXCLUSIVE_LOCK lock{};
        lock.Access.RequestType = ExclusiveAccessLockDevice;
        DWORD got = 0;
        ASSERT_TRUE(DeviceIoControl(other, IOCTL_CDROM_EXCLUSIVE_ACCESS, &lock, sizeof lock,
                                    nullptr, 0, &got, nullptr));

        // The held drive yields 19 and receives no command at all.
        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 19);
        EXPECT_TRUE(rig.Drive()->Log().empty());

        CloseHandle(other);  // the lock goes with the handle
        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 0);
    }
    {
        UpdateRig rig(AspiMachine(), 1, enginetest::AspiEntry(0, 1, 0, /*atapi=*/0));
        // A named mutex for adapter 0 target 1 lun 0, owned by this thread. ERROR_SUCCESS confirms
        // it was created here and not opened as an existing one.
        HANDLE other = CreateMutexA(nullptr, TRUE, "cdrwupdate ASPI 0:1:0");
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 19);
        EXPECT_TRUE(rig.Drive()->Log().empty());

        CloseHandle(other);
        EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 0);
    }
}

// Every run on a listed drive leaves one line in the system log: where and what the drive
// is, the image, the result and the last sense.
TEST(UpdateTest, EachRunLeavesOneLineInTheSystemLog) {
    UpdateRig rig(NtMachine(), 2, WithIdentity(enginetest::CdRomEntry(0), "CD-R/RW KP2140A"));
    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000)).c_str()), 0);
    // A differing type code gives result 12 and its own log line.
    EXPECT_EQ(rig.controller.RunUpdate(0, rig.Image(MakeImage(0x10000, "XYZ999")).c_str()), 12);
    EXPECT_EQ(rig.controller.RunUpdate(5, "none.bin"), 1);  // no drive: nothing to log

    const auto lines = rig.sim->LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // Both images were written under this name in the rig's directory.
    const std::string image = rig.dir.File("fw.bin");
    EXPECT_EQ(lines[0].first, EVENTLOG_INFORMATION_TYPE);
    // rfind(prefix, 0) == 0 checks that the line starts with the prefix, leaving the text after
    // the last sense unchecked. The blanked vendor shows as an empty quote, and 2/3A/00 is the
    // drive's answer that ended the polling.
    EXPECT_EQ(lines[0].second.rfind("update of port 0 bus 0 target 0 lun 0 (\\\\.\\CdRom0) "
                                    "\"\" \"CD-R/RW KP2140A\" revision \"1.00\" with " +
                                        image + ": result 0 (completed), last sense 2/3A/00, ",
                                    0),
              0u)
        << lines[0].second;
    EXPECT_EQ(lines[1].first, EVENTLOG_ERROR_TYPE);
    // A failed run is logged with the error type and its result text.
    EXPECT_NE(lines[1].second.find(": result 12 (type code differs), last sense "),
              std::string::npos)
        << lines[1].second;
}

}  // namespace
