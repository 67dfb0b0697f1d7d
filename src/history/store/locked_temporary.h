// Temporary files that say whether they are still in use: each is held locked (flock) by the
// run that made it, so that one left by a killed run can be told from one in use and removed
// at the next change. Plain POSIX; knows nothing of what the files hold.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kelvara {

// A new file named `prefix` followed by six unpredictable characters (mkstemp), open and
// locked for as long as the object lives, and removed with it unless kept. The descriptor
// stays open until then: closing it would let a cleaner take the file as stale.
class LockedTemporary {
  public:
    explicit LockedTemporary(const std::string& prefix);
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    bool Made() const { return m_fd >= 0; }
    // The errno of the failure to make it.
    int Error() const { return m_error; }
    int Fd() const { return m_fd; }
    const std::filesystem::path& Path() const { return m_path; }
    // The file was renamed or linked into place: its name is not removed with the object.
    void Keep() { m_kept = true; }

  private:
    int m_fd = -1;
    int m_error = 0;
    bool m_kept = false;
    std::filesystem::path m_path;
};

// Removes from `folder` the regular files of this user whose name `isOurs` accepts and that no
// running program holds locked: what killed runs left behind. Never follows a link, never
// touches another user's file or one in use.
void RemoveStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view name)>& isOurs);

}  // namespace kelvara
