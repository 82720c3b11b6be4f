// An NT machine whose one drive, \\.\CdRom0 on port 0 target 1, answers every pass-through
// command from the fuzzer's bytes, so that whatever a drive may answer reaches the code that
// reads its status, sense and data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/machine.h"

namespace fuzz {

// The drive's answers, one command after the other. Per command: an outcome byte (its low two
// bits: 1 the control fails with ERROR_IO_DEVICE, 2 with ERROR_SEM_TIMEOUT, else the command
// reaches the drive), the SCSI status, a sense length and that many sense bytes, a one-byte
// residual, and for a command that reads, its data. Once the bytes are used up every command
// ends with CHECK CONDITION 2/3A/00 (medium not present), the drive's "update done".
class DriveScript {
  public:
    DriveScript(const uint8_t* data, size_t size) : m_at(data), m_end(data + size) {}
    bool Done() const { return m_at == m_end; }
    uint8_t Byte() { return Done() ? 0 : *m_at++; }
    // Copies up to `length` bytes into `out`; returns how many.
    size_t Bytes(uint8_t* out, size_t length);

  private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// Installs the machine for the lifetime of this object; `script` must outlive it.
class ScriptedDriveScope {
  public:
    explicit ScriptedDriveScope(DriveScript& script);
    ~ScriptedDriveScope();
    ScriptedDriveScope(const ScriptedDriveScope&) = delete;
    ScriptedDriveScope& operator=(const ScriptedDriveScope&) = delete;

  private:
    std::unique_ptr<machine::Machine> m_previous;
};

}  // namespace fuzz
