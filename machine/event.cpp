/*
 * Each event guards its state with its own mutex; Set and MarkNeverSignalled wake waiters, and
 * Wait lets the clock decide when a time-out passes.
 */
#include "machine/event.h"

#include <atomic>

namespace machine {

void Event::Set() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_signalled = true;
    m_changed.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_signalled = false;
}

DWORD Event::Wait(Clock& clock, DWORD ms) {
    std::unique_lock<std::mutex> hold(m_lock);
    bool ready = m_signalled;
    if (!ready && ms != 0) {
        // The count is held across the wait so HasWaiterOrClosed sees the issuer before a
        // completer writes its request.
        ++m_waiters;
        ready = clock.WaitUntil(
            m_changed, hold, ms, [this] { return m_signalled; },
            [this] { return m_neverSignalled; });
        --m_waiters;
    }
    if (!ready) return WAIT_TIMEOUT;
    // An auto-reset event is used up by the wait it releases, so a second waiter blocks until the
    // next Set.
    if (!m_manualReset) m_signalled = false;
    return WAIT_OBJECT_0;
}

void Event::MarkNeverSignalled() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_neverSignalled = true;
    m_changed.notify_all();
}

void Event::MarkClosed() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
}

bool Event::HasWaiterOrClosed() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waiters > 0 || m_closed;
}

namespace {
std::atomic<EventFinder> g_finder{nullptr};
}

void SetEventFinder(EventFinder finder) { g_finder.store(finder); }

std::shared_ptr<Event> FindEvent(HANDLE handle) {
    EventFinder finder = g_finder.load();
    // A null handle, or no finder set yet, gives null without calling out.
    return finder != nullptr && handle != nullptr ? finder(handle) : nullptr;
}

}  // namespace machine
