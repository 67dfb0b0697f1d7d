#include "history/store/file_placement.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace kelvara {
namespace fs = std::filesystem;
namespace {

const char* SuffixOf(BesideRole role) {
    for (const BesideFile& beside : kFilesBeside) {
        if (beside.role == role) return beside.suffix;
    }
    return "";
}

constexpr bool IsBackup(BesideRole role) {
    return role == BesideRole::ImportBackup || role == BesideRole::UpgradeBackup;
}

// The files SQLite makes beside a database: the history's own, and a backup's when a tool
// opens it.
constexpr std::array kCompanionRoles{BesideRole::WriteAheadLog, BesideRole::SharedIndex,
                                     BesideRole::RollbackJournal};

// What a new file's mode would be under this process's umask, as open(2) would give it.
mode_t CreationMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}

// The temporaries' names: short and the same for every history of a folder, so that they fit
// wherever the history's own name does; mkstemp adds six characters.
constexpr std::string_view kNewHistoryPrefix = ".kelvara-new-";
constexpr std::string_view kCopyPrefix = ".kelvara-copy-";
// What earlier releases added to the history's name for a new history being made.
constexpr std::string_view kEarlierNewHistorySuffix = ".new-";

constexpr std::string_view kBackupEnd = ".bak";
static_assert(
    [] {
        for (const BesideFile& beside : kFilesBeside) {
            if (IsBackup(beside.role) && !std::string_view(beside.suffix).ends_with(kBackupEnd)) {
                return false;
            }
        }
        return true;
    }(),
    "every backup's name ends with .bak, before which a later one's number goes");

// An upgrade backup's suffix with its number: ".v1.bak", ".v1.2.bak", ".v1.3.bak", ...
std::string NumberedSuffix(std::string_view suffix, int number) {
    std::string numbered(suffix);
    if (number > 1) {
        numbered.insert(numbered.size() - kBackupEnd.size(), "." + std::to_string(number));
    }
    return numbered;
}

// Whether `rest` starts with the upgrade backup `suffix`, numbered or not; `after` is what
// follows it.
bool StartsWithUpgradeBackup(std::string_view rest, std::string_view suffix,
                             std::string_view& after) {
    const std::string_view stem = suffix.substr(0, suffix.size() - kBackupEnd.size());
    if (!rest.starts_with(stem)) return false;
    rest.remove_prefix(stem.size());
    if (rest.starts_with(".") && rest.size() > 1 &&
        std::isdigit(static_cast<unsigned char>(rest[1]))) {
        rest.remove_prefix(1);
        while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) {
            rest.remove_prefix(1);
        }
    }
    if (!rest.starts_with(kBackupEnd)) return false;
    after = rest.substr(kBackupEnd.size());
    return true;
}

// Whether a file named `name` in the history's folder is one the store keeps for the history
// named `base`.
bool IsKeptName(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    const std::string_view rest = name.substr(base.size());
    if (rest.empty()) return true;
    for (const BesideFile& beside : kFilesBeside) {
        std::string_view after;
        if (beside.role == BesideRole::UpgradeBackup) {
            if (!StartsWithUpgradeBackup(rest, beside.suffix, after)) continue;
        } else if (rest.starts_with(beside.suffix)) {
            after = rest.substr(std::string_view(beside.suffix).size());
        } else {
            continue;
        }
        if (after.empty()) return true;
        if (!IsBackup(beside.role)) continue;
        for (const BesideRole companion : kCompanionRoles) {
            if (after == SuffixOf(companion)) return true;
        }
    }
    return false;
}

// The history's name, and the file it leads to where that is another: an earlier release kept
// its backups beside the name.
std::vector<fs::path> HistoryNames(const fs::path& history) {
    std::vector<fs::path> names{history};
    if (fs::path target = LinkTarget(history); target != history) names.push_back(target);
    return names;
}

bool MayWrite(const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether a file that is there refuses this process's writes. One that is gone refuses
// nothing: another program's last connection takes away the -wal and -shm whenever it closes.
bool RefusesWrites(const fs::path& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Whether a running program has the log's index open: SQLite holds a lock on it for as long as
// a connection has it mapped, so any lock at all on the file says so. One that cannot be opened
// to ask counts as in use.
bool IndexInUse(const fs::path& shm) {
    const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return true;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    const bool held = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
    // Closing drops this process's own locks on the file: no connection of this process has
    // the file of a history that is not there.
    ::close(fd);
    return held;
}

}  // namespace

fs::path FileBeside(const fs::path& history, BesideRole role) {
    return Beside(LinkTarget(history), SuffixOf(role));
}

fs::path UpgradeBackupBeside(const fs::path& history, int version, int number) {
    assert(HasUpgradeBackup(version));
    for (const BesideFile& beside : kFilesBeside) {
        if (beside.role == BesideRole::UpgradeBackup && beside.version == version) {
            return Beside(LinkTarget(history), NumberedSuffix(beside.suffix, number).c_str());
        }
    }
    return Beside(LinkTarget(history), (".v" + std::to_string(version) + ".bak").c_str());
}

fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path beside = file;
    beside += suffix;
    return beside;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool HasWriteAheadLog(const fs::path& history) {
    std::error_code error;
    return fs::file_size(FileBeside(history, BesideRole::WriteAheadLog), error) > 0 && !error;
}

std::optional<KeptFile> KeptFileAt(const fs::path& history, const fs::path& file) {
    if (history.empty()) return std::nullopt;
    const std::optional<FileStamp> stamp = StampOf(file);
    std::error_code error;
    // A name that leads nowhere yet is the file it would become.
    const fs::path named =
        stamp ? fs::path() : fs::weakly_canonical(fs::absolute(LinkTarget(file)), error);
    if (!stamp && error) return std::nullopt;
    for (const fs::path& base : HistoryNames(history)) {
        const std::string baseName = base.filename().string();
        const fs::path folder = FolderOf(base);
        const auto kept = [&](const std::string& name) {
            return KeptFile{base.parent_path() / name, name == baseName};
        };
        if (!stamp) {
            std::error_code folderError;
            const fs::path ownFolder = fs::weakly_canonical(fs::absolute(folder), folderError);
            const std::string name = named.filename().string();
            if (!folderError && named.parent_path() == ownFolder && IsKeptName(name, baseName)) {
                return kept(name);
            }
            continue;
        }
        // Every kept file there is, by identity: also a later upgrade backup and a hard link.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (IsKeptName(name, baseName) && SameFile(StampOf(entry.path()), stamp)) {
                return kept(name);
            }
        }
    }
    return std::nullopt;
}

bool SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::optional<FileStamp> StampOf(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino), std::int64_t{status.st_size},
                     std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

HistoryStamp StampOfHistory(const fs::path& file) {
    HistoryStamp stamp{StampOf(file), StampOf(FileBeside(file, BesideRole::WriteAheadLog))};
    // A reader makes an empty log where there was none, and the last connection removes it:
    // an empty log holds no change, so it stands as none. A change grows the log, and one
    // checkpointed from it writes the file itself.
    if (stamp.log && stamp.log->size == 0) stamp.log.reset();
    return stamp;
}

fs::path LinkTarget(fs::path file) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
        const fs::path target = fs::read_symlink(file, error);
        if (error) return file;
        file = target.is_absolute() ? target : FolderOf(file) / target;
    }
    return file;
}

std::string LeftoversBeside(const fs::path& file) {
    std::string kept;
    const auto keep = [&](const fs::path& left, const char* why) {
        kept += (kept.empty() ? "" : " and ") + left.string() + " (" + why + ")";
    };
    for (const BesideRole role : kCompanionRoles) {
        const fs::path left = FileBeside(file, role);
        std::error_code error;
        const fs::file_status status = fs::symlink_status(left, error);
        if (!fs::exists(status)) continue;
        if (!fs::is_regular_file(status)) {
            keep(left, "not a plain file");
        } else if (role == BesideRole::SharedIndex) {
            // The index holds nothing of its own, and the first connection to the new history
            // builds it anew; but a program that still has the removed history open shares it
            // (and the log beside it) by name.
            if (IndexInUse(left))
                keep(left, "in use by a running program, or not readable to tell");
        } else if (fs::file_size(left, error) > 0 || error) {
            // An empty log or journal holds no change: SQLite starts the new history's own.
            keep(left, "it may hold that history's last changes");
        }
    }
    return kept;
}

TemporaryBeside::TemporaryBeside(const fs::path& file, Kind kind)
    : m_file(
          (FolderOf(file) / std::string(kind == Kind::NewHistory ? kNewHistoryPrefix : kCopyPrefix))
              .string()) {
    if (m_file.Made()) ::fchmod(m_file.Fd(), CreationMode());
}

std::string TemporaryBeside::Error() const {
    return std::strerror(m_file.Error());
}

void RemoveStaleTemporaries(const fs::path& file) {
    for (const fs::path& name : HistoryNames(file)) {
        const std::string base = name.filename().string();
        kelvara::RemoveStaleTemporaries(FolderOf(name), [&](std::string_view entry) {
            if (entry.starts_with(kNewHistoryPrefix) || entry.starts_with(kCopyPrefix)) {
                return true;
            }
            // The names of earlier releases, after the history's name.
            if (!entry.starts_with(base)) return false;
            const std::string_view rest = entry.substr(base.size());
            if (rest.starts_with(kEarlierNewHistorySuffix)) return true;
            // A backup's copy (".bak.tmp-XXXXXX", and ".bak.tmp" with its journal).
            for (const BesideFile& beside : kFilesBeside) {
                if (IsBackup(beside.role) &&
                    rest.starts_with(std::string(beside.suffix) + ".tmp")) {
                    return true;
                }
            }
            return false;
        });
    }
}

std::string ReadOnlyCause(const fs::path& history) {
    const fs::path file = LinkTarget(history);
    const fs::path folder = FolderOf(file);
    const fs::path wal = FileBeside(file, BesideRole::WriteAheadLog);
    const fs::path shm = FileBeside(file, BesideRole::SharedIndex);
    struct stat status {};
    if (::stat(shm.c_str(), &status) == 0 && status.st_uid != ::geteuid() && RefusesWrites(shm)) {
        return shm.string() + " belongs to another user (uid " + std::to_string(status.st_uid) +
               ") and may not be written; that user's program must end, or the file be removed";
    }
    if (RefusesWrites(file)) return "the file may not be written (its permissions)";
    for (const fs::path& companion : {wal, shm}) {
        if (RefusesWrites(companion)) {
            return companion.string() + " may not be written (its permissions)";
        }
    }
    if ((!Exists(wal) || !Exists(shm)) && !MayWrite(folder)) {
        return "the folder " + folder.string() +
               " may not be written, and a change needs to make its -wal and -shm files there";
    }
    return {};
}

bool AtFileSizeLimit(const fs::path& file) {
    // SQLite's largest page: a write that crossed the limit left the file at most that short.
    constexpr rlim_t kLargestPage = 65536;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    return static_cast<rlim_t>(status.st_size) + kLargestPage >= limit.rlim_cur;
}

}  // namespace kelvara
