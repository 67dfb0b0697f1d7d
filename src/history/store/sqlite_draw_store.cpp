#include "history/store/sqlite_draw_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "history/builtin_history.h"
#include "history/store/sqlite_connection.h"

namespace kelvara {
namespace fs = std::filesystem;
namespace {

using sqlite::Exec;
using sqlite::FileUri;
using sqlite::FolderOf;
using sqlite::HasWriteAheadLog;
using sqlite::kBusyTimeoutMs;
using sqlite::LiteralName;
using sqlite::PassingCause;
using sqlite::Statement;
using sqlite::SyncPath;
using sqlite::SystemError;

bool InsertDraws(sqlite3* db, std::span<const DrawRecord> archive) {
    Statement insert(db, "INSERT INTO draws(idx, n1, n2, n3, n4, n5) VALUES (?, ?, ?, ?, ?, ?)");
    if (!insert.Prepared()) return false;
    for (std::size_t d = 0; d < archive.size(); ++d) {
        sqlite3_bind_int(insert.Get(), 1, static_cast<int>(d));
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            sqlite3_bind_int(insert.Get(), i + 2, archive[d].numbers[i]);
        }
        if (insert.Step() != SQLITE_DONE) return false;
        sqlite3_reset(insert.Get());
    }
    return true;
}

// The checks every row of a stored history must pass. Returns the problem, empty when the
// rows make a history.
std::string ReadRows(sqlite3* db, std::vector<DrawRecord>& archive) {
    Statement version(db, "PRAGMA user_version");
    if (!version.Prepared() || version.Step() != SQLITE_ROW) {
        return std::string("cannot be read: ") + sqlite3_errmsg(db);
    }
    const int schema = sqlite3_column_int(version.Get(), 0);
    if (schema == 0) {
        Statement tables(db, "SELECT count(*) FROM sqlite_master");
        if (tables.Prepared() && tables.Step() == SQLITE_ROW &&
            sqlite3_column_int(tables.Get(), 0) == 0) {
            return "is an empty database, not a Kelvara history";
        }
        return "is not a Kelvara history (it has no schema version)";
    }
    if (schema != kStoreSchemaVersion) {
        return "schema version " + std::to_string(schema) +
               " is not known; this program reads version " + std::to_string(kStoreSchemaVersion);
    }
    Statement rows(db, "SELECT idx, n1, n2, n3, n4, n5 FROM draws ORDER BY idx");
    if (!rows.Prepared()) return std::string("has no draw table: ") + sqlite3_errmsg(db);

    int row = 0;
    int rc = SQLITE_ROW;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        ++row;
        const DrawIndex expected = row - 1;
        // Made only for a bad row: the good ones are read at full speed.
        const auto where = [&] {
            return "row " + std::to_string(row) + " (index " +
                   (sqlite3_column_type(rows.Get(), 0) == SQLITE_INTEGER
                        ? std::to_string(sqlite3_column_int64(rows.Get(), 0))
                        : std::string("not a number")) +
                   "): ";
        };
        if (row > DrawHistory::kMaxDraws) {
            return where() + "more than " + std::to_string(DrawHistory::kMaxDraws) +
                   " draws, the most the calendar supports";
        }
        // Each value fetched once and read on this connection's one thread: the value calls
        // skip the statement's checks that every column call repeats.
        std::array<sqlite3_value*, kNumbersPerDraw + 1> values;
        for (int c = 0; c <= kNumbersPerDraw; ++c) {
            values[c] = sqlite3_column_value(rows.Get(), c);
            if (sqlite3_value_type(values[c]) != SQLITE_INTEGER) {
                return where() + sqlite3_column_name(rows.Get(), c) + " is not a whole number";
            }
        }
        if (sqlite3_value_int64(values[0]) != expected) {
            return where() + "index " + std::to_string(expected) +
                   " was expected: the indices have a gap";
        }
        DrawRecord record;
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const sqlite3_int64 n = sqlite3_value_int64(values[i + 1]);
            if (n < kLowestNumber || n > kHighestNumber) {
                return where() + "number " + std::to_string(n) + " is outside 1 to 35";
            }
            if (record.Contains(static_cast<int>(n))) {
                return where() + "number " + std::to_string(n) + " appears twice";
            }
            record.numbers[i] = static_cast<std::uint8_t>(n);
        }
        archive.push_back(record);
    }
    if (rc != SQLITE_DONE) return std::string("cannot be read: ") + sqlite3_errmsg(db);
    if (row < DrawHistory::kRingSlots) {
        return "holds " + std::to_string(row) + " draws; a history needs at least " +
               std::to_string(DrawHistory::kRingSlots);
    }
    return {};
}

// `passing` is set when the problem lies with the disk, the file system or the permissions
// rather than with the file's contents, so that a sound file is not called damaged.
std::string ReadDatabase(const std::string& name, int flags, std::vector<DrawRecord>& archive,
                         std::string* passing = nullptr) {
    sqlite3* db = nullptr;
    // One thread per connection: no locking of SQLite's own on every column read.
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string what = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        if (passing != nullptr && db != nullptr) {
            *passing = PassingCause(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
        }
        const std::string system = db != nullptr ? SystemError(db) : std::string();
        sqlite3_close_v2(db);
        return "cannot be opened: " + what + system;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    archive.reserve(DrawHistory::kMaxDraws);
    // One read transaction, so that every row comes from the same committed state.
    Exec(db, "BEGIN");
    std::string problem = ReadRows(db, archive);
    if (!problem.empty()) {
        const int code = sqlite3_extended_errcode(db);
        const std::string cause = PassingCause(code, sqlite3_system_errno(db));
        if ((code & 0xff) != SQLITE_OK && (code & 0xff) != SQLITE_ROW && !cause.empty()) {
            problem += SystemError(db);
            if (passing != nullptr) *passing = cause;
        }
    }
    Exec(db, "COMMIT");
    sqlite3_close_v2(db);
    return problem;
}

// Inside a write transaction: the schema this program writes, and how many draws there are.
// Returns -1 when the database is not one this program may write to.
int StoredDrawCount(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    if (!version.Prepared() || version.Step() != SQLITE_ROW ||
        sqlite3_column_int(version.Get(), 0) != kStoreSchemaVersion) {
        return -1;
    }
    Statement count(db, "SELECT count(*), coalesce(max(idx), -1) FROM draws");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return -1;
    const int rows = sqlite3_column_int(count.Get(), 0);
    if (sqlite3_column_int(count.Get(), 1) != rows - 1) return -1;
    return rows;
}

}  // namespace

SqliteDrawStore::SqliteDrawStore(fs::path file) : m_file(std::move(file)) {}

SqliteDrawStore::~SqliteDrawStore() {
    CloseWriter();
}

fs::path SqliteDrawStore::BackupFile() const {
    fs::path backup = m_file;
    backup += ".bak";
    return backup;
}

void SqliteDrawStore::CloseWriter() {
    if (m_writer != nullptr) sqlite3_close_v2(m_writer);
    m_writer = nullptr;
}

HistoryLoad SqliteDrawStore::Load() {
    HistoryLoad load;
    auto damaged = [&](const std::string& what) {
        m_state = State::Damaged;
        m_damage = m_file.string() + ": " + what;
        load.error = m_damage;
        return load;
    };

    std::error_code error;
    const fs::file_status status = fs::status(m_file, error);
    if (status.type() == fs::file_type::not_found) {
        m_state = State::NoFile;
        load.history = BuiltInHistory();
        load.origin = HistoryOrigin::BuiltIn;
        return load;
    }
    auto unavailable = [&](const std::string& what) {
        // Nothing is wrong with the contents: the next change tries again.
        m_state = State::Unavailable;
        m_damage = m_file.string() + ": " + what;
        load.error = m_damage;
        return load;
    };
    if (error) return unavailable("cannot be read: " + error.message());
    switch (status.type()) {
        case fs::file_type::regular:
            break;
        case fs::file_type::directory:
            return unavailable("is a folder, not a history");
        case fs::file_type::fifo:
            return unavailable("is a FIFO (a named pipe), not a history file");
        case fs::file_type::character:
        case fs::file_type::block:
            return unavailable("is a device, not a history file");
        case fs::file_type::socket:
            return unavailable("is a socket, not a history file");
        default:
            return unavailable("is not a regular file, so not a history");
    }

    std::vector<DrawRecord> archive;
    std::string passing;
    std::string problem =
        ReadDatabase(LiteralName(m_file), SQLITE_OPEN_READONLY, archive, &passing);
    // A WAL database in a folder this program may not write to cannot get its shared-memory
    // file. With no write-ahead log present the file alone is the whole history, so it is
    // read as unchanging.
    if (!problem.empty() && problem.find("readonly") != std::string::npos &&
        !HasWriteAheadLog(m_file)) {
        archive.clear();
        passing.clear();
        problem = ReadDatabase(FileUri(m_file) + "?immutable=1",
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, archive, &passing);
    }
    if (!problem.empty() && !passing.empty()) {
        return unavailable(problem + "; " + passing + ", the file itself was not found damaged");
    }
    if (!problem.empty()) return damaged(problem);

    m_state = State::Loaded;
    load.history = DrawHistory::FromArchive(std::move(archive));
    load.origin = HistoryOrigin::Stored;
    return load;
}

std::optional<DrawHistory> SqliteDrawStore::Reload(std::string& error) {
    HistoryLoad load = Load();
    error = load.error;
    return std::move(load.history);
}

StoreOutcome SqliteDrawStore::MayWrite() {
    if (m_state == State::NotLoaded || m_state == State::Unavailable) Load();
    if (m_state == State::Damaged) {
        return {StoreStatus::Refused, m_damage + "; storing is off until the file is repaired"};
    }
    if (m_state == State::Unavailable) return {StoreStatus::Failed, m_damage};
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::Fail(const std::string& what) {
    StoreOutcome outcome;
    outcome.status = StoreStatus::Failed;
    outcome.reason = m_file.string() + ": " + what;
    if (m_writer != nullptr) {
        outcome.reason += std::string(": ") + sqlite3_errmsg(m_writer) + SystemError(m_writer);
        if (sqlite3_get_autocommit(m_writer) == 0) Exec(m_writer, "ROLLBACK");
    }
    // After a failure the next change starts on a fresh connection.
    CloseWriter();
    return outcome;
}

StoreOutcome SqliteDrawStore::CreateSeeded(std::span<const DrawRecord> seed, bool& created) {
    created = false;
    const fs::path folder = FolderOf(m_file);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Fail("cannot create the folder " + folder.string() + ": " + error.message());

    // Built under a name of its own and linked into place whole, so that the history file is
    // either absent or complete, even when this process dies while making it.
    fs::path building = m_file;
    building += ".new-" + std::to_string(::getpid());
    fs::path buildingJournal = building;
    buildingJournal += "-journal";
    fs::remove(building, error);
    fs::remove(buildingJournal, error);

    sqlite3* db = nullptr;
    const int openRc =
        sqlite3_open_v2(LiteralName(building).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string what;
    if (openRc != SQLITE_OK) {
        what = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    } else if (!Exec(db, "PRAGMA synchronous=FULL") ||
               !Exec(db, "PRAGMA user_version=1") ||  // kStoreSchemaVersion
               !Exec(db, "BEGIN") ||
               !Exec(db,
                     "CREATE TABLE draws(idx INTEGER PRIMARY KEY, n1 INTEGER NOT NULL, "
                     "n2 INTEGER NOT NULL, n3 INTEGER NOT NULL, n4 INTEGER NOT NULL, "
                     "n5 INTEGER NOT NULL)") ||
               !InsertDraws(db, seed) || !Exec(db, "COMMIT") ||
               !Exec(db, "PRAGMA journal_mode=WAL")) {
        what = sqlite3_errmsg(db);
    }
    static_assert(kStoreSchemaVersion == 1, "the schema statement above writes version 1");
    sqlite3_close_v2(db);
    if (what.empty() && !SyncPath(building, O_RDONLY)) what = std::strerror(errno);
    if (!what.empty()) {
        fs::remove(building, error);
        fs::remove(buildingJournal, error);
        return Fail("cannot create the history: " + what);
    }

    if (::link(building.c_str(), m_file.c_str()) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        // A file system without hard links: a rename, as long as nothing is there yet.
        if (!fs::exists(m_file, error)) {
            fs::rename(building, m_file, error);
            created = !error;
        }
        if (!created) {
            const std::string reason = error ? error.message() : std::strerror(errno);
            fs::remove(building, error);
            return Fail("cannot create the history: " + reason);
        }
    }
    fs::remove(building, error);
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::OpenForWriting(std::span<const DrawRecord> seed, bool& created) {
    created = false;
    if (m_writer != nullptr) return {StoreStatus::Stored, {}};
    std::error_code error;
    if (!fs::exists(m_file, error)) {
        StoreOutcome made = CreateSeeded(seed, created);
        if (!made.Ok()) return made;
    }
    if (sqlite3_open_v2(LiteralName(m_file).c_str(), &m_writer,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        return Fail("cannot be opened for writing");
    }
    sqlite3_busy_timeout(m_writer, kBusyTimeoutMs);
    if (!Exec(m_writer, "PRAGMA journal_mode=WAL") || !Exec(m_writer, "PRAGMA synchronous=FULL")) {
        return Fail("cannot be prepared for writing");
    }
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::StoreDraw(DrawIndex index, const DrawRecord& record, int drawCount) {
    if (StoreOutcome allowed = MayWrite(); !allowed.Ok()) return allowed;
    const bool append = index == drawCount;
    if (!IsValidDraw(record)) return Fail("not five distinct numbers from 1 to 35");
    if (append && drawCount >= DrawHistory::kMaxDraws) {
        return Fail("the history holds " + std::to_string(drawCount) +
                    " draws, the most the calendar supports");
    }
    if (!append && (index < drawCount - DrawHistory::kRingSlots || index >= drawCount)) {
        return Fail("draw " + std::to_string(index) + " is not one of the last 200 draws");
    }

    const DrawHistory builtIn = BuiltInHistory();
    bool created = false;
    if (StoreOutcome opened = OpenForWriting(builtIn.DrawArchive(), created); !opened.Ok()) {
        return opened;
    }
    if (!Exec(m_writer, "BEGIN IMMEDIATE")) return Fail("cannot start a change");
    const int stored = StoredDrawCount(m_writer);
    if (stored < 0) return Fail("no longer holds a history this program can write");
    if (stored != drawCount) {
        Exec(m_writer, "ROLLBACK");
        return {StoreStatus::Changed,
                m_file.string() + ": another program changed the history meanwhile (it holds " +
                    std::to_string(stored) + " draws, not " + std::to_string(drawCount) +
                    "); nothing was written"};
    }
    Statement change(m_writer, append ? "INSERT INTO draws(n1, n2, n3, n4, n5, idx) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"
                                      : "UPDATE draws SET n1 = ?, n2 = ?, n3 = ?, n4 = ?, "
                                        "n5 = ? WHERE idx = ?");
    if (!change.Prepared()) return Fail("cannot store draw " + std::to_string(index));
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(change.Get(), i + 1, record.numbers[i]);
    }
    sqlite3_bind_int(change.Get(), kNumbersPerDraw + 1, index);
    if (change.Step() != SQLITE_DONE || sqlite3_changes(m_writer) != 1) {
        return Fail("cannot store draw " + std::to_string(index));
    }
    if (!Exec(m_writer, "COMMIT")) return Fail("cannot store draw " + std::to_string(index));
    m_state = State::Loaded;
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::Backup() {
    const fs::path copying = sqlite::Beside(BackupFile(), ".tmp");
    std::error_code error;
    fs::remove(copying, error);
    // The writer holds the write lock but has written nothing yet, so a reader of its own
    // sees exactly the committed history that the import replaces.
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    std::string what;
    if (sqlite3_open_v2(LiteralName(m_file).c_str(), &source, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        what = source != nullptr ? sqlite3_errmsg(source) : "out of memory";
    } else if (sqlite3_open_v2(LiteralName(copying).c_str(), &target,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        what = target != nullptr ? sqlite3_errmsg(target) : "out of memory";
    } else if (sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
               copy == nullptr) {
        what = sqlite3_errmsg(target);
    } else {
        const int stepRc = sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        if (stepRc != SQLITE_DONE) what = sqlite3_errstr(stepRc);
    }
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (what.empty() && !SyncPath(copying, O_RDONLY)) what = std::strerror(errno);
    if (what.empty()) {
        fs::rename(copying, BackupFile(), error);
        if (error) what = error.message();
    }
    if (!what.empty()) {
        fs::remove(copying, error);
        return Fail("cannot copy the history to " + BackupFile().string() + " (" + what + ")");
    }
    SyncPath(FolderOf(m_file), O_RDONLY | O_DIRECTORY);
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::ReplaceHistory(std::span<const DrawRecord> archive,
                                             BackupKind* backup) {
    if (backup != nullptr) *backup = BackupKind::None;
    if (StoreOutcome allowed = MayWrite(); !allowed.Ok()) return allowed;
    assert(archive.size() >= DrawHistory::kRingSlots && archive.size() <= DrawHistory::kMaxDraws);

    bool created = false;
    if (StoreOutcome opened = OpenForWriting(archive, created); !opened.Ok()) return opened;
    if (created) {
        m_state = State::Loaded;
        return {StoreStatus::Stored, {}};
    }
    if (!Exec(m_writer, "BEGIN IMMEDIATE")) return Fail("cannot start the import");
    if (StoredDrawCount(m_writer) < 0) {
        return Fail("no longer holds a history this program can write");
    }
    // The copy is taken under the same write lock, so it is exactly what the import replaces.
    if (StoreOutcome copied = Backup(); !copied.Ok()) return copied;
    if (backup != nullptr) *backup = BackupKind::Copied;
    if (!Exec(m_writer, "DELETE FROM draws") || !InsertDraws(m_writer, archive) ||
        !Exec(m_writer, "COMMIT")) {
        return Fail("cannot import the history");
    }
    m_state = State::Loaded;
    return {StoreStatus::Stored, {}};
}

}  // namespace kelvara
