// What CreateFileA hands out: a real file, or a device of the active machine.
#pragma once

#include <memory>
#include <string>

#include "machine/machine.h"
#include "winapi/impl/handle_table.h"

namespace winapi {

// An open ordinary file: its descriptor, the full path the machine knows it by (for its
// faults), and the access it was opened for.
class FileObject : public KernelObject {
  public:
    FileObject(int fd, std::string fullPath, bool canRead, bool canWrite)
        : m_fd(fd), m_fullPath(std::move(fullPath)), m_canRead(canRead), m_canWrite(canWrite) {}
    ~FileObject() override;
    int fd() const { return m_fd; }
    const std::string& fullPath() const { return m_fullPath; }
    bool canRead() const { return m_canRead; }
    bool canWrite() const { return m_canWrite; }

  private:
    int m_fd;
    std::string m_fullPath;
    bool m_canRead;
    bool m_canWrite;
};

class DeviceObject : public KernelObject {
  public:
    explicit DeviceObject(std::unique_ptr<machine::Device> device) : m_device(std::move(device)) {}
    machine::Device& device() { return *m_device; }

  private:
    std::unique_ptr<machine::Device> m_device;
};

}  // namespace winapi
