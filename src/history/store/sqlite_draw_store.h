// The stored history in an SQLite database: loading with every row checked, storing one draw
// or a whole imported history, each change one transaction. Knows nothing of the command
// line or the window; SQLite stays behind this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/draw_history.h"
#include "history/draw_store.h"

struct sqlite3;

namespace kelvara {

struct StoredRows;

// Version 2 keeps each draw's date, the corrections journal and the imports record; a
// version 1 file (draws only, dates by the schedule) is read as it is and upgraded on its
// first change.
inline constexpr int kStoreSchemaVersion = 2;
inline constexpr int kOldestReadVersion = 1;
// "KLVA": tells `file` and other tools what the database is.
inline constexpr int kStoreApplicationId = 0x4B4C5641;

enum class HistoryOrigin {
    BuiltIn,  // no database yet; the first change creates it, seeded with this history
    Stored,   // read from the database, every row checked
};

struct HistoryLoad {
    std::optional<DrawHistory> history;  // empty when the file failed its checks
    HistoryOrigin origin = HistoryOrigin::BuiltIn;
    std::string error;  // "FILE: row R (index I): what is wrong"

    bool Ok() const { return history.has_value(); }
};

// The newest 200 draws alone, for a command that uses nothing else.
struct RecentLoad {
    std::optional<RecentDraws> draws;  // empty when the file failed its checks
    int drawCount = 0;                 // of the whole history
    std::string error;

    bool Ok() const { return draws.has_value(); }
};

enum class BackupKind {
    None,    // there was no database to copy
    Copied,  // the previous database is at BackupFile()
};

// Which file a name led to when it was read: another file that takes the name (a copy put
// back, another history moved there) is not the history that was read.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One entry of the corrections journal: a draw's numbers before and after a change.
struct CorrectionEntry {
    std::int64_t id = 0;
    DrawIndex index = 0;
    DrawRecord old;
    DrawRecord replacement;
    std::string at;  // UTC, "2026-12-23T19:00:00Z"
    ChangeSource source = ChangeSource::Window;
    std::int64_t undoes = 0;  // an undo's entry names the entry it took back
};

// What an import tells the imports record about its file; the store adds when, the draw count
// and how many draws are off the schedule.
struct ImportFile {
    std::string file;
    std::string sha256;
    int lines = 0;
    // Moved, extra and skipped draws as the import counted them; below 0 the store counts the
    // draws whose date is not the schedule's.
    int offSchedule = -1;
};

struct ImportEntry {
    std::string file;
    std::string sha256;
    std::string at;
    int lines = 0;
    int draws = 0;
    int offSchedule = 0;
};

// The journal's word for where a correction came from: "command line", "window", "undo".
const char* SourceName(ChangeSource source);

class SqliteDrawStore final : public DrawStore {
  public:
    explicit SqliteDrawStore(std::filesystem::path file);
    ~SqliteDrawStore() override;
    SqliteDrawStore(const SqliteDrawStore&) = delete;
    SqliteDrawStore& operator=(const SqliteDrawStore&) = delete;

    const std::filesystem::path& File() const { return m_file; }
    // Where an import leaves the database it replaced: the file's name with ".bak" added.
    std::filesystem::path BackupFile() const;
    // Where the upgrade from version 1 leaves the file as it was: ".v1.bak" added.
    std::filesystem::path UpgradeBackupFile() const;

    // Reads and checks the stored history; without a database, the built-in history. The file
    // is opened read-only. A file that fails its checks turns storing off (Refused), so that
    // it is never overwritten, moved or deleted. A file that cannot be read now (a FIFO, a
    // folder, a full disk, no permission) is reported with its cause, and a change fails
    // (Failed) without calling the file damaged. Paths are always file names, never URIs.
    HistoryLoad Load();
    // Reads only the newest 200 rows, each checked, with the count and the index range of the
    // whole file checked in SQL. Storing still reads and checks the whole file first.
    RecentLoad LoadRecent();
    // Load, for the window that holds the history: the file's checks apply as at start.
    std::optional<DrawHistory> Reload(std::string& error) override;

    // One transaction that first checks that the file is still the one that was read, that
    // its schema is the one this program writes, and that it still holds what the caller holds
    // (the draw count, and a corrected draw's numbers). Loads first when Load has not run.
    StoreOutcome StoreDraw(const DrawChange& change) override;

    // Replaces the whole stored history in one transaction, after copying the database as it
    // was to BackupFile(). `archive` holds 200 to DrawHistory::kMaxDraws valid draws.
    // With `summary`, the import is recorded.
    StoreOutcome ReplaceHistory(const DrawHistory& history,
                                const std::optional<ImportFile>& summary,
                                BackupKind* backup = nullptr);
    // The same for draws on the schedule's dates, not recorded as an import.
    StoreOutcome ReplaceHistory(std::span<const DrawRecord> archive, BackupKind* backup = nullptr);

    // The corrections journal and the imports record, oldest first; empty for a file of
    // version 1 or no file. Empty with `error` set when they cannot be read.
    std::optional<std::vector<CorrectionEntry>> Corrections(std::string& error);
    std::optional<std::vector<ImportEntry>> Imports(std::string& error);
    // The newest correction that is no undo and was not taken back yet; none when there is none.
    std::optional<CorrectionEntry> NewestUndoable(std::string& error);

  private:
    // Unavailable: the file could not be read now (not a regular file, disk full, no
    // permission) though nothing says it is damaged; every change loads it again first.
    enum class State { NotLoaded, NoFile, Loaded, Damaged, Unavailable };

    // Reads the file; with `tail`, only its newest `lastRows` rows, into `tail` (the load then
    // holds a history only when it is the built-in one).
    HistoryLoad LoadRows(int lastRows, StoredRows* tail);
    // Whether a change may be written at all: the file loaded and found sound (loading it again
    // when it could not be read before). Stored when it may.
    StoreOutcome MayWrite();
    StoreOutcome OpenForWriting(const DrawHistory& seed, bool& created);
    StoreOutcome CreateSeeded(const DrawHistory& seed, bool& created);
    // Inside the change's transaction: a version 1 file is copied to UpgradeBackupFile() and
    // becomes version 2.
    StoreOutcome UpgradeIfOld();
    // Starts the write transaction on the file that was read, with its schema checked.
    StoreOutcome BeginChange(const char* what);
    // Commits, and makes sure the file committed to is still the one under the name.
    StoreOutcome EndChange(const std::string& what);
    StoreOutcome Fail(const std::string& what);
    StoreOutcome Backup(const std::filesystem::path& to);
    // A connection that only reads, as Load reads (unchanging for a file it may not write).
    std::string OpenReader(sqlite3*& db) const;
    void CloseWriter();

    std::filesystem::path m_file;
    State m_state = State::NotLoaded;
    std::string m_damage;                    // the load error, repeated when storing is refused
    std::optional<FileIdentity> m_identity;  // the file read; empty before a file exists
    // Open only during a change: a connection kept open would keep the -wal file of a
    // history that another file replaces under its name.
    sqlite3* m_writer = nullptr;
};

}  // namespace kelvara
