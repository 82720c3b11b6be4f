// A machine behind a forwarding wrapper: a test overrides the one answer it wants to change
// and everything else reaches the machine below (a simulated machine it owns, or one that
// someone else owns and keeps alive).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "machine/sim/sim_machine.h"

namespace testsupport {

class ForwardingMachine : public machine::Machine {
  public:
    explicit ForwardingMachine(std::unique_ptr<machine::sim::SimMachine> inner)
        : m_owned(std::move(inner)), m_inner(m_owned.get()) {}
    explicit ForwardingMachine(machine::Machine& inner) : m_inner(&inner) {}
    // Built from a description; a description with a mistake fails the test and leaves an
    // empty machine, so the test goes on without crashing.
    explicit ForwardingMachine(const std::string& description);

    // Only for a wrapper that owns its simulated machine.
    machine::sim::SimMachine& sim() { return *m_owned; }

    bool Version(OSVERSIONINFOA& info) override { return m_inner->Version(info); }
    std::unique_ptr<machine::Device> OpenDevice(const std::string& path, DWORD access, DWORD share,
                                                DWORD& error) override {
        return m_inner->OpenDevice(path, access, share, error);
    }
    std::shared_ptr<machine::Module> LoadModule(const std::string& name, DWORD& error) override {
        return m_inner->LoadModule(name, error);
    }
    DWORD LogicalDrives() override { return m_inner->LogicalDrives(); }
    UINT DriveType(const std::string& rootPath) override { return m_inner->DriveType(rootPath); }
    std::vector<std::string> DosDeviceNames() override { return m_inner->DosDeviceNames(); }
    bool DosDeviceTarget(const std::string& name, std::string& target) override {
        return m_inner->DosDeviceTarget(name, target);
    }
    std::string ModuleFileName() override { return m_inner->ModuleFileName(); }
    machine::Clock& clock() override { return m_inner->clock(); }
    bool MayPowerOff() override { return m_inner->MayPowerOff(); }
    bool PowerOff(UINT flags) override { return m_inner->PowerOff(flags); }
    DWORD CreateEventError() override { return m_inner->CreateEventError(); }
    bool WaitFails() override { return m_inner->WaitFails(); }
    std::shared_ptr<void> ClaimName(const std::string& name) override {
        return m_inner->ClaimName(name);
    }
    void Log(WORD type, const std::string& line) override { m_inner->Log(type, line); }
    machine::FileFaults FileFaultsFor(const std::string& fullPath) override {
        return m_inner->FileFaultsFor(fullPath);
    }

  protected:
    std::unique_ptr<machine::sim::SimMachine> m_owned;
    machine::Machine* m_inner;
};

}  // namespace testsupport
