// The one temporary folder of the tests: a new empty folder under the system's temporary
// folder, removed with everything in it when the object goes. Knows nothing of the program.
#pragma once

#include <filesystem>
#include <string>

namespace kelvara::test_support {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

}  // namespace kelvara::test_support
