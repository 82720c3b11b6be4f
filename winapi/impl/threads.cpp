// CreateThread and GetExitCodeThread. A thread's handle is an event that is set when its
// start routine has returned, so waits on it pass on the machine's clock like every other.
#include <atomic>
#include <mutex>
#include <thread>

#include "winapi/impl/event_object.h"
#include "winapi/winbase.h"

namespace {

class ThreadObject : public winapi::EventObject {
  public:
    ThreadObject() : EventObject(true, false) {}
    ~ThreadObject() override {
        if (m_thread.joinable()) m_thread.detach();
    }

    void Start(LPTHREAD_START_ROUTINE start, LPVOID parameter,
               const std::shared_ptr<ThreadObject>& self) {
        std::lock_guard<std::mutex> hold(m_lock);  // m_thread is set before the thread runs
        m_thread = std::thread([start, parameter, self] {
            { std::lock_guard<std::mutex> started(self->m_lock); }
            self->m_exitCode.store(start(parameter));
            self->Set();
        });
    }
    DWORD ExitCode() const { return m_exitCode.load(); }

    // The last handle is closed: the thread is joined, unless it closes its own handle
    // (an object that deletes itself on its thread), which lets it run to its end alone.
    void OnClose() override {
        EventObject::OnClose();
        std::thread thread;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            thread = std::move(m_thread);
        }
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }

  private:
    std::mutex m_lock;
    std::thread m_thread;
    std::atomic<DWORD> m_exitCode{STILL_ACTIVE};
};

}  // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    // Nobody here starts a thread suspended.
    if (lpStartAddress == nullptr || dwCreationFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    HANDLE handle = winapi::HandleTable::Add(thread);
    try {
        thread->Start(lpStartAddress, lpParameter, thread);
    } catch (const std::system_error&) {
        winapi::HandleTable::Remove(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId != nullptr) *lpThreadId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(handle));
    return handle;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto thread = winapi::HandleTable::Find<ThreadObject>(hThread);
    if (!thread || lpExitCode == nullptr) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}
