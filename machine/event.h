// A Win32 event object: signalled or not, reset by hand or by the wait that it releases.
// Timed waits pass on a machine's clock. The Windows services hand events out as handles;
// the simulated ASPI module signals the ones that the program names in its request blocks.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "machine/machine.h"

namespace machine {

class Event {
  public:
    Event(bool manualReset, bool initiallySignalled)
        : m_manualReset(manualReset), m_signalled(initiallySignalled) {}
    virtual ~Event() = default;

    void Set();
    void Reset();
    // WAIT_OBJECT_0 once signalled (an auto-reset event is reset again), WAIT_TIMEOUT when
    // `ms` passed first.
    DWORD Wait(Clock& clock, DWORD ms);
    // Nobody will ever signal it (a request that will never complete): on a virtual clock a
    // timed wait then lets its time pass at once.
    void MarkNeverSignalled();
    // Its handle was closed.
    void MarkClosed();
    // Whether a thread waits on it now, or its handle is closed: a completer that runs on
    // another thread writes the request only after its issuer has started waiting.
    bool HasWaiterOrClosed();

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
    bool m_neverSignalled = false;
    bool m_closed = false;
    int m_waiters = 0;
};

// The event behind a handle that the program passed to the machine; null when the handle
// names no event. The Windows services keep the handles and say how to find one.
using EventFinder = std::shared_ptr<Event> (*)(HANDLE handle);
void SetEventFinder(EventFinder finder);
std::shared_ptr<Event> FindEvent(HANDLE handle);

}  // namespace machine
