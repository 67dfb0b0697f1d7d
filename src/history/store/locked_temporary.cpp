#include "history/store/locked_temporary.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Enough tries to outlast cleaners that take each new name before it is locked.
constexpr int kAttempts = 10;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open as fd.
bool NameLeadsTo(const fs::path& name, int fd) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(open, named);
}

}  // namespace

LockedTemporary::LockedTemporary(const std::string& prefix) {
    for (int attempt = 0; attempt < kAttempts && m_fd < 0; ++attempt) {
        std::string name = prefix + "XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            m_error = errno;
            return;
        }
        // A cleaner that took the file before the lock removed it: take another.
        if (::flock(fd, LOCK_EX) != 0 || !NameLeadsTo(name, fd)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = name;
    }
    if (m_fd < 0 && m_error == 0) m_error = EAGAIN;
}

LockedTemporary::~LockedTemporary() {
    if (m_fd < 0) return;
    // Removed while still locked, so that no cleaner meets it unlocked.
    if (!m_kept) ::unlink(m_path.c_str());
    ::close(m_fd);
}

void RemoveStaleTemporaries(const fs::path& folder,
                            const std::function<bool(std::string_view name)>& isOurs) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path& path = entry.path();
        if (!isOurs(path.filename().string())) continue;
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid()) {
            continue;
        }
        // Read access is enough for a lock; a file made write-only is opened for writing,
        // which changes nothing in it.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat open {};
        // Unlocked and still the file that was judged (not one made since under its name).
        if (::fstat(fd, &open) == 0 && SameFile(open, named) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(path, fd)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace kelvara
