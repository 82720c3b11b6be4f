// A device that shows the operation code of every pass-through command to a hook, before the
// device below answers it or after: a test acts at an exact point between two commands.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "machine/machine.h"
#include "winapi/ntddscsi.h"

namespace testsupport {

class CommandHookDevice : public machine::Device {
  public:
    enum When { kBefore, kAfter };

    CommandHookDevice(std::unique_ptr<machine::Device> inner, std::function<void(uint8_t)> hook,
                      When when)
        : m_inner(std::move(inner)), m_hook(std::move(hook)), m_when(when) {}

    DWORD IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD& returned) override {
        SCSI_PASS_THROUGH_DIRECT sptd;
        const bool command =
            code == IOCTL_SCSI_PASS_THROUGH_DIRECT && in != nullptr && inSize >= sizeof sptd;
        if (command) std::memcpy(&sptd, in, sizeof sptd);
        if (command && m_when == kBefore) m_hook(sptd.Cdb[0]);
        const DWORD rc = m_inner->IoControl(code, in, inSize, out, outSize, returned);
        if (command && m_when == kAfter) m_hook(sptd.Cdb[0]);
        return rc;
    }
    DWORD Flush() override { return m_inner->Flush(); }

  private:
    std::unique_ptr<machine::Device> m_inner;
    std::function<void(uint8_t)> m_hook;
    When m_when;
};

}  // namespace testsupport
