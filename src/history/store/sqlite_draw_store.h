// The stored history in an SQLite database: loading with every row checked, storing one draw
// or a whole imported history, each change one transaction. Knows nothing of the command
// line or the window; SQLite stays behind this header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "history/draw_history.h"
#include "history/draw_store.h"

struct sqlite3;

namespace kelvara {

inline constexpr int kStoreSchemaVersion = 1;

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

class SqliteDrawStore final : public DrawStore {
  public:
    explicit SqliteDrawStore(std::filesystem::path file);
    ~SqliteDrawStore() override;
    SqliteDrawStore(const SqliteDrawStore&) = delete;
    SqliteDrawStore& operator=(const SqliteDrawStore&) = delete;

    const std::filesystem::path& File() const { return m_file; }
    // Where an import leaves the database it replaced: the file's name with ".bak" added.
    std::filesystem::path BackupFile() const;

    // Reads and checks the stored history; without a database, the built-in history. The file
    // is opened read-only. A file that fails its checks turns storing off (Refused), so that
    // it is never overwritten, moved or deleted. A file that cannot be read now (a FIFO, a
    // folder, a full disk, no permission) is reported with its cause, and a change fails
    // (Failed) without calling the file damaged. Paths are always file names, never URIs.
    HistoryLoad Load();
    // Load, for the window that holds the history: the file's checks apply as at start.
    std::optional<DrawHistory> Reload(std::string& error) override;

    // One transaction that first checks that the file is still the one that was read, that
    // its schema is the one this program writes, and that it still holds what the caller holds
    // (the draw count, and a corrected draw's numbers). Loads first when Load has not run.
    StoreOutcome StoreDraw(const DrawChange& change) override;

    // Replaces the whole stored history in one transaction, after copying the database as it
    // was to BackupFile(). `archive` holds 200 to DrawHistory::kMaxDraws valid draws.
    StoreOutcome ReplaceHistory(std::span<const DrawRecord> archive, BackupKind* backup = nullptr);

  private:
    // Unavailable: the file could not be read now (not a regular file, disk full, no
    // permission) though nothing says it is damaged; every change loads it again first.
    enum class State { NotLoaded, NoFile, Loaded, Damaged, Unavailable };

    // Whether a change may be written at all: the file loaded and found sound (loading it again
    // when it could not be read before). Stored when it may.
    StoreOutcome MayWrite();
    StoreOutcome OpenForWriting(std::span<const DrawRecord> seed, bool& created);
    StoreOutcome CreateSeeded(std::span<const DrawRecord> seed, bool& created);
    // Starts the write transaction on the file that was read, with its schema checked.
    StoreOutcome BeginChange(const char* what);
    // Commits, and makes sure the file committed to is still the one under the name.
    StoreOutcome EndChange(const std::string& what);
    StoreOutcome Fail(const std::string& what);
    StoreOutcome Backup();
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
