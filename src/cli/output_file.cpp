#include "cli/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/cli_context.h"
#include "history/store/file_placement.h"
#include "history/store/locked_temporary.h"
#include "history/store/sqlite_connection.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// Enough links for any sane chain, few enough to stop a loop (the kernel's own limit).
constexpr int kMostLinks = 40;

// The longest name of one folder entry on Linux file systems.
constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::string_view kTemporaryMark = ".tmp-";
// The characters mkstemp adds.
constexpr std::size_t kUniqueLength = 6;

[[noreturn]] void Fail(const fs::path& file, const std::string& what) {
    throw CommandFailure(file.string() + ": " + what);
}

[[noreturn]] void FailErrno(const fs::path& file, int error) {
    Fail(file, "cannot be written: " + SystemReason(error));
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

// The history and every file the store keeps beside it are never an output.
void RefuseKeptFiles(const fs::path& shown, const fs::path& history) {
    const std::optional<KeptFile> kept = KeptFileAt(history, shown);
    if (!kept) return;
    const std::string what =
        kept->isHistory ? "the history " + history.string()
                        : kept->path.string() + ", a file of the history " + history.string();
    Fail(shown, "is " + what + "; not written, give another file name");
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

// The head of a temporary file's name beside target, ".NAME.tmp-", to which mkstemp adds six
// characters; the name is cut short (at a character boundary) where the whole would pass the
// longest name a folder takes.
std::string TemporaryHead(const fs::path& target) {
    std::string name = target.filename().string();
    const std::size_t room = kLongestName - 1 - kTemporaryMark.size() - kUniqueLength;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + std::string(kTemporaryMark);
}

// Whether a folder entry is a temporary file of this program for the name whose head is
// given: mkstemp's six letters and digits. A tail of digits alone is left: it is the process
// id an earlier release used, whose runs held no lock, so a live one cannot be told apart.
bool IsTemporaryOf(std::string_view entry, std::string_view head) {
    if (entry.size() != head.size() + kUniqueLength || !entry.starts_with(head)) return false;
    const std::string_view tail = entry.substr(head.size());
    bool letter = false;
    for (const char c : tail) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::isalnum(byte) == 0) return false;
        letter = letter || std::isdigit(byte) == 0;
    }
    return letter;
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Removes what killed runs left for this name: the temporary files no running program holds.
void RemoveStaleOutputs(const fs::path& target) {
    const std::string head = TemporaryHead(target);
    RemoveStaleTemporaries(FolderOf(target),
                           [&](std::string_view entry) { return IsTemporaryOf(entry, head); });
}

// The temporary file being written, for the handler of the signals that end a program
// (SIGTERM, SIGINT, SIGHUP): it removes the file before the signal ends the program as it
// would have. A handler can reach nothing but namespace-scope state, so this is kept here,
// and only while one output is written.
constexpr std::array kEndingSignals{SIGTERM, SIGINT, SIGHUP};
char g_removedOnSignal[PATH_MAX];
volatile sig_atomic_t g_removalArmed = 0;

extern "C" void RemoveAndEnd(int signal) {
    if (g_removalArmed != 0) ::unlink(g_removedOnSignal);
    // SA_RESETHAND put the default action back; the signal, blocked while this runs, ends
    // the program once it returns.
    ::raise(signal);
}

sigset_t EndingSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kEndingSignals) ::sigaddset(&set, signal);
    return set;
}

// The ending signals held back while the temporary file is made, renamed or removed, so
// that the handler never meets a name that is not the file's.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t set = EndingSignals();
        ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t m_previous{};
};

// The temporary output file beside the target: locked while written (so that the next write
// to the name can tell it from a killed run's), removed on every failure, and by the ending
// signals, unless renamed into place.
class OutputTemporary {
  public:
    explicit OutputTemporary(const fs::path& folder, const std::string& head) {
        const SignalsHeld held;
        m_file.emplace((folder / head).string());
        if (!m_file->Made()) return;
        const std::string& name = m_file->Path().native();
        if (name.size() >= sizeof g_removedOnSignal || g_removalArmed != 0) return;
        name.copy(g_removedOnSignal, name.size());
        g_removedOnSignal[name.size()] = '\0';
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        action.sa_mask = EndingSignals();
        action.sa_flags = SA_RESETHAND;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            // A signal ignored (nohup) or handled by someone else stays theirs.
            struct sigaction previous {};
            if (::sigaction(kEndingSignals[i], nullptr, &previous) != 0 ||
                (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) {
                continue;
            }
            m_installed[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
        g_removalArmed = 1;
        m_armed = true;
    }
    ~OutputTemporary() {
        const SignalsHeld held;
        Disarm();
        m_file.reset();
    }
    OutputTemporary(const OutputTemporary&) = delete;
    OutputTemporary& operator=(const OutputTemporary&) = delete;

    int Error() const { return m_file->Error(); }
    int Fd() const { return m_file->Fd(); }

    // Renames the finished file into place: 0, or the reason it stays a temporary one.
    int RenameTo(const fs::path& target) {
        const SignalsHeld held;
        if (std::rename(m_file->Path().c_str(), target.c_str()) != 0) return errno;
        m_file->Keep();
        Disarm();
        return 0;
    }

  private:
    void Disarm() {
        if (!m_armed) return;
        g_removalArmed = 0;
        m_armed = false;
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            if (m_installed[i]) ::sigaction(kEndingSignals[i], &standard, nullptr);
        }
    }

    std::optional<LockedTemporary> m_file;
    std::array<bool, kEndingSignals.size()> m_installed{};
    bool m_armed = false;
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
    const fs::path folder = FolderOf(target);
    RemoveStaleOutputs(target);
    OutputTemporary temporary(folder, TemporaryHead(target));
    if (temporary.Error() != 0) {
        const int error = temporary.Error();
        // A writable file in a folder that is not: written where it is, as a shell would.
        if (error == EACCES && existing != nullptr) {
            WriteInPlace(shown, target, bytes);
            return;
        }
        if (existing == nullptr && (error == EACCES || error == EROFS)) {
            Fail(shown, "cannot be created: " + SystemReason(error) + " (the folder " +
                            folder.string() + ")");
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
    // Synced but kept open, and so locked, until it has its name.
    if (error == 0) error = WriteAll(temporary.Fd(), bytes);
    if (error == 0 && ::fsync(temporary.Fd()) != 0 && errno != EINVAL) error = errno;
    if (error == 0) error = temporary.RenameTo(target);
    if (error != 0) FailErrno(shown, error);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace

namespace {

// The process's file size limit (ulimit -f) in bytes; none when there is no limit.
std::optional<rlim_t> FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return limit.rlim_cur;
}

}  // namespace

std::string SystemReason(int error) {
    std::string reason = std::strerror(error);
    if (error == EFBIG) {
        if (const auto limit = FileSizeLimit()) {
            reason += " (the file size limit of this process, ulimit -f, is " +
                      std::to_string(*limit) + " bytes)";
        }
    }
    return reason;
}

std::string WithFileSizeLimitNamed(std::string what) {
    const std::string tooLarge = std::strerror(EFBIG);
    const std::size_t at = what.find(tooLarge);
    const auto limit = FileSizeLimit();
    if (at == std::string::npos || !limit) return what;
    const std::string reached =
        "the file size limit (ulimit -f) of " + std::to_string(*limit) + " bytes was reached";
    // The store's cause names the limit but not its size, which only this process knows.
    const std::string_view storeSaid = sqlite::kFileSizeLimitReached;
    if (const std::size_t said = what.find(storeSaid, at); said != std::string::npos) {
        return what.replace(said, storeSaid.size(), reached);
    }
    if (what.find("ulimit -f") != std::string::npos) return what;
    std::size_t end = at + tooLarge.size();
    if (end < what.size() && what[end] == ')') ++end;
    return what.insert(end, "; " + reached);
}

void WriteOutputFile(const fs::path& file, std::string_view bytes, const fs::path& history) {
    const fs::path target = FollowLinks(file);
    RefuseKeptFiles(file, history);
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
        Fail(file, "may not be written: " + SystemReason(error) + "; not replaced");
    }
    // Another user's file keeps its owner: written where it is, as a redirect writes it.
    if (status.st_nlink > 1 || (status.st_uid != ::geteuid() && ::geteuid() != 0)) {
        RemoveStaleOutputs(target);
        WriteInPlace(file, target, bytes);
        return;
    }
    ReplaceWhole(file, target, bytes, &status);
}

}  // namespace kelvara::cli
