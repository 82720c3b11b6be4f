/*
 * Keeps the stop flag as an atomic that any thread may set or read, and a mutex-guarded list of
 * exit notes that TakeExitNotes hands over whole, leaving the list empty for later notes.
 */
#include "framework/stop_request.h"

#include <atomic>
#include <mutex>

namespace afx {

namespace {

std::atomic<bool> g_stopRequested{false};
std::mutex g_notesLock;
std::vector<CString> g_notes;

}  // namespace

void SetStopRequested(bool requested) { g_stopRequested = requested; }

bool StopRequested() { return g_stopRequested; }

void AddExitNote(const CString& line) {
    std::lock_guard<std::mutex> hold(g_notesLock);
    g_notes.push_back(line);
}

std::vector<CString> TakeExitNotes() {
    std::lock_guard<std::mutex> hold(g_notesLock);
    std::vector<CString> notes;
    notes.swap(g_notes);
    return notes;
}

}  // namespace afx
