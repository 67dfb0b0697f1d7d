#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "cli/cli_context.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// Enough links for any sane chain, few enough to stop a loop (the kernel's own limit).
constexpr int kMostLinks = 40;

// The longest name of one folder entry on Linux file systems.
constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::string_view kTemporaryTail = ".tmp-XXXXXX";

[[noreturn]] void Fail(const fs::path& file, const std::string& what) {
    throw CommandFailure(file.string() + ": " + what);
}

std::string Reason(int error) {
    std::string reason = std::strerror(error);
    if (error == EFBIG) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            reason += " (the file size limit of this process, ulimit -f, is " +
                      std::to_string(limit.rlim_cur) + " bytes)";
        }
    }
    return reason;
}

[[noreturn]] void FailErrno(const fs::path& file, int error) {
    Fail(file, "cannot be written: " + Reason(error));
}

// The file a chain of symbolic links ends at; the path itself when it is not a link. The end
// need not exist: a dangling link makes its target.
fs::path FollowLinks(const fs::path& file) {
    fs::path current = file;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) Fail(file, "cannot follow the link: " + error.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    FailErrno(file, ELOOP);
}

// The history's own files, which no output may be.
std::array<fs::path, 5> HistoryFiles(const fs::path& history) {
    const std::string name = history.string();
    return {history, fs::path(name + "-wal"), fs::path(name + "-shm"), fs::path(name + "-journal"),
            fs::path(name + ".bak")};
}

void RefuseHistoryFiles(const fs::path& shown, const fs::path& target, const fs::path& history) {
    if (history.empty()) return;
    struct stat output {};
    const bool outputExists = ::stat(shown.c_str(), &output) == 0;
    std::error_code error;
    const fs::path outputName = fs::weakly_canonical(fs::absolute(target), error);
    for (const fs::path& own : HistoryFiles(history)) {
        struct stat status {};
        bool same = false;
        if (::stat(own.c_str(), &status) == 0) {
            same = outputExists && status.st_dev == output.st_dev && status.st_ino == output.st_ino;
        } else if (!outputExists && !error) {
            std::error_code ownError;
            same = fs::weakly_canonical(fs::absolute(own), ownError) == outputName && !ownError;
        }
        if (same) {
            const std::string what =
                own == history ? "the history " + history.string()
                               : own.string() + ", a file of the history " + history.string();
            Fail(shown, "is " + what + "; not written, give another file name");
        }
    }
}

// Every byte, or the reason why not.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

enum class Sync { No, Yes };

// Writes and closes fd; a regular file is also synced, so that a rename after it is safe.
int WriteAndClose(int fd, std::string_view bytes, Sync sync) {
    int error = WriteAll(fd, bytes);
    if (error == 0 && sync == Sync::Yes && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Any file that is not regular (a device, a FIFO, a pipe by its /proc name): opened by the
// name as given, so that the kernel resolves what a link text like "pipe:[123]" means.
void WriteInto(const fs::path& shown, std::string_view bytes) {
    const int fd = ::open(shown.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailErrno(shown, errno);
    if (const int error = WriteAndClose(fd, bytes, Sync::No); error != 0) FailErrno(shown, error);
}

// A regular file that other names share, or another user's: truncated and written where it
// is. Opened with O_CREAT as a shell redirect opens it, so that the kernel's rules for sticky
// folders (fs.protected_regular: another user's file in /tmp) refuse what they refuse there.
void WriteInPlace(const fs::path& shown, const fs::path& target, std::string_view bytes) {
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) FailErrno(shown, errno);
    if (const int error = WriteAndClose(fd, bytes, Sync::Yes); error != 0) {
        FailErrno(shown, error);
    }
}

// The temporary file's name pattern beside target: ".NAME.tmp-XXXXXX", the name cut short (at
// a character boundary) where the whole would pass the longest name a folder takes.
std::string TemporaryPattern(const fs::path& folder, const fs::path& target) {
    std::string name = target.filename().string();
    const std::size_t room = kLongestName - 1 - kTemporaryTail.size();
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return (folder / ("." + name + std::string(kTemporaryTail))).string();
}

// The temporary file, removed unless it was renamed into place.
class Temporary {
  public:
    explicit Temporary(std::string pattern) : m_name(std::move(pattern)) {
        // mkstemp picks an unpredictable name and tries again while one is taken.
        m_fd = ::mkstemp(m_name.data());
        if (m_fd < 0) m_error = errno;
    }
    ~Temporary() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept && m_error == 0) ::unlink(m_name.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Error() const { return m_error; }
    int Fd() const { return m_fd; }
    const std::string& Name() const { return m_name; }
    // The descriptor is closed by its writer.
    int Release() { return std::exchange(m_fd, -1); }
    void Keep() { m_kept = true; }

  private:
    std::string m_name;
    int m_fd = -1;
    int m_error = 0;
    bool m_kept = false;
};

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A new or single-named regular file of this user: a temporary file beside it, renamed into
// place.
void ReplaceWhole(const fs::path& shown, const fs::path& target, std::string_view bytes,
                  const struct stat* existing) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Temporary temporary(TemporaryPattern(folder, target));
    if (temporary.Error() != 0) {
        const int error = temporary.Error();
        // A writable file in a folder that is not: written where it is, as a shell would.
        if (error == EACCES && existing != nullptr) {
            WriteInPlace(shown, target, bytes);
            return;
        }
        if (existing == nullptr && (error == EACCES || error == EROFS)) {
            Fail(shown,
                 "cannot be created: " + Reason(error) + " (the folder " + folder.string() + ")");
        }
        FailErrno(shown, error);
    }
    int error = 0;
    if (existing != nullptr) {
        // The replacement keeps the file's group where this process may give it, and its mode.
        if (::fchown(temporary.Fd(), existing->st_uid, existing->st_gid) != 0) {
            // Not allowed: the group becomes this user's, as with any editor's save.
        }
        if (::fchmod(temporary.Fd(), existing->st_mode & 07777) != 0) error = errno;
    } else if (::fchmod(temporary.Fd(), 0666 & ~CurrentUmask()) != 0) {
        error = errno;
    }
    if (error == 0) error = WriteAndClose(temporary.Release(), bytes, Sync::Yes);
    if (error == 0 && std::rename(temporary.Name().c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) FailErrno(shown, error);
    temporary.Keep();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace

void WriteOutputFile(const fs::path& file, std::string_view bytes, const fs::path& history) {
    const fs::path target = FollowLinks(file);
    RefuseHistoryFiles(file, target, history);
    struct stat status {};
    // The name as given, as open() would resolve it: a /proc/self/fd link to a pipe has no
    // target path of its own.
    if (::stat(file.c_str(), &status) != 0) {
        if (errno != ENOENT) FailErrno(file, errno);
        ReplaceWhole(file, target, bytes, nullptr);
        return;
    }
    if (S_ISDIR(status.st_mode)) Fail(file, "is a folder; give a file name");
    if (S_ISSOCK(status.st_mode)) Fail(file, "is a socket; not written");
    if (!S_ISREG(status.st_mode)) {
        WriteInto(file, bytes);
        return;
    }
    // What a shell redirect checks: this user may write the file itself.
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        Fail(file, "may not be written: " + Reason(error) + "; not replaced");
    }
    // Another user's file keeps its owner: written where it is, as a redirect writes it.
    if (status.st_nlink > 1 || (status.st_uid != ::geteuid() && ::geteuid() != 0)) {
        WriteInPlace(file, target, bytes);
        return;
    }
    ReplaceWhole(file, target, bytes, &status);
}

}  // namespace kelvara::cli
