// What the fuzz targets share: a temporary folder that goes with its contents, and a simulated
// machine for the Windows services that only need one to be there.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes the file and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string m_path;
};

// Installs, once per process, a simulated NT machine on a virtual clock without devices.
void InstallEmptyMachine();

}  // namespace fuzz
