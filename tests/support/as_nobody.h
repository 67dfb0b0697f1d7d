// Running as `nobody`: root may write any file, so a test of what a user may not do, run by
// root, runs that part as nobody. What nobody runs must lie where nobody may reach it, which a
// checkout inside root's own home (mode 700) is not: such files are linked or copied into a
// folder of the test's. Plain POSIX; knows nothing of the program under test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::test_support {

// Debian's nobody and nogroup.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// In a child after fork (a ChildSetup): gives up root for nobody, supplementary groups and
// all, and goes to "/", since the folder the tests started in may be one that nobody may not
// enter. Ends the child with 126 where it cannot.
void BecomeNobody();

// Whether nobody may reach `path` and do `mode` (access(2)'s R_OK, W_OK, X_OK) to it, as the
// system answers a child that has become nobody: every folder on the way, ACLs and all.
bool NobodyMay(const std::filesystem::path& path, int mode);

// Why nobody cannot reach `path` where root runs the tests: a folder on the way closed to
// others (a checkout in root's home, a TMPDIR inside one). Empty when nobody can, and for any
// other user, whose tests run nothing as nobody.
std::optional<std::string> NobodyCannotReach(const std::filesystem::path& path);

// What nobody's process needs, in `folder` (made, mode 755): each file hard-linked there
// (copied across file systems) under its own name, its mode kept.
class FilesForNobody {
  public:
    FilesForNobody(std::filesystem::path folder, const std::vector<std::filesystem::path>& files);

    // Where the file of that name now lies.
    std::filesystem::path operator/(const std::string& name) const { return m_folder / name; }
    // Why nobody cannot run them from there (a file or a folder on the way closed to it, a
    // temporary folder of the system's inside a closed one); empty when nobody can.
    const std::optional<std::string>& Problem() const { return m_problem; }
    // LSAN_OPTIONS with its suppressions file, where it names one, in the folder too: a leak
    // check that cannot read it ends the program. Empty where there is none to set.
    std::vector<std::string> Environment() const { return m_environment; }

  private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_problem;
    std::vector<std::string> m_environment;
};

}  // namespace kelvara::test_support
