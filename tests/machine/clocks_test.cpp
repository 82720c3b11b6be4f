// The virtual clock that tests and measurements run on: time passes only when asked to.
#include "machine/clocks.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualClock, SleepsAndAdvancesMoveTimeAtOnce) {
    machine::VirtualClock clock;
    EXPECT_EQ(clock.NowMs(), 0u);
    clock.Sleep(1500);
    clock.Advance(250);
    EXPECT_EQ(clock.NowMs(), 1750u);
}

TEST(VirtualClock, AHopelessTimedWaitPassesItsTimeAtOnce) {
    machine::VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_FALSE(clock.WaitUntil(
        cv, lock, 5000, [] { return false; }, [] { return true; }));
    EXPECT_EQ(clock.NowMs(), 5000u);
    // Something already ready ends the wait without time passing.
    EXPECT_TRUE(clock.WaitUntil(
        cv, lock, 5000, [] { return true; }, [] { return true; }));
    EXPECT_TRUE(clock.WaitUntil(
        cv, lock, INFINITE, [] { return true; }, [] { return false; }));
    EXPECT_EQ(clock.NowMs(), 5000u);
}

}  // namespace
