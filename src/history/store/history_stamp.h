// What tells a history file changed by another program from the one that was read: the
// identity, size and time of change of the file and of its write-ahead log, all zero for one
// that is not there. Taken before a reading, a stamp that differs later means a change the
// reading may not have seen. Header only: the window library, which has no store of its own,
// takes stamps too.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvara {

struct HistoryFileStamp {
    struct File {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t changedNs = 0;
        bool operator==(const File&) const = default;
    };
    std::array<File, 2> files{};  // the history, its write-ahead log
    bool operator==(const HistoryFileStamp&) const = default;
};

inline HistoryFileStamp StampOfHistoryFile(const std::string& file) {
    HistoryFileStamp stamp;
    const std::array<std::string, 2> names{file, file + "-wal"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        struct stat status {};
        if (::stat(names[i].c_str(), &status) != 0) continue;
        stamp.files[i] = {
            status.st_dev, status.st_ino, status.st_size,
            std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
    }
    return stamp;
}

}  // namespace kelvara
