/*
 * Implements both clocks: the real one sleeps and reads the steady clock, the virtual one keeps a
 * counter that only sleeps and timed-out waits move.
 */
#include "machine/clocks.h"

#include <chrono>
#include <thread>

namespace machine {

void RealClock::Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t RealClock::NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void VirtualClock::Sleep(DWORD ms) {
    m_now += ms;
    std::this_thread::yield();  // lets the other threads see the time that passed
}

// A timed wait blocks until ready or hopeless; e.g. a 500 ms wait on a never-signalled event
// returns false at once, with NowMs 500 later.
bool VirtualClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                             DWORD ms, const std::function<bool()>& ready,
                             const std::function<bool()>& hopeless) {
    if (ms == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    cv.wait(lock, [&] { return ready() || hopeless(); });
    // Checked again because both may hold; a signal wins over the time-out.
    if (ready()) return true;
    m_now += ms;
    return false;
}

}  // namespace machine
