#include "history/store/file_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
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

constexpr const char* kNewHistorySuffix = ".new-";
constexpr const char* kCopySuffix = ".tmp-";

}  // namespace

fs::path FileBeside(const fs::path& history, BesideRole role) {
    return Beside(history, SuffixOf(role));
}

fs::path UpgradeBackupBeside(const fs::path& history, int version) {
    assert(HasUpgradeBackup(version));
    for (const BesideFile& beside : kFilesBeside) {
        if (beside.role == BesideRole::UpgradeBackup && beside.version == version) {
            return Beside(history, beside.suffix);
        }
    }
    return Beside(history, (".v" + std::to_string(version) + ".bak").c_str());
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
    std::string leftovers;
    for (const BesideRole role :
         {BesideRole::WriteAheadLog, BesideRole::SharedIndex, BesideRole::RollbackJournal}) {
        const fs::path left = FileBeside(file, role);
        std::error_code error;
        if (fs::exists(fs::symlink_status(left, error))) {
            leftovers += (leftovers.empty() ? "" : " and ") + left.string();
        }
    }
    return leftovers;
}

TemporaryBeside::TemporaryBeside(const fs::path& file, Kind kind)
    : m_file(Beside(file, kind == Kind::NewHistory ? kNewHistorySuffix : kCopySuffix).string()) {
    if (m_file.Made()) ::fchmod(m_file.Fd(), CreationMode());
}

std::string TemporaryBeside::Error() const {
    return std::strerror(m_file.Error());
}

void RemoveStaleTemporaries(const fs::path& file) {
    const std::string base = file.filename().string();
    kelvara::RemoveStaleTemporaries(FolderOf(file), [&](std::string_view name) {
        if (name.substr(0, base.size()) != base) return false;
        const std::string_view rest = name.substr(base.size());
        if (rest.rfind(kNewHistorySuffix, 0) == 0) return true;
        // A backup's copy, also as an earlier release named it (".bak.tmp" and its journal).
        for (const BesideFile& beside : kFilesBeside) {
            if (beside.role != BesideRole::ImportBackup &&
                beside.role != BesideRole::UpgradeBackup) {
                continue;
            }
            if (rest.rfind(std::string(beside.suffix) + ".tmp", 0) == 0) return true;
        }
        return false;
    });
}

std::string ReadOnlyCause(const fs::path& file) {
    const fs::path folder = FolderOf(file);
    const fs::path shm = FileBeside(file, BesideRole::SharedIndex);
    struct stat status {};
    if (::stat(shm.c_str(), &status) == 0 && status.st_uid != ::geteuid() &&
        ::access(shm.c_str(), W_OK) != 0) {
        return shm.string() + " belongs to another user (uid " + std::to_string(status.st_uid) +
               ") and may not be written; that user's program must end, or the file be removed";
    }
    if (::access(file.c_str(), W_OK) != 0) return "the file may not be written (its permissions)";
    if (::access(folder.c_str(), W_OK) != 0) {
        return "the folder " + folder.string() +
               " may not be written, and a change needs to make its -wal and -shm files there";
    }
    if (::access(shm.c_str(), F_OK) == 0 && ::access(shm.c_str(), W_OK) != 0) {
        return shm.string() + " may not be written (its permissions)";
    }
    return {};
}

}  // namespace kelvara
