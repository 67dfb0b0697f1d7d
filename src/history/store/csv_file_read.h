// Reading a history CSV file for an import: its bytes through the CSV reader piece by piece,
// their SHA-256, and the proof that the file did not change while it was read (its identity,
// size and times the same before and after). Knows nothing of the stored history.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "history/csv_history.h"

namespace kelvara {

// What tells one version of a file from another.
struct FileReadStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;  // the last write
    std::int64_t changedNs = 0;   // the last change of any kind
    bool operator==(const FileReadStamp&) const = default;
};

enum class CsvFileStatus {
    Read,              // the reader saw every byte it needed; see read for what it found
    NotOpened,         // the file cannot be opened
    Folder,            // the name is a folder's
    ReadFailed,        // a read failed part way
    ChangedWhileRead,  // another program wrote or replaced the file meanwhile
};

struct CsvFileRead {
    CsvFileStatus status = CsvFileStatus::Read;
    // Unless Read: the file's name and what went wrong, as a command prints it.
    std::string failure;
    CsvReadResult read;       // when Read
    std::string sha256;       // of every byte read, and of nothing else
    std::uint64_t bytes = 0;  // how many were read

    bool Ok() const { return status == CsvFileStatus::Read; }
};

// A test's way in between two reads of the file: called after each read with the bytes read so
// far, before the next read.
struct CsvFileReadHooks {
    std::function<void(std::uint64_t bytesSoFar)> afterRead;
};

// Reads `file` (a regular file, or a pipe or device read as it comes) through HistoryCsvReader,
// stopping where the reader has seen enough, so that a file of any size costs one line of
// memory. A regular file must be the same before and after: same device and inode (also under
// its name, so a file replaced by a rename is seen), size, time of last write and of last
// change. Where the file was changed within the clock tick in which the reading began, a
// change after the first look can leave the times as they were: then the bytes are read a
// second time and must be the same.
CsvFileRead ReadHistoryCsvFile(const std::filesystem::path& file, const CsvReadOptions& options,
                               const CsvFileReadHooks& hooks = {});

}  // namespace kelvara
