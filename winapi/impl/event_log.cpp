// The event log: each report is one line for the machine's system log.
#include <string>

#include "machine/machine.h"
#include "winapi/impl/handle_table.h"
#include "winapi/winbase.h"

namespace {

class EventSource : public winapi::KernelObject {
  public:
    explicit EventSource(std::string name) : m_name(std::move(name)) {}
    bool ClosableByCloseHandle() const override { return false; }
    const std::string& name() const { return m_name; }

  private:
    std::string m_name;
};

}  // namespace

HANDLE WINAPI RegisterEventSourceA(LPCSTR, LPCSTR lpSourceName) {
    return winapi::HandleTable::Add(
        std::make_shared<EventSource>(lpSourceName != nullptr ? lpSourceName : ""));
}

BOOL WINAPI ReportEventA(HANDLE hEventLog, WORD wType, WORD, DWORD, PSID, WORD wNumStrings,
                         DWORD, LPCSTR* lpStrings, LPVOID) {
    if (!winapi::HandleTable::Find<EventSource>(hEventLog)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The strings of one report make one line, as the event viewer shows them together.
    std::string line;
    for (WORD i = 0; lpStrings != nullptr && i < wNumStrings; ++i) {
        if (lpStrings[i] == nullptr) continue;
        if (!line.empty()) line += ' ';
        line += lpStrings[i];
    }
    machine::Active().Log(wType, line);
    return TRUE;
}

BOOL WINAPI DeregisterEventSource(HANDLE hEventLog) {
    if (!winapi::HandleTable::Find<EventSource>(hEventLog)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    winapi::HandleTable::Remove(hEventLog);
    return TRUE;
}
