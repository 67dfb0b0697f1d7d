// The history file's placement and identity: the files the store keeps beside it (one list),
// the stamp that tells which file a name leads to and whether it changed, where a name
// through symbolic links really is, the temporaries made beside it and those that killed runs
// left, and why a file may not be written. Plain POSIX; knows nothing of SQLite or of what
// the files hold.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "history/store/locked_temporary.h"

namespace kelvara {

// What a file beside the history is for.
enum class BesideRole {
    WriteAheadLog,    // "-wal": committed changes not yet in the file itself
    SharedIndex,      // "-shm": the log's index, shared by every connection
    RollbackJournal,  // "-journal": a change of a rollback-journal file that was cut off
    ImportBackup,     // ".bak": the history as it was before the last import
    UpgradeBackup,    // ".v1.bak", ".v2.bak": a file of that version as it was before its
                      // upgrade
};

struct BesideFile {
    const char* suffix;  // added to the history's name
    BesideRole role;
    int version = 0;  // of an upgrade backup: the schema version of the file it keeps
};

// Every file the store keeps beside the history, and nothing else: a name the store makes or
// reads beside the history is in this list (its temporaries apart, which never stay), or
// follows from it (a later upgrade backup of a version, the -wal, -shm and -journal a tool
// makes beside a backup). No output of the program may be any of them (KeptFileAt). A new
// schema version adds the backup of the version it upgrades (".v2.bak" for version 3); the
// schema's table of migrations does not build without it.
inline constexpr std::array<BesideFile, 6> kFilesBeside{{
    {"-wal", BesideRole::WriteAheadLog},
    {"-shm", BesideRole::SharedIndex},
    {"-journal", BesideRole::RollbackJournal},
    {".bak", BesideRole::ImportBackup},
    {".v1.bak", BesideRole::UpgradeBackup, 1},
    {".v2.bak", BesideRole::UpgradeBackup, 2},
}};

// Whether the list has the backup that the upgrade of a file of `version` leaves.
constexpr bool HasUpgradeBackup(int version) {
    for (const BesideFile& beside : kFilesBeside) {
        if (beside.role == BesideRole::UpgradeBackup && beside.version == version) return true;
    }
    return false;
}

// Every name below is beside the file the history's name leads to through symbolic links
// (LinkTarget), where SQLite keeps the history's -wal and -shm: a history named by a link keeps
// its backups and temporaries beside the real file.

// The history's name with the suffix of `role` added (the first upgrade backup's for
// UpgradeBackup).
std::filesystem::path FileBeside(const std::filesystem::path& history, BesideRole role);
// Where the upgrade of a file of `version` leaves it as it was (HasUpgradeBackup(version)): the
// list's name, or with `number` above 1 the next free one after it (".v1.2.bak" for 2), so
// that an older backup of that version is never replaced.
std::filesystem::path UpgradeBackupBeside(const std::filesystem::path& history, int version,
                                          int number = 1);

// The file's name with `suffix` added.
std::filesystem::path Beside(const std::filesystem::path& file, const char* suffix);

// The folder that holds `file` ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Whether the history's write-ahead log exists and holds anything.
bool HasWriteAheadLog(const std::filesystem::path& history);

// Which file the store keeps for the history `file` is, when it is one: the history itself, a
// file of the list (also an upgrade backup of a later number), or the -wal, -shm or -journal of
// a backup, which a tool that opens the backup makes and which may hold its last changes.
// By device and inode where `file` exists, by its name (links followed) where it does not yet.
// Beside the history's name and beside the file it leads to, so that a backup an earlier
// release left beside a link is kept too. Empty when `file` is none of them; `history` empty
// keeps nothing.
struct KeptFile {
    std::filesystem::path path;  // the kept file's name, as the history's name gives it
    bool isHistory = false;      // the history itself, not a file beside it
};
std::optional<KeptFile> KeptFileAt(const std::filesystem::path& history,
                                   const std::filesystem::path& file);

// Writes what the kernel holds of a file (`flags` O_RDONLY) or folder (O_RDONLY | O_DIRECTORY)
// to the disk.
bool SyncPath(const std::filesystem::path& path, int flags);

// Which file a name leads to, and how it stood: its identity (device and inode), size and
// time of change. Two stamps of one file differ when it was written; SameFile tells whether a
// name still leads to the same file, written or not.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

inline bool SameFile(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode;
}
// The same where either may be no file at all: two names that lead nowhere are the same.
inline bool SameFile(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b) {
    return a.has_value() == b.has_value() && (!a || SameFile(*a, *b));
}

// The file a name leads to now (through symbolic links); empty when there is none.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// The history file and its write-ahead log as they stood, empty for one that is not there
// (an empty log too, which a reader makes and the last connection removes): a stamp that
// differs later means a change that a reading made before may not have seen (written,
// replaced whole or removed). The log's shared index, which every reader touches, is left
// out.
struct HistoryStamp {
    std::optional<FileStamp> file;
    std::optional<FileStamp> log;

    friend bool operator==(const HistoryStamp&, const HistoryStamp&) = default;
};

HistoryStamp StampOfHistory(const std::filesystem::path& file);

// The file a name leads to through any symbolic links, even when that file does not exist
// yet, so that a history named by a dangling link is made where the link points.
std::filesystem::path LinkTarget(std::filesystem::path file);

// What keeps a new history from being made under this name: what an earlier history of the
// name left beside it that may hold its last changes, which SQLite would apply to the new one
// (a log or journal that is not empty), or that a running program shares (the log's index,
// locked while a connection has it open). An empty log, an empty journal and an index no
// program has open hold nothing, and SQLite starts the new history's own over them. Their names
// joined by "and", with why; empty when the way is clear.
std::string LeftoversBeside(const std::filesystem::path& file);

// A temporary file in the folder of `file` while a history or a backup is made or copied,
// locked while in use, made with the mode a new file would get, removed with the object unless
// kept. Its name is short and the history's own name plays no part in it, so that it fits in
// the folder whenever the history's name and its -journal do.
class TemporaryBeside {
  public:
    enum class Kind {
        NewHistory,  // ".kelvara-new-XXXXXX": a new history, linked into place whole
        Copy,        // ".kelvara-copy-XXXXXX": a backup, linked or renamed into place whole
    };
    TemporaryBeside(const std::filesystem::path& file, Kind kind);

    bool Made() const { return m_file.Made(); }
    std::string Error() const;
    const std::filesystem::path& Path() const { return m_file.Path(); }
    // The file was renamed into place: it is not removed with the object.
    void Keep() { m_file.Keep(); }

  private:
    LockedTemporary m_file;
};

// Removes the temporary files that killed runs left beside the history (beside its name and
// beside the file it leads to). Names of earlier releases ("NAME.new-XXXXXX", "NAME.bak.tmp-*",
// ".new-PID", ".bak.tmp" and their journals) go the same way.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// Why a change could not write the history, in the words of its real cause: a shared index of
// another user's, the file, its -wal or -shm, or the folder where those must still be made;
// empty when none of them stands in the way. Asked before a change opens the file, so that a
// change that may not write makes nothing beside it either.
std::string ReadOnlyCause(const std::filesystem::path& file);

// Whether a write to the file failed at the process's file size limit (ulimit -f): its size
// stands within one page of the limit. For a failure whose system cause SQLite has lost (a
// rollback-journal commit that could not write its pages reports no errno).
bool AtFileSizeLimit(const std::filesystem::path& file);

}  // namespace kelvara
