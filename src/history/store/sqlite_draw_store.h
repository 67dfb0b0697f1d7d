// The stored history in an SQLite database: loading with every row checked, storing one draw
// or a whole imported history, each change one transaction, and whether the file changed
// since it was read. Made of parts: the schema and its migrations (store_schema.h), the row
// reader (row_reader.h), the journal (store_journal.h), the file's placement and identity
// (file_placement.h), on one owning connection type (sqlite_connection.h). Knows nothing of
// the command line or the window; SQLite's own header stays behind this one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "history/draw_history.h"
#include "history/draw_store.h"
#include "history/store/file_placement.h"
#include "history/store/sqlite_connection.h"
#include "history/store/store_journal.h"
#include "history/store/store_schema.h"

namespace kelvara {

struct StoredRows;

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

// What history undo took back, or why nothing.
struct UndoOutcome {
    StoreOutcome outcome;    // Stored, or why nothing was changed
    CorrectionEntry undone;  // when stored: the entry taken back (a Correction or an Addition)
};

class SqliteDrawStore final : public DrawStore {
  public:
    explicit SqliteDrawStore(std::filesystem::path file);
    SqliteDrawStore(const SqliteDrawStore&) = delete;
    SqliteDrawStore& operator=(const SqliteDrawStore&) = delete;

    const std::filesystem::path& File() const { return m_file; }
    // Where an import leaves the database it replaced: the file's name with ".bak" added,
    // beside the file the name leads to (as every file kept beside the history).
    std::filesystem::path BackupFile() const;
    // Where the upgrade of a file of an older `version` leaves it as it was: ".v1.bak" added
    // for version 1 (the list of files beside the history names each). Where that name holds
    // an earlier backup that is not the same copy, it is kept, and the copy takes the next
    // free `number` (".v1.2.bak").
    std::filesystem::path UpgradeBackupFile(int version, int number = 1) const;

    // Reads and checks the stored history; without a database, the built-in history. The file
    // is read alone, by a connection that leaves no -wal or -shm behind where it may remove
    // them (a file this process may write, with no log that holds changes): another program's
    // log is read, never folded into the file. A file that fails its checks turns storing off
    // (Refused), so that it is never overwritten, moved or deleted. A file that cannot be read now
    // (a FIFO, a folder, a full disk, no permission) is reported with its cause, and a change fails
    // (Failed) without calling the file damaged. Paths are always file names, never URIs.
    // Never throws for what a file holds: a damaged file is reported in the load's error.
    HistoryLoad Load();
    // Reads only the newest 200 rows, each checked (the first one's day against the row
    // before it), with the count and the index range of the whole file checked in SQL.
    // Storing still reads and checks the whole file first.
    RecentLoad LoadRecent();
    // Load, for the window that holds the history: the file's checks apply as at start.
    std::optional<DrawHistory> Reload(std::string& error) override;
    // Whether the last reading found no file: the built-in history was given.
    bool ReadBuiltIn() const override { return m_state == State::NoFile; }
    // Whether the file or its write-ahead log is not as it stood just before the last Load,
    // LoadRecent or Reload (written, replaced, removed or made), by identity, size and time of
    // change. True before any reading.
    bool ChangedSinceRead() override;

    // One transaction that first checks that the file is still the one that was read, that
    // its schema is one this program writes (an older version is taken to the newest in the
    // same transaction, after a copy to UpgradeBackupFile), and that it still holds what the
    // caller holds (the draw count, and a corrected draw's numbers). An appended draw's date
    // must come after the stored newest draw's date and lie within the days a draw may fall
    // on (draw_date_range.h), else it is Refused. Each change is journalled in the same
    // transaction (an appended draw as an Addition): when the journal cannot take it, nothing
    // is stored. A correction to the numbers the draw holds already writes nothing and is
    // Stored. Whatever cannot be written is told before anything is made beside the file
    // (ReadOnlyCause): a change that fails leaves nothing behind. Loads first when Load has
    // not run.
    StoreOutcome StoreDraw(const DrawChange& change) override;

    // Replaces the whole stored history in one transaction, after copying the database as it
    // was to BackupFile(). `archive` holds 200 to DrawHistory::kMaxDraws valid draws, each on a
    // day a draw may fall on (else Refused). The journal starts anew (JournalKind::ImportStart)
    // and with `summary` the import is recorded.
    StoreOutcome ReplaceHistory(const DrawHistory& history,
                                const std::optional<ImportFile>& summary,
                                BackupKind* backup = nullptr);
    // The same for draws on the schedule's dates, not recorded as an import.
    StoreOutcome ReplaceHistory(std::span<const DrawRecord> archive, BackupKind* backup = nullptr);

    // A change of the tickets or the prize tables (ticket_store.h), in one transaction with
    // every check of a draw change made first: the file the one read, its schema this
    // program's (an older version copied and upgraded), its draws a history. `steps` run on
    // the writer's connection; the change is committed when they give Stored. Anything else
    // is rolled back: a Failed outcome with the file and SQLite's reason added to its own,
    // another with the file named before it. Draw changes and imports settle the tickets of
    // the draws they change in their own transaction (ticket_rows.h).
    using ChangeSteps = std::function<StoreOutcome(sqlite3* db)>;
    StoreOutcome StoreChange(const std::string& what, const ChangeSteps& steps);
    // `read` on a connection that only reads the file, as Load reads it; true with nothing
    // read when there is no file. False with `error` when the file cannot be opened (said of
    // it) or `read` fails (as it says; SQLite's message where it leaves `error` empty).
    using ReadSteps = std::function<bool(sqlite3* db, std::string& error)>;
    bool ReadWith(const ReadSteps& read, std::string& error);

    // The corrections journal and the imports record, oldest first; empty for a file of
    // version 1 or no file. Empty with `error` set when they cannot be read: a file that is no
    // regular file, or whose version or id this program does not read, is refused in the words
    // of Load; a damaged entry is named.
    std::optional<std::vector<CorrectionEntry>> Corrections(std::string& error);
    std::optional<std::vector<ImportEntry>> Imports(std::string& error);
    // What UndoNewestChange would take back now, found as it finds it; empty with `error` set
    // when the journal cannot be read.
    std::optional<UndoSearch> NewestUndoable(std::string& error);
    // history undo: in one transaction, takes back the newest change not taken back yet since
    // the history was last replaced whole (FindNewestUndoable), as long as the draw still
    // holds what the change left: a correction gets its old numbers again, an added draw (the
    // newest) is taken away. Journalled as an undo of that entry. Refused, with nothing
    // changed, when there is none (saying so where an import stands in the way) or the draw
    // has changed since.
    UndoOutcome UndoNewestChange();

  private:
    // Unavailable: the file could not be read now (not a regular file, disk full, no
    // permission) though nothing says it is damaged; every change loads it again first.
    enum class State { NotLoaded, NoFile, Loaded, Damaged, Unavailable };

    // What a step of a change did. A step that cannot go on ends the change instead, with
    // the change's outcome (never Stored).
    enum class StepDone {
        MayWrite,  // the file was read and found sound, or there is none yet
        Opened,    // the writer is open on the file that was read
        Created,   // a new history, seeded, was put in place and the writer opened on it
        Begun,     // the write lock is held and the schema is the one this program writes
        Upgraded,  // the same, after an older file was copied and taken to the newest version
        Copied,    // the file as it stood was copied beside it
    };
    class Step {
      public:
        // Implicit, so that a step returns what it did, or the outcome that ends the change.
        Step(StepDone done) : m_done(done) {}
        Step(StoreOutcome ending) : m_ending(std::move(ending)) {}
        bool Ends() const { return m_ending.has_value(); }
        StepDone Done() const { return m_done; }
        const StoreOutcome& Ending() const { return *m_ending; }

      private:
        StepDone m_done = StepDone::MayWrite;
        std::optional<StoreOutcome> m_ending;
    };

    // Reads the file; with `tail`, only its newest `lastRows` rows, into `tail` (the load then
    // holds a history only when it is the built-in one).
    HistoryLoad LoadRows(int lastRows, StoredRows* tail);
    // LoadRows, with the stamp that ChangedSinceRead compares taken just before.
    HistoryLoad ReadForCaller(int lastRows, StoredRows* tail);
    // Whether a change may be written at all: the file loaded and found sound (loading it again
    // when it could not be read before).
    Step MayWrite();
    // Opens `writer` on the history; creates it first, seeded, when there is none.
    Step OpenForWriting(sqlite::Connection& writer, const DrawHistory& seed);
    Step CreateSeeded(const DrawHistory& seed);
    // Starts the write transaction on the file that was read, with its schema checked; a file
    // of an older version is copied to UpgradeBackupFile() and taken to the newest version.
    Step BeginChange(sqlite::Connection& writer, const char* what);
    // Commits, closes the writer, and makes sure the file committed to is still the one
    // under the name.
    StoreOutcome EndChange(sqlite::Connection& writer, const std::string& what);
    // Failed, naming the file and what failed, with the writer's own reason; a transaction
    // still open is rolled back and the writer closed.
    StoreOutcome Fail(sqlite::Connection& writer, const std::string& what);
    StoreOutcome Fail(const std::string& what) const;
    // Changed: the name leads to another file than the one read.
    StoreOutcome Replaced();
    // Copies the history as it stands into the new file `copy`, synced; what failed, else
    // empty.
    std::string CopyInto(const std::filesystem::path& copy) const;
    // Copies the history as it stands to `to` (replacing what was there), under the writer's
    // lock.
    Step Backup(sqlite::Connection& writer, const std::filesystem::path& to);
    // The same to the first free upgrade backup of `version`, or none where the newest one
    // there is the same copy; a backup made is taken away again if the change fails.
    Step UpgradeBackup(sqlite::Connection& writer, int version);
    // A connection that only reads, as Load reads; refused in Load's words where the file is
    // no regular file or its version is not one this program reads.
    sqlite::Connection OpenReader(std::string& error) const;

    std::filesystem::path m_file;
    State m_state = State::NotLoaded;
    std::string m_damage;  // the load error, repeated when storing is refused
    // The file that was read and checked, whose name a change must still lead to; empty
    // before a file exists.
    std::optional<FileStamp> m_checked;
    // The file and its log as they stood before the last reading a caller was given.
    std::optional<HistoryStamp> m_read;
    // An upgrade backup made by the change under way, removed unless the change is stored.
    std::optional<std::filesystem::path> m_madeBackup;
    friend class ChangeUnderWay;
};

}  // namespace kelvara
