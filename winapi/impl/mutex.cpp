// Named mutexes, as the program uses them: created with initial ownership to hold a name
// for as long as the handle stays open. The machine decides who else can see the name.
#include "machine/machine.h"
#include "winapi/impl/handle_table.h"
#include "winapi/winbase.h"

namespace {

class MutexObject : public winapi::KernelObject {
  public:
    explicit MutexObject(std::shared_ptr<void> held) : m_held(std::move(held)) {}
    void OnClose() override { m_held.reset(); }

  private:
    std::shared_ptr<void> m_held;  // null: not the owner
};

}  // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
    std::shared_ptr<void> held;
    DWORD error = ERROR_SUCCESS;
    if (lpName != nullptr && *lpName != '\0') {
        held = machine::Active().ClaimName(lpName);
        if (!held) {
            error = ERROR_ALREADY_EXISTS;
        } else if (bInitialOwner == FALSE) {
            held.reset();  // nobody else holds it, and this handle does not want to
        }
    }
    const HANDLE handle = winapi::HandleTable::Add(std::make_shared<MutexObject>(std::move(held)));
    SetLastError(error);
    return handle;
}
