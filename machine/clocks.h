// The machines' clocks: real time for the Linux host and the demo, virtual time for tests and
// measurements.
#pragma once

#include <atomic>

#include "machine/machine.h"

namespace machine {

// Milliseconds of the monotonic clock, which counts from the system's start as GetTickCount
// does.
class RealClock : public Clock {
  public:
    void Sleep(DWORD ms) override;
    uint64_t NowMs() override;
};

// Time moves only when a thread sleeps or a wait's time-out passes, and then at once.
// A timed wait on something that nobody will ever signal passes its time at once too;
// every other wait blocks for real until it is signalled.
class VirtualClock : public Clock {
  public:
    void Sleep(DWORD ms) override;
    uint64_t NowMs() override { return m_now; }
    bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                   const std::function<bool()>& ready,
                   const std::function<bool()>& hopeless) override;
    void Advance(uint64_t ms) { m_now += ms; }

  private:
    std::atomic<uint64_t> m_now{0};
};

}  // namespace machine
