#include "history/store/sqlite_draw_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "history/builtin_history.h"
#include "history/draw_date_range.h"
#include "history/store/row_reader.h"
#include "history/store/ticket_rows.h"

namespace kelvara {
namespace fs = std::filesystem;
namespace {

using sqlite::Connection;
using sqlite::Exec;
using sqlite::FileUri;
using sqlite::LiteralName;
using sqlite::Statement;

bool InsertDraws(sqlite3* db, const DrawHistory& history) {
    Statement insert(
        db, "INSERT INTO draws(idx, day, n1, n2, n3, n4, n5) VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (!insert.Prepared()) return false;
    const auto& archive = history.DrawArchive();
    for (std::size_t d = 0; d < archive.size(); ++d) {
        sqlite3_bind_int(insert.Get(), 1, static_cast<int>(d));
        const std::string day = DrawIsoDate(history.DateOf(static_cast<DrawIndex>(d)));
        sqlite3_bind_text(insert.Get(), 2, day.c_str(), -1, SQLITE_TRANSIENT);
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            sqlite3_bind_int(insert.Get(), i + 3, archive[d].numbers[i]);
        }
        if (insert.Step() != SQLITE_DONE) return false;
        sqlite3_reset(insert.Get());
    }
    return true;
}

// Inside a write transaction: how many draws there are, -1 when the indices do not run from
// 0 without a gap.
int StoredDrawCount(sqlite3* db) {
    Statement count(db,
                    "SELECT count(*), coalesce(max(idx), -1), coalesce(min(idx), 0) FROM draws");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return -1;
    const int rows = sqlite3_column_int(count.Get(), 0);
    if (sqlite3_column_int(count.Get(), 1) != rows - 1 || sqlite3_column_int(count.Get(), 2) != 0) {
        return -1;
    }
    return rows;
}

// Inside a write transaction: the stored numbers of draw `index`, empty when it is missing.
std::optional<DrawRecord> StoredDraw(sqlite3* db, DrawIndex index) {
    Statement select(db, "SELECT n1, n2, n3, n4, n5 FROM draws WHERE idx = ?");
    if (!select.Prepared()) return std::nullopt;
    sqlite3_bind_int(select.Get(), 1, index);
    if (select.Step() != SQLITE_ROW) return std::nullopt;
    DrawRecord record;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        const int n = sqlite3_column_int(select.Get(), i);
        if (n < 0 || n > 255) return std::nullopt;
        record.numbers[i] = static_cast<std::uint8_t>(n);
    }
    return record;
}

// Inside a write transaction: the stored day of draw `index` as written ("1997-02-26"); empty
// when it cannot be read. `read` is false when the statement failed.
std::optional<std::string> StoredDay(sqlite3* db, DrawIndex index, bool& read) {
    Statement day(db, "SELECT day FROM draws WHERE idx = ?");
    read = day.Prepared();
    if (!read) return std::nullopt;
    sqlite3_bind_int(day.Get(), 1, index);
    if (day.Step() != SQLITE_ROW) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(day.Get(), 0);
    if (text == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text));
}

// Writes draw `change.index`: a new row for an appended draw, else the new numbers.
bool WriteDraw(sqlite3* db, const DrawChange& change) {
    const bool append = change.Appends();
    Statement write(db, append ? "INSERT INTO draws(n1, n2, n3, n4, n5, idx, day) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"
                               : "UPDATE draws SET n1 = ?, n2 = ?, n3 = ?, n4 = ?, "
                                 "n5 = ? WHERE idx = ?");
    if (!write.Prepared()) return false;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(write.Get(), i + 1, change.record.numbers[i]);
    }
    sqlite3_bind_int(write.Get(), kNumbersPerDraw + 1, change.index);
    const std::string day = DrawIsoDate(change.date);
    if (append) sqlite3_bind_text(write.Get(), kNumbersPerDraw + 2, day.c_str(), -1, SQLITE_STATIC);
    return write.Step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

std::string NumbersText(const DrawRecord& record) {
    std::string text;
    for (int n : record.numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// "row R (index I): " of a sound file's draw.
std::string RowOf(DrawIndex index) {
    return "row " + std::to_string(index + 1) + " (index " + std::to_string(index) + "): ";
}

// Why a name that leads to something other than a regular file is no history; empty for a
// regular file.
std::string NotAHistoryFile(fs::file_type type) {
    switch (type) {
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "is a folder, not a history";
        case fs::file_type::fifo:
            return "is a FIFO (a named pipe), not a history file";
        case fs::file_type::character:
        case fs::file_type::block:
            return "is a device, not a history file";
        case fs::file_type::socket:
            return "is a socket, not a history file";
        default:
            return "is not a regular file, so not a history";
    }
}

// How a reader opens the history. Where a change could write it and no log holds changes, on a
// connection that may write but runs no statement that does (query_only): SQLite takes away
// the -wal and -shm that a reading makes when its last connection closes, which a read-only
// connection may not do, so that a report leaves nothing beside the file. A log of changes is
// another program's, read by a read-only connection, never folded into the file by a reader.
// A file this process may not write, with no log, is read as unchanging, which makes nothing
// beside it either.
struct ReaderOpening {
    std::string name;
    int flags = SQLITE_OPEN_READONLY;
};

ReaderOpening OpeningForReading(const fs::path& file) {
    const bool log = HasWriteAheadLog(file);
    if (!log && ReadOnlyCause(file).empty()) {
        return {LiteralName(file), SQLITE_OPEN_READWRITE};
    }
    if (!log && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return {FileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
    }
    return {LiteralName(file), SQLITE_OPEN_READONLY};
}

// Whether two files hold the same bytes.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The refusal of a change of no draw: nothing is to be written.
StoreOutcome Unchanged(const fs::path& file, const std::string& why) {
    return {StoreStatus::Refused, file.string() + ": " + why + "; nothing was changed"};
}

}  // namespace

// One change of the stored history, from its first step to its end: an upgrade backup it made
// goes again unless the change was stored. Made before the change's writer, so that the writer
// has closed (and rolled back) by the time the backup goes.
class ChangeUnderWay {
  public:
    explicit ChangeUnderWay(SqliteDrawStore& store) : m_store(store) {
        m_store.m_madeBackup.reset();
    }
    ~ChangeUnderWay() {
        if (!m_store.m_madeBackup) return;
        std::error_code error;
        fs::remove(*m_store.m_madeBackup, error);
        m_store.m_madeBackup.reset();
    }
    ChangeUnderWay(const ChangeUnderWay&) = delete;
    ChangeUnderWay& operator=(const ChangeUnderWay&) = delete;

  private:
    SqliteDrawStore& m_store;
};

SqliteDrawStore::SqliteDrawStore(fs::path file) : m_file(std::move(file)) {}

fs::path SqliteDrawStore::BackupFile() const {
    return FileBeside(m_file, BesideRole::ImportBackup);
}

fs::path SqliteDrawStore::UpgradeBackupFile(int version, int number) const {
    return UpgradeBackupBeside(m_file, version, number);
}

HistoryLoad SqliteDrawStore::Load() {
    return ReadForCaller(0, nullptr);
}

std::optional<DrawHistory> SqliteDrawStore::Reload(std::string& error) {
    HistoryLoad load = Load();
    error = load.error;
    return std::move(load.history);
}

RecentLoad SqliteDrawStore::LoadRecent() {
    RecentLoad recent;
    StoredRows tail;
    HistoryLoad load = ReadForCaller(DrawHistory::kRingSlots, &tail);
    recent.error = load.error;
    if (!load.error.empty()) return recent;
    if (load.history) {
        recent.drawCount = load.history->DrawCount();
        recent.draws = BuildRecentDraws(*load.history);
        return recent;
    }
    RecentDraws draws;
    for (int slot = 1; slot <= RecentDraws::kNewestSlot; ++slot) {
        draws[slot] = tail.archive[static_cast<std::size_t>(slot - 1)];
    }
    recent.drawCount = tail.drawCount;
    recent.draws = draws;
    return recent;
}

bool SqliteDrawStore::ChangedSinceRead() {
    return !m_read || StampOfHistory(m_file) != *m_read;
}

HistoryLoad SqliteDrawStore::ReadForCaller(int lastRows, StoredRows* tail) {
    // Taken before the reading: a change made while it reads differs at the next check.
    const HistoryStamp before = StampOfHistory(m_file);
    HistoryLoad load = LoadRows(lastRows, tail);
    m_read = before;
    return load;
}

HistoryLoad SqliteDrawStore::LoadRows(int lastRows, StoredRows* tail) {
    HistoryLoad load;
    m_checked.reset();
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
    if (const std::string notAFile = NotAHistoryFile(status.type()); !notAFile.empty()) {
        return unavailable(notAFile);
    }
    const std::optional<FileStamp> identity = StampOf(m_file);

    RowsRead read;
    const fs::path journal = FileBeside(m_file, BesideRole::RollbackJournal);
    const bool pendingRollback = fs::file_size(journal, error) > 0 && !error;
    if (pendingRollback) {
        // A change of a rollback-journal file was cut off: SQLite undoes it on a connection
        // that may write, before anything is judged.
        if (::access(m_file.c_str(), W_OK) != 0) {
            return unavailable("a change that was cut off waits to be undone (" + journal.string() +
                               "), which needs permission to write the file");
        }
        read = ReadStoredRows(LiteralName(m_file), SQLITE_OPEN_READWRITE, lastRows);
    } else {
        const ReaderOpening opening = OpeningForReading(m_file);
        read = ReadStoredRows(opening.name, opening.flags, lastRows);
        // A WAL database in a folder this program may not write to cannot get its
        // shared-memory file. With no write-ahead log present the file alone is the whole
        // history, so it is read as unchanging.
        if (!read.Ok() && read.problem.find("readonly") != std::string::npos &&
            !HasWriteAheadLog(m_file)) {
            read = ReadStoredRows(FileUri(m_file) + "?immutable=1",
                                  SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, lastRows);
        }
    }
    if (!read.Ok() && !read.passing.empty()) {
        return unavailable(read.problem + "; " + read.passing +
                           ", the file itself was not found damaged");
    }
    if (!read.Ok()) return damaged(read.problem);

    if (tail != nullptr) {
        // Only the newest rows were read: a change reads and checks the whole file first.
        m_state = State::NotLoaded;
        *tail = std::move(read.rows);
        return load;
    }
    StoredRows& rows = read.rows;
    if (!rows.dates.empty()) {
        // The reader has checked the order already; a history is never asked to take dates
        // out of order, which it refuses by throwing.
        if (const std::optional<DrawIndex> bad = DrawHistory::FirstDateOutOfOrder(rows.dates)) {
            return damaged(RowOf(*bad) + "date " + DrawIsoDate(rows.dates[*bad]) +
                           " is not after the date of the draw before it");
        }
    }
    m_state = State::Loaded;
    m_checked = identity;
    load.history = rows.dates.empty()
                       ? DrawHistory::FromArchive(std::move(rows.archive))
                       : DrawHistory::FromArchive(std::move(rows.archive), std::move(rows.dates));
    load.origin = HistoryOrigin::Stored;
    return load;
}

SqliteDrawStore::Step SqliteDrawStore::MayWrite() {
    if (m_state == State::NotLoaded || m_state == State::Unavailable) LoadRows(0, nullptr);
    if (m_state == State::Damaged) {
        return StoreOutcome{StoreStatus::Refused,
                            m_damage + "; storing is off until the file is repaired"};
    }
    if (m_state == State::Unavailable) return StoreOutcome{StoreStatus::Failed, m_damage};
    return StepDone::MayWrite;
}

StoreOutcome SqliteDrawStore::Fail(const std::string& what) const {
    return {StoreStatus::Failed, m_file.string() + ": " + what};
}

StoreOutcome SqliteDrawStore::Fail(Connection& writer, const std::string& what) {
    StoreOutcome outcome = Fail(what);
    if (writer.Get() != nullptr) {
        // Only the writer's own failure is its message: after a failure elsewhere it would
        // say "not an error".
        if (sqlite::HasOwnFailure(writer.Get())) {
            outcome.reason += ": " + writer.Message() + sqlite::SystemError(writer.Get());
            if ((writer.ExtendedCode() & 0xff) == SQLITE_READONLY) {
                if (const std::string cause = ReadOnlyCause(m_file); !cause.empty()) {
                    outcome.reason += "; " + cause;
                }
            }
        }
        if (sqlite3_get_autocommit(writer.Get()) == 0) Exec(writer, "ROLLBACK");
    }
    // After a failure the next change starts on a fresh connection.
    writer.Close();
    return outcome;
}

StoreOutcome SqliteDrawStore::Replaced() {
    m_state = State::NotLoaded;
    return {StoreStatus::Changed, m_file.string() +
                                      ": is no longer the file that was read (another file "
                                      "took its name meanwhile); nothing was written"};
}

SqliteDrawStore::Step SqliteDrawStore::CreateSeeded(const DrawHistory& seed) {
    const fs::path target = LinkTarget(m_file);
    const fs::path folder = FolderOf(target);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Fail("cannot create the folder " + folder.string() + ": " + error.message());

    // Files left beside the name by a history that is gone would be applied to the new one.
    if (const std::string leftovers = LeftoversBeside(target); !leftovers.empty()) {
        // Unless another program made the history meanwhile: they are its own, and the change
        // goes into that file with every check of a change.
        if (fs::exists(target, error)) return StepDone::Opened;
        return Fail(leftovers + ": left beside the name by an earlier history of it, and a " +
                    "new history would take them as its own, so none was created: move them " +
                    "away (or delete them) and try again");
    }
    RemoveStaleTemporaries(m_file);

    // Built under a name of its own and linked into place whole, so that the history file is
    // either absent or complete, even when this process dies while making it. No journal: an
    // unfinished file is never linked, so nothing needs undoing. It is switched to the
    // write-ahead log before it is linked: a writer that opens it then finds the journal mode
    // set, and need not take the whole file to set it while others read (which fails as
    // "database is locked" when several programs store their first change at once).
    TemporaryBeside building(target, TemporaryBeside::Kind::NewHistory);
    if (!building.Made()) return Fail("cannot create the history beside it: " + building.Error());
    std::string what;
    {
        Connection db = Connection::Open(LiteralName(building.Path()),
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        if (!db.Opened() || !Exec(db, "PRAGMA journal_mode=OFF") ||
            !Exec(db, "PRAGMA synchronous=FULL") || !Exec(db, "BEGIN") || Migrate(db.Get(), 0) ||
            !InsertDraws(db.Get(), seed) || !Exec(db, "COMMIT") ||
            !Exec(db, "PRAGMA journal_mode=WAL")) {
            what = db.Message() + sqlite::SystemError(db.Get());
            if (what == db.Message() && AtFileSizeLimit(building.Path())) {
                what += " (" + std::string(std::strerror(EFBIG)) + "); " +
                        std::string(sqlite::kFileSizeLimitReached);
            }
        }
    }
    if (what.empty() && !SyncPath(building.Path(), O_RDONLY)) what = std::strerror(errno);
    if (!what.empty()) return Fail("cannot create the history: " + what);

    bool created = false;
    if (::link(building.Path().c_str(), target.c_str()) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        // A file system without hard links: a rename, as long as nothing is there yet.
        if (!fs::exists(target, error)) {
            fs::rename(building.Path(), target, error);
            created = !error;
            if (created) building.Keep();
        }
        if (!created) {
            return Fail("cannot create the history: " +
                        (error ? error.message() : std::string(std::strerror(errno))));
        }
    }
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
    // Another program made it first (EEXIST): the change goes into that file, as into any
    // history that was there, with every check of a change.
    return created ? StepDone::Created : StepDone::Opened;
}

SqliteDrawStore::Step SqliteDrawStore::OpenForWriting(Connection& writer, const DrawHistory& seed) {
    writer.Close();
    StepDone done = StepDone::Opened;
    std::error_code error;
    if (m_state == State::NoFile && !fs::exists(m_file, error)) {
        const Step made = CreateSeeded(seed);
        if (made.Ends()) return made;
        done = made.Done();
        m_checked = StampOf(m_file);
    } else if (m_checked && !SameFile(StampOf(m_file), m_checked)) {
        // Another file took the name (a copy put back, another history moved there): the
        // change would go into a file that is no longer the history.
        return Replaced();
    }
    RemoveStaleTemporaries(m_file);
    // Told before SQLite makes anything beside the file: a change that may not write leaves no
    // -wal or -shm (of the file's own mode) behind to block the next one.
    if (const std::string cause = ReadOnlyCause(m_file); !cause.empty()) {
        return Fail("cannot be written: " + cause);
    }
    writer = Connection::Open(LiteralName(m_file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (!writer.Opened()) return Fail(writer, "cannot be opened for writing");
    // SQLite opens a file it may not write read-only, before it reads or makes anything.
    if (sqlite3_db_readonly(writer.Get(), "main") == 1) {
        writer.Close();
        const std::string cause = ReadOnlyCause(m_file);
        return Fail("cannot be written: " + (cause.empty() ? "it opens read-only" : cause));
    }
    if (!Exec(writer, "PRAGMA journal_mode=WAL") || !Exec(writer, "PRAGMA synchronous=FULL")) {
        return Fail(writer, "cannot be prepared for writing");
    }
    return done;
}

SqliteDrawStore::Step SqliteDrawStore::BeginChange(Connection& writer, const char* what) {
    if (!Exec(writer, "BEGIN IMMEDIATE")) return Fail(writer, std::string("cannot start ") + what);
    // Checked again under the write lock: the name may have moved on while it was opened.
    const std::optional<FileStamp> now = StampOf(m_file);
    if (m_checked && !SameFile(now, m_checked)) {
        Exec(writer, "ROLLBACK");
        writer.Close();
        return Replaced();
    }
    m_checked = now;
    if (const std::string problem = SchemaProblem(writer.Get()); !problem.empty()) {
        return Fail(writer, "is not a history this program may write into: " + problem);
    }
    const int version = ReadSchemaVersion(writer.Get()).version;
    if (version == kStoreSchemaVersion) return StepDone::Begun;
    // The copy first, under the write lock: exactly the file of the older version that is
    // taken to the newest.
    if (const Step copied = UpgradeBackup(writer, version); copied.Ends()) return copied;
    if (const std::optional<Migration> failed = Migrate(writer.Get(), version)) {
        return Fail(writer, "cannot upgrade the history to version " + std::to_string(failed->to));
    }
    return StepDone::Upgraded;
}

StoreOutcome SqliteDrawStore::EndChange(Connection& writer, const std::string& what) {
    if (!Exec(writer, "COMMIT")) return Fail(writer, what);
    writer.Close();
    // Stored: an upgrade backup made on the way stays.
    m_madeBackup.reset();
    // The change went into the file this connection had open: it must still be the history.
    if (!SameFile(StampOf(m_file), m_checked)) {
        m_state = State::NotLoaded;
        return {StoreStatus::Failed,
                m_file.string() +
                    ": another file took its name while the change was written; the change "
                    "went into the file that was replaced, not into the history of this name"};
    }
    m_state = State::Loaded;
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::StoreDraw(const DrawChange& change) {
    if (const Step allowed = MayWrite(); allowed.Ends()) return allowed.Ending();
    const DrawIndex index = change.index;
    const int drawCount = change.drawCount;
    const bool append = change.Appends();
    if (!IsValidDraw(change.record)) return Fail("not five distinct numbers from 1 to 35");
    if (append && drawCount >= DrawHistory::kMaxDraws) {
        return Fail("the history holds " + std::to_string(drawCount) +
                    " draws, the most the calendar supports");
    }
    if (!append && (index < drawCount - DrawHistory::kRingSlots || index >= drawCount)) {
        return Fail("draw " + std::to_string(index) + " is not one of the last 200 draws");
    }
    if (append && !IsWithinDrawDays(change.date)) {
        return {StoreStatus::Refused, m_file.string() + ": the date " + DrawIsoDate(change.date) +
                                          " is outside " + DrawDaysText() +
                                          ", the days a draw may fall on; nothing was written"};
    }

    const ChangeUnderWay underWay(*this);
    const DrawHistory builtIn = BuiltInHistory();
    Connection writer;
    if (const Step opened = OpenForWriting(writer, builtIn); opened.Ends()) {
        return opened.Ending();
    }
    if (const Step begun = BeginChange(writer, "a change"); begun.Ends()) return begun.Ending();
    const int stored = StoredDrawCount(writer.Get());
    if (stored < 0) return Fail(writer, "no longer holds a history this program can write");
    const auto changed = [&](const std::string& what) {
        Exec(writer, "ROLLBACK");
        return StoreOutcome{StoreStatus::Changed,
                            m_file.string() + ": another program changed the history meanwhile (" +
                                what + "); nothing was written"};
    };
    if (stored != drawCount) {
        return changed("it holds " + std::to_string(stored) + " draws, not " +
                       std::to_string(drawCount));
    }
    if (append) {
        bool read = false;
        const std::optional<std::string> newestDay = StoredDay(writer.Get(), index - 1, read);
        if (!read) return Fail(writer, "cannot store draw " + std::to_string(index));
        const std::string day = DrawIsoDate(change.date);
        // ISO dates compare as text. A draw on the newest draw's own day is refused too.
        if (newestDay && *newestDay >= day) {
            Exec(writer, "ROLLBACK");
            return {StoreStatus::Refused, m_file.string() + ": the date " + day +
                                              " is not after the newest draw's date " + *newestDay +
                                              "; nothing was written"};
        }
    } else {
        const std::optional<DrawRecord> now = StoredDraw(writer.Get(), index);
        if (!now) return Fail(writer, "cannot read draw " + std::to_string(index));
        if (*now != change.held) {
            return changed("draw " + std::to_string(index) + " is now " + NumbersText(*now) +
                           ", not " + NumbersText(change.held));
        }
        // The numbers it holds already: nothing to write, nothing to journal (and a file of
        // an older version stays as it is).
        if (change.record == *now) {
            Exec(writer, "ROLLBACK");
            return {StoreStatus::Stored, {}};
        }
    }
    if (!WriteDraw(writer.Get(), change)) {
        return Fail(writer, "cannot store draw " + std::to_string(index));
    }
    // The change goes into the journal in the same transaction (an appended draw from the
    // empty record): a change that the journal does not take is not stored either.
    if (!JournalChange(writer.Get(), index, append ? DrawRecord{} : change.held, change.record,
                       change.source, change.undoes)) {
        return Fail(writer, std::string("cannot journal the ") +
                                (append ? "new draw " : "correction of draw ") +
                                std::to_string(index));
    }
    // The draw's tickets settle in the same transaction: no draw is stored without them.
    if (std::string error; !SettleInChange(writer.Get(), SettleScope::OfDraw(index),
                                           SettleJournal::EachChange, change.source, error)) {
        return Fail(writer, "cannot settle the tickets of draw " + std::to_string(index) +
                                (error.empty() ? "" : ": " + error));
    }
    return EndChange(writer, "cannot store draw " + std::to_string(index));
}

std::string SqliteDrawStore::CopyInto(const fs::path& copy) const {
    std::string what;
    {
        const Connection source = Connection::Open(LiteralName(m_file), SQLITE_OPEN_READONLY);
        const Connection target = Connection::Open(LiteralName(copy), SQLITE_OPEN_READWRITE);
        if (!source.Opened()) {
            what = source.Message();
        } else if (!target.Opened()) {
            what = target.Message();
        } else if (!Exec(target, "PRAGMA journal_mode=OFF") ||
                   !Exec(target, "PRAGMA synchronous=OFF")) {
            // An unfinished copy never takes the backup's name, so it needs no journal, and it
            // is written to the disk once, whole, before it does.
            what = target.Message();
        } else if (sqlite3_backup* backup =
                       sqlite3_backup_init(target.Get(), "main", source.Get(), "main");
                   backup == nullptr) {
            what = target.Message();
        } else {
            const int stepRc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (stepRc != SQLITE_DONE) {
                what = sqlite3_errstr(stepRc);
            } else if (!Exec(target, "PRAGMA journal_mode=DELETE")) {
                // A copy that says it has a write-ahead log (the history's own mode) would
                // need a -wal and -shm beside it whenever it is read: in the rollback mode it
                // is a file on its own, which a reader opens as it is.
                what = target.Message();
            }
        }
    }
    // On the disk before it takes the backup's name: a crash never leaves a torn backup.
    if (what.empty() && !SyncPath(copy, O_RDONLY)) what = std::strerror(errno);
    return what;
}

SqliteDrawStore::Step SqliteDrawStore::Backup(Connection& writer, const fs::path& to) {
    // The writer holds the write lock but has written nothing yet, so a reader of its own
    // sees exactly the committed history that is copied.
    TemporaryBeside copying(to, TemporaryBeside::Kind::Copy);
    if (!copying.Made()) {
        return Fail(writer,
                    "cannot copy the history to " + to.string() + " (" + copying.Error() + ")");
    }
    std::string what = CopyInto(copying.Path());
    std::error_code error;
    if (what.empty()) {
        fs::rename(copying.Path(), to, error);
        if (error) {
            what = error.message();
        } else {
            copying.Keep();
        }
    }
    if (!what.empty()) {
        return Fail(writer, "cannot copy the history to " + to.string() + " (" + what + ")");
    }
    SyncPath(FolderOf(to), O_RDONLY | O_DIRECTORY);
    return StepDone::Copied;
}

SqliteDrawStore::Step SqliteDrawStore::UpgradeBackup(Connection& writer, int version) {
    const fs::path first = UpgradeBackupFile(version);
    TemporaryBeside copying(first, TemporaryBeside::Kind::Copy);
    if (!copying.Made()) {
        return Fail(writer,
                    "cannot copy the history to " + first.string() + " (" + copying.Error() + ")");
    }
    if (std::string what = CopyInto(copying.Path()); !what.empty()) {
        return Fail(writer, "cannot copy the history to " + first.string() + " (" + what + ")");
    }
    // A backup there already is kept: the copy takes the first free name (a link fails where
    // the name is taken, even by a file made meanwhile), unless a backup there is this very
    // copy (an upgrade tried again after one that did not end, a file put back and upgraded
    // again).
    constexpr int kMostBackups = 99;
    for (int number = 1; number <= kMostBackups; ++number) {
        const fs::path to = UpgradeBackupFile(version, number);
        if (::link(copying.Path().c_str(), to.c_str()) == 0) {
            m_madeBackup = to;
            SyncPath(FolderOf(to), O_RDONLY | O_DIRECTORY);
            return StepDone::Copied;
        }
        const int linkError = errno;
        std::error_code error;
        const bool taken = linkError == EEXIST || fs::exists(fs::symlink_status(to, error));
        if (!taken && linkError != EPERM && linkError != ENOTSUP && linkError != EXDEV) {
            const std::string why = linkError == ENAMETOOLONG
                                        ? "the next free name would be too long for its folder"
                                        : std::strerror(linkError);
            return Fail(writer, "cannot keep the copy of the history as " + to.string() + " (" +
                                    why + "); the backups there are kept");
        }
        if (!taken) {
            // A file system without hard links: a rename, as long as nothing is there yet.
            fs::rename(copying.Path(), to, error);
            if (error) {
                return Fail(writer, "cannot copy the history to " + to.string() + " (" +
                                        error.message() + ")");
            }
            copying.Keep();
            m_madeBackup = to;
            SyncPath(FolderOf(to), O_RDONLY | O_DIRECTORY);
            return StepDone::Copied;
        }
        if (SameBytes(copying.Path(), to)) return StepDone::Copied;
    }
    return Fail(writer, "cannot copy the history: " + std::to_string(kMostBackups) +
                            " backups of version " + std::to_string(version) + " are there (" +
                            first.string() + " and on); move some away and try again");
}

StoreOutcome SqliteDrawStore::ReplaceHistory(std::span<const DrawRecord> archive,
                                             BackupKind* backup) {
    return ReplaceHistory(DrawHistory::FromArchive({archive.begin(), archive.end()}), std::nullopt,
                          backup);
}

StoreOutcome SqliteDrawStore::ReplaceHistory(const DrawHistory& history,
                                             const std::optional<ImportFile>& summary,
                                             BackupKind* backup) {
    if (backup != nullptr) *backup = BackupKind::None;
    for (DrawIndex d = 0; d < history.DrawCount(); ++d) {
        if (const DrawDate date = history.DateOf(d); !IsWithinDrawDays(date)) {
            return {StoreStatus::Refused, m_file.string() + ": draw " + std::to_string(d) +
                                              " falls on " + DrawIsoDate(date) + ", outside " +
                                              DrawDaysText() + ", the days a draw may fall on"};
        }
    }
    if (const Step allowed = MayWrite(); allowed.Ends()) return allowed.Ending();

    const ChangeUnderWay underWay(*this);
    Connection writer;
    const Step opened = OpenForWriting(writer, history);
    if (opened.Ends()) return opened.Ending();
    if (opened.Done() == StepDone::Created) {
        // The new file holds the imported history already.
        if (!Exec(writer, "BEGIN IMMEDIATE")) return Fail(writer, "cannot record the import");
    } else {
        if (const Step begun = BeginChange(writer, "the import"); begun.Ends()) {
            return begun.Ending();
        }
        if (StoredDrawCount(writer.Get()) < 0) {
            return Fail(writer, "no longer holds a history this program can write");
        }
        // The copy is taken under the same write lock, so it is exactly what the import
        // replaces.
        if (const Step copied = Backup(writer, BackupFile()); copied.Ends()) {
            return copied.Ending();
        }
        if (backup != nullptr) *backup = BackupKind::Copied;
        if (!Exec(writer, "DELETE FROM draws") || !InsertDraws(writer.Get(), history)) {
            return Fail(writer, "cannot import the history");
        }
    }
    // The journal starts anew: no change before this one can be undone into the new history.
    if (!JournalReplacement(writer.Get(), history, summary)) {
        return Fail(writer, "cannot record the import");
    }
    // Every draw may have changed: every ticket settles again in the same transaction.
    if (std::string error;
        !SettleInChange(writer.Get(), SettleScope::Everything(), SettleJournal::EachChange,
                        ChangeSource::CommandLine, error)) {
        return Fail(writer,
                    "cannot settle the tickets again" + (error.empty() ? "" : ": " + error));
    }
    return EndChange(writer, "cannot import the history");
}

StoreOutcome SqliteDrawStore::StoreChange(const std::string& what, const ChangeSteps& steps) {
    if (const Step allowed = MayWrite(); allowed.Ends()) return allowed.Ending();
    const ChangeUnderWay underWay(*this);
    Connection writer;
    if (const Step opened = OpenForWriting(writer, BuiltInHistory()); opened.Ends()) {
        return opened.Ending();
    }
    if (const Step begun = BeginChange(writer, what.c_str()); begun.Ends()) return begun.Ending();
    if (StoredDrawCount(writer.Get()) < 0) {
        return Fail(writer, "no longer holds a history this program can write");
    }
    const StoreOutcome outcome = steps(writer.Get());
    if (outcome.status == StoreStatus::Failed) return Fail(writer, outcome.reason);
    if (!outcome.Ok()) {
        Exec(writer, "ROLLBACK");
        writer.Close();
        return {outcome.status, m_file.string() + ": " + outcome.reason};
    }
    return EndChange(writer, "cannot store " + what);
}

bool SqliteDrawStore::ReadWith(const ReadSteps& read, std::string& error) {
    error.clear();
    std::error_code missing;
    if (!fs::exists(m_file, missing)) return true;
    const Connection db = OpenReader(error);
    if (!db.Opened()) return false;
    if (read(db.Get(), error)) return true;
    error = m_file.string() + ": " + (error.empty() ? db.Message() : error);
    return false;
}

Connection SqliteDrawStore::OpenReader(std::string& error) const {
    std::error_code statusError;
    const fs::file_status status = fs::status(m_file, statusError);
    if (const std::string notAFile = NotAHistoryFile(status.type());
        statusError || !notAFile.empty()) {
        error = m_file.string() + ": " +
                (statusError ? "cannot be read: " + statusError.message() : notAFile);
        return {};
    }
    const ReaderOpening opening = OpeningForReading(m_file);
    Connection db = Connection::Open(opening.name, opening.flags | SQLITE_OPEN_NOMUTEX);
    if (!db.Opened()) {
        error = m_file.string() + ": cannot be opened: " + db.Message();
        db.Close();
        return db;
    }
    Exec(db, "PRAGMA query_only=1");
    if (const SchemaVersion schema = ReadSchemaVersion(db.Get()); !schema.Readable()) {
        error = m_file.string() + ": " + schema.problem;
        db.Close();
    }
    return db;
}

std::optional<std::vector<CorrectionEntry>> SqliteDrawStore::Corrections(std::string& error) {
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(m_file, missing))) return std::vector<CorrectionEntry>{};
    const Connection db = OpenReader(error);
    if (!db.Opened()) return std::nullopt;
    auto entries = ReadCorrections(db.Get(), error);
    if (!entries) error = m_file.string() + ": " + error;
    return entries;
}

std::optional<std::vector<ImportEntry>> SqliteDrawStore::Imports(std::string& error) {
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(m_file, missing))) return std::vector<ImportEntry>{};
    const Connection db = OpenReader(error);
    if (!db.Opened()) return std::nullopt;
    auto entries = ReadImports(db.Get(), error);
    if (!entries) error = m_file.string() + ": " + error;
    return entries;
}

std::optional<UndoSearch> SqliteDrawStore::NewestUndoable(std::string& error) {
    error.clear();
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(m_file, missing))) return UndoSearch{};
    const Connection db = OpenReader(error);
    if (!db.Opened()) return std::nullopt;
    UndoSearch found;
    if (!FindNewestUndoable(db.Get(), found, error)) {
        error = m_file.string() + ": " + error;
        return std::nullopt;
    }
    return found;
}

UndoOutcome SqliteDrawStore::UndoNewestChange() {
    UndoOutcome result;
    const auto ending = [&](StoreOutcome outcome) {
        result.outcome = std::move(outcome);
        return result;
    };
    const char* kNone = "the journal holds no change to undo";
    if (const Step allowed = MayWrite(); allowed.Ends()) return ending(allowed.Ending());
    if (m_state == State::NoFile) return ending(Unchanged(m_file, kNone));
    {
        // A file of version 1 keeps no journal: it is not upgraded only to find none there.
        std::string error;
        const Connection reader = OpenReader(error);
        if (!reader.Opened()) return ending({StoreStatus::Failed, error});
        if (ReadSchemaVersion(reader.Get()).version < 2) return ending(Unchanged(m_file, kNone));
    }

    const ChangeUnderWay underWay(*this);
    Connection writer;
    if (const Step opened = OpenForWriting(writer, BuiltInHistory()); opened.Ends()) {
        return ending(opened.Ending());
    }
    if (const Step begun = BeginChange(writer, "the undo"); begun.Ends()) {
        return ending(begun.Ending());
    }
    UndoSearch search;
    std::string error;
    if (!FindNewestUndoable(writer.Get(), search, error)) return ending(Fail(writer, error));
    const auto refuse = [&](const std::string& why) {
        Exec(writer, "ROLLBACK");
        return ending(Unchanged(m_file, why));
    };
    if (!search.entry) {
        if (search.replacedAt.empty()) return refuse(kNone);
        return refuse(
            "the newest change was made before the whole history was replaced (an "
            "import) at " +
            search.replacedAt +
            "; an import starts the journal anew, so nothing before it can be undone");
    }
    const CorrectionEntry& entry = *search.entry;
    const DrawIndex index = entry.index;
    const bool added = entry.kind == JournalKind::Addition;
    const int stored = StoredDrawCount(writer.Get());
    if (stored < 0) return ending(Fail(writer, "no longer holds a history this program can write"));
    const std::string draw = "draw " + std::to_string(index);
    if (index >= stored) {
        return refuse(draw + " is no longer in the history, which holds " + std::to_string(stored) +
                      " draws");
    }
    const std::optional<DrawRecord> now = StoredDraw(writer.Get(), index);
    if (!now) return ending(Fail(writer, "cannot read " + draw));
    if (*now != entry.replacement) {
        return refuse(draw + " has changed since it was " + (added ? "added" : "corrected") +
                      " (it holds " + NumbersText(*now) + ", the " +
                      (added ? "addition" : "correction") + " stored " +
                      NumbersText(entry.replacement) + ")");
    }
    if (added) {
        // Only the newest draw can be taken away, and a history keeps 200 draws.
        if (index != stored - 1) {
            return refuse(draw + " is no longer the newest draw (the newest is draw " +
                          std::to_string(stored - 1) + "), and only the newest can be taken away");
        }
        if (stored <= DrawHistory::kRingSlots) {
            return refuse("taking away " + draw + " would leave " + std::to_string(stored - 1) +
                          " draws; a history needs at least " +
                          std::to_string(DrawHistory::kRingSlots));
        }
        Statement remove(writer.Get(), "DELETE FROM draws WHERE idx = ?");
        if (!remove.Prepared()) return ending(Fail(writer, "cannot take away " + draw));
        sqlite3_bind_int(remove.Get(), 1, index);
        if (remove.Step() != SQLITE_DONE || sqlite3_changes(writer.Get()) != 1) {
            return ending(Fail(writer, "cannot take away " + draw));
        }
    } else {
        if (index < stored - DrawHistory::kRingSlots) {
            return refuse(draw +
                          " is no longer one of the last 200 draws, which alone can be changed");
        }
        const DrawChange change{index, entry.old, stored};
        if (!WriteDraw(writer.Get(), change)) return ending(Fail(writer, "cannot store " + draw));
    }
    if (!JournalChange(writer.Get(), index, entry.replacement, added ? DrawRecord{} : entry.old,
                       ChangeSource::Undo, entry.id)) {
        return ending(Fail(writer, "cannot journal the undo of " + draw));
    }
    // The draw's tickets settle again (or, for a draw taken away, are taken back) with it.
    if (std::string settling;
        !SettleInChange(writer.Get(), SettleScope::OfDraw(index), SettleJournal::EachChange,
                        ChangeSource::Undo, settling)) {
        return ending(Fail(writer, "cannot settle the tickets of " + draw +
                                       (settling.empty() ? "" : ": " + settling)));
    }
    result.undone = entry;
    return ending(EndChange(writer, "cannot undo the change of " + draw));
}

}  // namespace kelvara
