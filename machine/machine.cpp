// Which machine answers the Windows services: installed by the program's entry (or a test),
// replaceable by tests and the demo.
#include "machine/machine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "machine/name_lock.h"

namespace machine {

bool Clock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                      const std::function<bool()>& ready, const std::function<bool()>&) {
    if (ms == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

std::shared_ptr<void> Machine::ClaimName(const std::string& name) {
    return machine::ClaimName(name);
}

std::string FullPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

namespace {

std::mutex g_lock;
std::unique_ptr<Machine> g_active;
std::atomic<uint64_t> g_generation{0};

}  // namespace

Machine& Active() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_active) {
        // A program that calls a Windows service before choosing its machine is wrong in a
        // way no caller could handle.
        std::fputs("cdrwupdate: no machine was installed to answer the Windows services\n",
                   stderr);
        std::abort();
    }
    return *g_active;
}

void Install(std::unique_ptr<Machine> m) { Replace(std::move(m)); }

std::unique_ptr<Machine> Replace(std::unique_ptr<Machine> m) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::unique_ptr<Machine> previous = std::move(g_active);
    g_active = std::move(m);
    ++g_generation;
    return previous;
}

uint64_t Generation() { return g_generation; }

}  // namespace machine
