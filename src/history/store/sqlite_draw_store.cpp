#include "history/store/sqlite_draw_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "history/builtin_history.h"
#include "history/store/locked_temporary.h"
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

// The version 2 schema. The CHECK constraints keep every row a draw; that the indices run
// from 0 without a gap is checked on loading and before every change.
constexpr const char* kCreateSchema =
    "CREATE TABLE draws(idx INTEGER PRIMARY KEY CHECK (idx >= 0), "
    "day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "n1 INTEGER NOT NULL CHECK (n1 BETWEEN 1 AND 35), "
    "n2 INTEGER NOT NULL CHECK (n2 BETWEEN 1 AND 35), "
    "n3 INTEGER NOT NULL CHECK (n3 BETWEEN 1 AND 35), "
    "n4 INTEGER NOT NULL CHECK (n4 BETWEEN 1 AND 35), "
    "n5 INTEGER NOT NULL CHECK (n5 BETWEEN 1 AND 35), "
    "CHECK (n1 NOT IN (n2, n3, n4, n5) AND n2 NOT IN (n3, n4, n5) AND n3 NOT IN (n4, n5) "
    "AND n4 <> n5));"
    "CREATE TABLE corrections(id INTEGER PRIMARY KEY, idx INTEGER NOT NULL CHECK (idx >= 0), "
    "old1 INTEGER NOT NULL, old2 INTEGER NOT NULL, old3 INTEGER NOT NULL, "
    "old4 INTEGER NOT NULL, old5 INTEGER NOT NULL, "
    "new1 INTEGER NOT NULL, new2 INTEGER NOT NULL, new3 INTEGER NOT NULL, "
    "new4 INTEGER NOT NULL, new5 INTEGER NOT NULL, at TEXT NOT NULL, "
    "source TEXT NOT NULL CHECK (source IN ('command line', 'window', 'undo')), "
    "undoes INTEGER);"
    "CREATE TABLE imports(id INTEGER PRIMARY KEY, file TEXT NOT NULL, sha256 TEXT NOT NULL, "
    "at TEXT NOT NULL, lines INTEGER NOT NULL, draws INTEGER NOT NULL, "
    "off_schedule INTEGER NOT NULL);"
    "PRAGMA application_id=1263294017;"  // kStoreApplicationId
    "PRAGMA user_version=2;";            // kStoreSchemaVersion
static_assert(kStoreApplicationId == 1263294017 && kStoreSchemaVersion == 2,
              "the schema statements above write this version and id");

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

// "YYYY-MM-DD" as a real day; empty otherwise.
std::optional<DrawDate> ParseIsoDay(const unsigned char* text, int length) {
    if (text == nullptr || length != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    return MakeDrawDate(parts[0], parts[1], parts[2]);
}

}  // namespace

// What a read of the file gives, before it becomes a history.
struct StoredRows {
    int version = 0;
    int drawCount = 0;  // every row of the file, also when only the newest were read
    std::vector<DrawRecord> archive;
    std::vector<DrawDate> dates;  // empty for version 1: the schedule's dates
};

namespace {

// The checks every row of a stored history must pass. Returns the problem, empty when the
// rows make a history.
std::string ReadRows(sqlite3* db, StoredRows& rowsRead, int lastRows) {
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
    if (schema > kStoreSchemaVersion) {
        return "has schema version " + std::to_string(schema) +
               ", newer than this program, which reads versions " +
               std::to_string(kOldestReadVersion) + " to " + std::to_string(kStoreSchemaVersion) +
               "; it is left as it is";
    }
    if (schema < kOldestReadVersion) {
        return "schema version " + std::to_string(schema) + " is not known";
    }
    if (schema >= 2) {
        Statement id(db, "PRAGMA application_id");
        if (!id.Prepared() || id.Step() != SQLITE_ROW ||
            sqlite3_column_int(id.Get(), 0) != kStoreApplicationId) {
            return "is not a Kelvara history (its application id is not this program's)";
        }
    }
    rowsRead.version = schema;
    const bool dated = schema >= 2;
    // The count and the index range first, in SQL: a history too long or with a gap is told
    // before its rows are read.
    {
        // Three statements, each of which SQLite answers without visiting every row: the
        // count from the table's pages, the least and greatest index from the ends of its key.
        Statement counted(db, "SELECT count(*) FROM draws");
        Statement least(db, "SELECT coalesce(min(idx), 0) FROM draws");
        Statement greatest(db, "SELECT coalesce(max(idx), -1) FROM draws");
        if (!counted.Prepared() || !least.Prepared() || !greatest.Prepared()) {
            return std::string("has no draw table: ") + sqlite3_errmsg(db);
        }
        if (counted.Step() != SQLITE_ROW || least.Step() != SQLITE_ROW ||
            greatest.Step() != SQLITE_ROW) {
            return std::string("cannot be read: ") + sqlite3_errmsg(db);
        }
        const sqlite3_int64 count = sqlite3_column_int64(counted.Get(), 0);
        const sqlite3_int64 lowest = sqlite3_column_int64(least.Get(), 0);
        const sqlite3_int64 highest = sqlite3_column_int64(greatest.Get(), 0);
        if (count > DrawHistory::kMaxDraws) {
            Statement past(db, "SELECT idx FROM draws ORDER BY idx LIMIT 1 OFFSET ?");
            sqlite3_bind_int(past.Get(), 1, DrawHistory::kMaxDraws);
            const bool found = past.Prepared() && past.Step() == SQLITE_ROW;
            return "row " + std::to_string(DrawHistory::kMaxDraws + 1) + " (index " +
                   (found ? std::to_string(sqlite3_column_int64(past.Get(), 0)) : "?") +
                   "): more than " + std::to_string(DrawHistory::kMaxDraws) +
                   " draws, the most the calendar supports";
        }
        rowsRead.drawCount = static_cast<int>(count);
        if (lastRows > 0 && count >= DrawHistory::kRingSlots &&
            (lowest != 0 || highest != count - 1)) {
            // Told in SQL when only the newest rows are read; the whole read finds the row.
            return "the indices do not run from 0 to " + std::to_string(count - 1) +
                   " without a gap (they run from " + std::to_string(lowest) + " to " +
                   std::to_string(highest) + ")";
        }
        if (lastRows <= 0 || count < DrawHistory::kRingSlots) lastRows = 0;
    }
    const int firstRow = lastRows > 0 ? rowsRead.drawCount - lastRows : 0;
    Statement rows(db, dated ? "SELECT idx, n1, n2, n3, n4, n5, day FROM draws WHERE idx >= ? "
                               "ORDER BY idx"
                             : "SELECT idx, n1, n2, n3, n4, n5 FROM draws WHERE idx >= ? "
                               "ORDER BY idx");
    if (!rows.Prepared()) return std::string("has no draw table: ") + sqlite3_errmsg(db);
    sqlite3_bind_int(rows.Get(), 1, firstRow);

    auto& archive = rowsRead.archive;
    const auto expectedRows =
        static_cast<std::size_t>(lastRows > 0 ? lastRows : DrawHistory::kMaxDraws);
    archive.reserve(expectedRows);
    if (dated) rowsRead.dates.reserve(expectedRows);
    int row = firstRow;
    int rc = SQLITE_ROW;
    int previousDay = 0;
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
        if (dated) {
            sqlite3_value* dayValue = sqlite3_column_value(rows.Get(), kNumbersPerDraw + 1);
            const std::optional<DrawDate> date =
                sqlite3_value_type(dayValue) == SQLITE_TEXT
                    ? ParseIsoDay(sqlite3_value_text(dayValue), sqlite3_value_bytes(dayValue))
                    : std::nullopt;
            if (!date) return where() + "day is not a date written YYYY-MM-DD";
            const int day = DayNumber(*date);
            if (row > firstRow + 1 && day <= previousDay) {
                return where() + "date " + DrawIsoDate(*date) +
                       " is not after the date of the draw before it";
            }
            previousDay = day;
            rowsRead.dates.push_back(*date);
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
std::string ReadDatabase(const std::string& name, int flags, StoredRows& archive,
                         std::string* passing = nullptr, int lastRows = 0) {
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
    // The file read through a memory map: no copy of each page by a read call.
    Exec(db, "PRAGMA mmap_size=67108864");
    // One read transaction, so that every row comes from the same committed state.
    Exec(db, "BEGIN");
    std::string problem = ReadRows(db, archive, lastRows);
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

// The tables this program writes, each with its columns in order: a file with any other
// table, a trigger or a view of its own is not one this program may write into.
struct TableShape {
    const char* name;
    std::vector<std::string> columns;
};

// The tables of each version this program writes into (version 1 only to upgrade it).
const std::vector<TableShape>& WrittenTables(int version) {
    static const std::vector<TableShape> kVersion1{
        {"draws", {"idx", "n1", "n2", "n3", "n4", "n5"}}};
    static const std::vector<TableShape> kVersion2{
        {"draws", {"idx", "day", "n1", "n2", "n3", "n4", "n5"}},
        {"corrections",
         {"id", "idx", "old1", "old2", "old3", "old4", "old5", "new1", "new2", "new3", "new4",
          "new5", "at", "source", "undoes"}},
        {"imports", {"id", "file", "sha256", "at", "lines", "draws", "off_schedule"}}};
    return version == 1 ? kVersion1 : kVersion2;
}

int UserVersion(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    if (!version.Prepared() || version.Step() != SQLITE_ROW) return -1;
    return sqlite3_column_int(version.Get(), 0);
}

// Inside a transaction: what keeps this database from being one this program writes into,
// empty when nothing does. A version 1 file passes when it is wholly what this program made.
std::string SchemaProblem(sqlite3* db) {
    const int schema = UserVersion(db);
    if (schema < 0) return "its schema cannot be read";
    if (schema != kStoreSchemaVersion && schema != 1) {
        return "it has schema version " + std::to_string(schema) + ", not " +
               std::to_string(kStoreSchemaVersion);
    }
    if (schema == kStoreSchemaVersion) {
        Statement id(db, "PRAGMA application_id");
        if (!id.Prepared() || id.Step() != SQLITE_ROW ||
            sqlite3_column_int(id.Get(), 0) != kStoreApplicationId) {
            return "its application id is not this program's";
        }
    }
    Statement objects(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
    if (!objects.Prepared()) return "its schema cannot be read";
    const auto& tables = WrittenTables(schema);
    const auto known = [&](const std::string& name) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const TableShape& table) { return name == table.name; });
    };
    int rc = SQLITE_ROW;
    while ((rc = objects.Step()) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const unsigned char* value = sqlite3_column_text(objects.Get(), column);
            return value == nullptr ? std::string()
                                    : std::string(reinterpret_cast<const char*>(value));
        };
        const std::string type = text(0);
        const std::string name = text(1);
        // SQLite's own index of a table's key is part of the table.
        if (type == "index" && name.rfind("sqlite_autoindex_", 0) == 0 && known(text(2))) continue;
        if (type == "table" && known(name)) continue;
        // SQLite's own tables (the statistics of ANALYZE) say nothing about the history.
        if (type == "table" && name.rfind("sqlite_", 0) == 0) continue;
        return "it has a " + type + " '" + name + "' that this program does not make";
    }
    if (rc != SQLITE_DONE) return "its schema cannot be read";
    for (const TableShape& table : tables) {
        Statement columns(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
        if (!columns.Prepared()) return "its schema cannot be read";
        sqlite3_bind_text(columns.Get(), 1, table.name, -1, SQLITE_STATIC);
        std::vector<std::string> found;
        while (columns.Step() == SQLITE_ROW) {
            found.emplace_back(
                reinterpret_cast<const char*>(sqlite3_column_text(columns.Get(), 0)));
        }
        if (found.empty()) return std::string("it has no table '") + table.name + "'";
        if (found != table.columns) {
            return std::string("its table '") + table.name +
                   "' has other columns than this program makes";
        }
    }
    return {};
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

// Now in UTC, as the journal writes it: "2026-12-23T19:00:00Z".
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

bool Journal(sqlite3* db, DrawIndex index, const DrawRecord& old, const DrawRecord& replacement,
             ChangeSource source, std::int64_t undoes) {
    Statement insert(db,
                     "INSERT INTO corrections(idx, old1, old2, old3, old4, old5, new1, new2, "
                     "new3, new4, new5, at, source, undoes) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.Prepared()) return false;
    sqlite3_bind_int(insert.Get(), 1, index);
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(insert.Get(), 2 + i, old.numbers[i]);
        sqlite3_bind_int(insert.Get(), 7 + i, replacement.numbers[i]);
    }
    const std::string at = UtcNow();
    sqlite3_bind_text(insert.Get(), 12, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 13, SourceName(source), -1, SQLITE_STATIC);
    if (undoes != 0) {
        sqlite3_bind_int64(insert.Get(), 14, undoes);
    } else {
        sqlite3_bind_null(insert.Get(), 14);
    }
    return insert.Step() == SQLITE_DONE;
}

bool RecordImport(sqlite3* db, const ImportFile& summary, const DrawHistory& history) {
    int offSchedule = summary.offSchedule;
    if (offSchedule < 0) {
        offSchedule = 0;
        for (DrawIndex d = 0; d < history.DrawCount(); ++d) {
            if (!(history.DateOf(d) == DrawCalendar(d))) ++offSchedule;
        }
    }
    Statement insert(db,
                     "INSERT INTO imports(file, sha256, at, lines, draws, off_schedule) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    if (!insert.Prepared()) return false;
    const std::string at = UtcNow();
    sqlite3_bind_text(insert.Get(), 1, summary.file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 2, summary.sha256.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 3, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert.Get(), 4, summary.lines);
    sqlite3_bind_int(insert.Get(), 5, history.DrawCount());
    sqlite3_bind_int(insert.Get(), 6, offSchedule);
    return insert.Step() == SQLITE_DONE;
}

std::string NumbersText(const DrawRecord& record) {
    std::string text;
    for (int n : record.numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

std::optional<FileIdentity> IdentityOf(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

// The file a name leads to through any symbolic links, even when that file does not exist
// yet, so that a history named by a dangling link is made where the link points.
fs::path LinkTarget(fs::path file) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
        const fs::path target = fs::read_symlink(file, error);
        if (error) return file;
        file = target.is_absolute() ? target : sqlite::FolderOf(file) / target;
    }
    return file;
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

// A temporary file beside `file` ("NAME.new-XXXXXX", "NAME.bak.tmp-XXXXXX"), locked while in
// use, made with the mode a new file would get.
class TemporaryFile {
  public:
    TemporaryFile(const fs::path& file, const char* kind)
        : m_file(sqlite::Beside(file, kind).string()) {
        if (m_file.Made()) ::fchmod(m_file.Fd(), CreationMode());
    }

    bool Made() const { return m_file.Made(); }
    std::string Error() const { return std::strerror(m_file.Error()); }
    const fs::path& Path() const { return m_file.Path(); }
    // The file was renamed into place: it is not removed with the object.
    void Keep() { m_file.Keep(); }

  private:
    LockedTemporary m_file;
};

constexpr const char* kBuildingSuffix = ".new-";
constexpr const char* kCopyingSuffix = ".bak.tmp-";

// Removes the temporary files of this history that a killed run left behind. Names of an
// earlier release (".new-PID", ".bak.tmp" and their journals) go the same way.
void RemoveStaleTemporaries(const fs::path& file) {
    const std::string base = file.filename().string();
    kelvara::RemoveStaleTemporaries(FolderOf(file), [&](std::string_view name) {
        if (name.substr(0, base.size()) != base) return false;
        const std::string_view rest = name.substr(base.size());
        return rest.rfind(kBuildingSuffix, 0) == 0 || rest.rfind(".bak.tmp", 0) == 0 ||
               rest.rfind(".v1.bak.tmp", 0) == 0;
    });
}

// Why SQLite called the history read-only, in the words of its real cause: the folder, the
// file, or a shared-memory file of another user's.
std::string ReadOnlyCause(const fs::path& file) {
    const fs::path folder = sqlite::FolderOf(file);
    const fs::path shm = sqlite::Beside(file, "-shm");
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

// Every row of one journal table in the order of its ids, each made by `readRow`: none from a
// history of version 1, which keeps no journal; nullopt with `error` set to `cannotRead` and
// SQLite's reason where the rows cannot be read. Closes `db`, a reader's connection.
template <typename Entry, typename ReadRow>
std::optional<std::vector<Entry>> ReadJournal(sqlite3* db, const char* sql,
                                              const std::string& cannotRead, std::string& error,
                                              ReadRow readRow) {
    std::vector<Entry> entries;
    if (UserVersion(db) < 2) {
        sqlite3_close_v2(db);
        return entries;
    }
    std::optional<std::vector<Entry>> result;
    {
        Statement rows(db, sql);
        int rc = rows.Prepared() ? SQLITE_ROW : SQLITE_ERROR;
        while (rc == SQLITE_ROW && (rc = rows.Step()) == SQLITE_ROW) {
            entries.push_back(readRow(rows));
        }
        if (rc == SQLITE_DONE) {
            result = std::move(entries);
        } else {
            error = cannotRead + sqlite3_errmsg(db);
        }
    }
    sqlite3_close_v2(db);
    return result;
}

}  // namespace

const char* SourceName(ChangeSource source) {
    switch (source) {
        case ChangeSource::CommandLine:
            return "command line";
        case ChangeSource::Undo:
            return "undo";
        case ChangeSource::Window:
            break;
    }
    return "window";
}

SqliteDrawStore::SqliteDrawStore(fs::path file) : m_file(std::move(file)) {}

SqliteDrawStore::~SqliteDrawStore() {
    CloseWriter();
}

fs::path SqliteDrawStore::BackupFile() const {
    return sqlite::Beside(m_file, ".bak");
}

fs::path SqliteDrawStore::UpgradeBackupFile() const {
    return sqlite::Beside(m_file, ".v1.bak");
}

void SqliteDrawStore::CloseWriter() {
    if (m_writer != nullptr) sqlite3_close_v2(m_writer);
    m_writer = nullptr;
}

HistoryLoad SqliteDrawStore::Load() {
    return LoadRows(0, nullptr);
}

RecentLoad SqliteDrawStore::LoadRecent() {
    RecentLoad recent;
    StoredRows tail;
    HistoryLoad load = LoadRows(DrawHistory::kRingSlots, &tail);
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

HistoryLoad SqliteDrawStore::LoadRows(int lastRows, StoredRows* tail) {
    HistoryLoad load;
    m_identity.reset();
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
    const std::optional<FileIdentity> identity = IdentityOf(m_file);

    StoredRows archive;
    std::string passing;
    std::string problem;
    const bool writable = ::access(m_file.c_str(), W_OK) == 0;
    const bool pendingRollback =
        fs::file_size(sqlite::Beside(m_file, "-journal"), error) > 0 && !error;
    if (pendingRollback) {
        // A change of a rollback-journal file was cut off: SQLite undoes it on a connection
        // that may write, before anything is judged.
        if (!writable) {
            return unavailable("a change that was cut off waits to be undone (" +
                               sqlite::Beside(m_file, "-journal").string() +
                               "), which needs permission to write the file");
        }
        problem =
            ReadDatabase(LiteralName(m_file), SQLITE_OPEN_READWRITE, archive, &passing, lastRows);
    } else if (!writable && !HasWriteAheadLog(m_file)) {
        // A file this program may not write is read as unchanging, so that no -wal or -shm
        // file it could not remove is left to block a later writer.
        problem = ReadDatabase(FileUri(m_file) + "?immutable=1",
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, archive, &passing, lastRows);
    } else {
        problem =
            ReadDatabase(LiteralName(m_file), SQLITE_OPEN_READONLY, archive, &passing, lastRows);
        // A WAL database in a folder this program may not write to cannot get its
        // shared-memory file. With no write-ahead log present the file alone is the whole
        // history, so it is read as unchanging.
        if (!problem.empty() && problem.find("readonly") != std::string::npos &&
            !HasWriteAheadLog(m_file)) {
            archive = StoredRows{};
            passing.clear();
            problem =
                ReadDatabase(FileUri(m_file) + "?immutable=1",
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, archive, &passing, lastRows);
        }
    }
    if (!problem.empty() && !passing.empty()) {
        return unavailable(problem + "; " + passing + ", the file itself was not found damaged");
    }
    if (!problem.empty()) return damaged(problem);

    if (tail != nullptr) {
        // Only the newest rows were read: a change reads and checks the whole file first.
        m_state = State::NotLoaded;
        *tail = std::move(archive);
        return load;
    }
    m_state = State::Loaded;
    m_identity = identity;
    load.history = archive.dates.empty() ? DrawHistory::FromArchive(std::move(archive.archive))
                                         : DrawHistory::FromArchive(std::move(archive.archive),
                                                                    std::move(archive.dates));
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
        const int code = sqlite3_extended_errcode(m_writer);
        // Only the writer's own failure is its message: after a failure elsewhere it would
        // say "not an error".
        if ((code & 0xff) != SQLITE_OK && (code & 0xff) != SQLITE_ROW &&
            (code & 0xff) != SQLITE_DONE) {
            outcome.reason += std::string(": ") + sqlite3_errmsg(m_writer) + SystemError(m_writer);
            if ((code & 0xff) == SQLITE_READONLY) {
                if (const std::string cause = ReadOnlyCause(m_file); !cause.empty()) {
                    outcome.reason += "; " + cause;
                }
            }
        }
        if (sqlite3_get_autocommit(m_writer) == 0) Exec(m_writer, "ROLLBACK");
    }
    // After a failure the next change starts on a fresh connection.
    CloseWriter();
    return outcome;
}

StoreOutcome SqliteDrawStore::CreateSeeded(const DrawHistory& seed, bool& created) {
    created = false;
    const fs::path target = LinkTarget(m_file);
    const fs::path folder = FolderOf(target);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Fail("cannot create the folder " + folder.string() + ": " + error.message());

    // Files left beside the name by a history that is gone would be applied to the new one.
    std::string leftovers;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path left = sqlite::Beside(target, suffix);
        if (fs::exists(fs::symlink_status(left, error))) {
            leftovers += (leftovers.empty() ? "" : " and ") + left.string();
        }
    }
    if (!leftovers.empty()) {
        return Fail(leftovers + " are left from an earlier history of this name and could " +
                    "hold its last changes; they would be applied to a new history, so none " +
                    "was created: move them away (or delete them) and try again");
    }
    RemoveStaleTemporaries(target);

    // Built under a name of its own and linked into place whole, so that the history file is
    // either absent or complete, even when this process dies while making it. No journal: an
    // unfinished file is never linked, so nothing needs undoing. It is switched to the
    // write-ahead log before it is linked: a writer that opens it then finds the journal mode
    // set, and need not take the whole file to set it while others read (which fails as
    // "database is locked" when several programs store their first change at once).
    TemporaryFile building(target, kBuildingSuffix);
    if (!building.Made()) return Fail("cannot create the history beside it: " + building.Error());

    sqlite3* db = nullptr;
    const int openRc = sqlite3_open_v2(LiteralName(building.Path()).c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string what;
    if (openRc != SQLITE_OK) {
        what = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    } else if (!Exec(db, "PRAGMA journal_mode=OFF") || !Exec(db, "PRAGMA synchronous=FULL") ||
               !Exec(db, "BEGIN") || !Exec(db, kCreateSchema) || !InsertDraws(db, seed) ||
               !Exec(db, "COMMIT") || !Exec(db, "PRAGMA journal_mode=WAL")) {
        what = sqlite3_errmsg(db);
    }
    sqlite3_close_v2(db);
    if (what.empty() && !SyncPath(building.Path(), O_RDONLY)) what = std::strerror(errno);
    if (!what.empty()) return Fail("cannot create the history: " + what);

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
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::OpenForWriting(const DrawHistory& seed, bool& created) {
    created = false;
    CloseWriter();
    std::error_code error;
    if (m_state == State::NoFile && !fs::exists(m_file, error)) {
        StoreOutcome made = CreateSeeded(seed, created);
        if (!made.Ok()) return made;
        m_identity = IdentityOf(m_file);
    } else if (m_identity && IdentityOf(m_file) != m_identity) {
        // Another file took the name (a copy put back, another history moved there): the
        // change would go into a file that is no longer the history.
        m_state = State::NotLoaded;
        return {StoreStatus::Changed, m_file.string() +
                                          ": is no longer the file that was read (another file "
                                          "took its name meanwhile); nothing was written"};
    }
    RemoveStaleTemporaries(LinkTarget(m_file));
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

StoreOutcome SqliteDrawStore::BeginChange(const char* what) {
    if (!Exec(m_writer, "BEGIN IMMEDIATE")) return Fail(std::string("cannot start ") + what);
    // Checked again under the write lock: the name may have moved on while it was opened.
    const std::optional<FileIdentity> now = IdentityOf(m_file);
    if (m_identity && now != m_identity) {
        Exec(m_writer, "ROLLBACK");
        CloseWriter();
        m_state = State::NotLoaded;
        return {StoreStatus::Changed, m_file.string() +
                                          ": is no longer the file that was read (another file "
                                          "took its name meanwhile); nothing was written"};
    }
    m_identity = now;
    if (const std::string problem = SchemaProblem(m_writer); !problem.empty()) {
        return Fail("is not a history this program may write into: " + problem);
    }
    return UpgradeIfOld();
}

StoreOutcome SqliteDrawStore::UpgradeIfOld() {
    if (UserVersion(m_writer) != 1) return {StoreStatus::Stored, {}};
    // The copy first, under the write lock: exactly the version 1 file that is upgraded.
    if (StoreOutcome copied = Backup(UpgradeBackupFile()); !copied.Ok()) return copied;
    if (!Exec(m_writer, "ALTER TABLE draws RENAME TO draws_v1") || !Exec(m_writer, kCreateSchema)) {
        return Fail("cannot upgrade the history to version 2");
    }
    // A version 1 file has every draw on the schedule's date.
    Statement old(m_writer, "SELECT idx, n1, n2, n3, n4, n5 FROM draws_v1 ORDER BY idx");
    Statement insert(
        m_writer, "INSERT INTO draws(idx, day, n1, n2, n3, n4, n5) VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (!old.Prepared() || !insert.Prepared())
        return Fail("cannot upgrade the history to version 2");
    int rc = SQLITE_ROW;
    while ((rc = old.Step()) == SQLITE_ROW) {
        const int index = sqlite3_column_int(old.Get(), 0);
        if (index < 0 || index >= DrawHistory::kMaxDraws) {
            return Fail("cannot upgrade the history to version 2: index " + std::to_string(index));
        }
        const std::string day = DrawIsoDate(DrawCalendar(index));
        sqlite3_bind_int(insert.Get(), 1, index);
        sqlite3_bind_text(insert.Get(), 2, day.c_str(), -1, SQLITE_TRANSIENT);
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            sqlite3_bind_int(insert.Get(), i + 3, sqlite3_column_int(old.Get(), i + 1));
        }
        if (insert.Step() != SQLITE_DONE) return Fail("cannot upgrade the history to version 2");
        sqlite3_reset(insert.Get());
    }
    if (rc != SQLITE_DONE || !Exec(m_writer, "DROP TABLE draws_v1")) {
        return Fail("cannot upgrade the history to version 2");
    }
    return {StoreStatus::Stored, {}};
}

StoreOutcome SqliteDrawStore::EndChange(const std::string& what) {
    if (!Exec(m_writer, "COMMIT")) return Fail(what);
    CloseWriter();
    // The change went into the file this connection had open: it must still be the history.
    if (IdentityOf(m_file) != m_identity) {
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
    if (StoreOutcome allowed = MayWrite(); !allowed.Ok()) return allowed;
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

    const DrawHistory builtIn = BuiltInHistory();
    bool created = false;
    if (StoreOutcome opened = OpenForWriting(builtIn, created); !opened.Ok()) {
        return opened;
    }
    if (StoreOutcome begun = BeginChange("a change"); !begun.Ok()) return begun;
    const int stored = StoredDrawCount(m_writer);
    if (stored < 0) return Fail("no longer holds a history this program can write");
    const auto changed = [&](const std::string& what) {
        Exec(m_writer, "ROLLBACK");
        CloseWriter();
        return StoreOutcome{StoreStatus::Changed,
                            m_file.string() + ": another program changed the history meanwhile (" +
                                what + "); nothing was written"};
    };
    if (stored != drawCount) {
        return changed("it holds " + std::to_string(stored) + " draws, not " +
                       std::to_string(drawCount));
    }
    if (!append) {
        const std::optional<DrawRecord> now = StoredDraw(m_writer, index);
        if (!now) return Fail("cannot read draw " + std::to_string(index));
        if (*now != change.held) {
            return changed("draw " + std::to_string(index) + " is now " + NumbersText(*now) +
                           ", not " + NumbersText(change.held));
        }
    }
    if (append) {
        Statement newest(m_writer, "SELECT day FROM draws WHERE idx = ?");
        if (!newest.Prepared()) return Fail("cannot store draw " + std::to_string(index));
        sqlite3_bind_int(newest.Get(), 1, index - 1);
        const std::string day = DrawIsoDate(change.date);
        if (newest.Step() == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(newest.Get(), 0);
            // ISO dates compare as text.
            if (text != nullptr && std::string(reinterpret_cast<const char*>(text)) >= day) {
                const std::string newestDay = reinterpret_cast<const char*>(text);
                Exec(m_writer, "ROLLBACK");
                CloseWriter();
                return {StoreStatus::Refused, m_file.string() + ": the date " + day +
                                                  " is not after the newest draw's date " +
                                                  newestDay + "; nothing was written"};
            }
        }
    }
    Statement write(m_writer, append ? "INSERT INTO draws(n1, n2, n3, n4, n5, idx, day) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"
                                     : "UPDATE draws SET n1 = ?, n2 = ?, n3 = ?, n4 = ?, "
                                       "n5 = ? WHERE idx = ?");
    if (!write.Prepared()) return Fail("cannot store draw " + std::to_string(index));
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(write.Get(), i + 1, change.record.numbers[i]);
    }
    sqlite3_bind_int(write.Get(), kNumbersPerDraw + 1, index);
    const std::string day = DrawIsoDate(change.date);
    if (append) sqlite3_bind_text(write.Get(), kNumbersPerDraw + 2, day.c_str(), -1, SQLITE_STATIC);
    if (write.Step() != SQLITE_DONE || sqlite3_changes(m_writer) != 1) {
        return Fail("cannot store draw " + std::to_string(index));
    }
    // The overwritten numbers go into the journal in the same transaction.
    if (!append &&
        !Journal(m_writer, index, change.held, change.record, change.source, change.undoes)) {
        return Fail("cannot journal the correction of draw " + std::to_string(index));
    }
    return EndChange("cannot store draw " + std::to_string(index));
}

StoreOutcome SqliteDrawStore::Backup(const fs::path& to) {
    // The writer holds the write lock but has written nothing yet, so a reader of its own
    // sees exactly the committed history that the import replaces.
    TemporaryFile copying(to, ".tmp-");
    if (!copying.Made()) {
        return Fail("cannot copy the history to " + to.string() + " (" + copying.Error() + ")");
    }
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    std::string what;
    if (sqlite3_open_v2(LiteralName(m_file).c_str(), &source, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        what = source != nullptr ? sqlite3_errmsg(source) : "out of memory";
    } else if (sqlite3_open_v2(LiteralName(copying.Path()).c_str(), &target, SQLITE_OPEN_READWRITE,
                               nullptr) != SQLITE_OK) {
        what = target != nullptr ? sqlite3_errmsg(target) : "out of memory";
    } else if (!Exec(target, "PRAGMA journal_mode=OFF")) {
        // An unfinished copy is never renamed into place, so it needs no journal.
        what = sqlite3_errmsg(target);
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
    if (what.empty() && !SyncPath(copying.Path(), O_RDONLY)) what = std::strerror(errno);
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
        return Fail("cannot copy the history to " + to.string() + " (" + what + ")");
    }
    SyncPath(FolderOf(m_file), O_RDONLY | O_DIRECTORY);
    return {StoreStatus::Stored, {}};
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
    if (StoreOutcome allowed = MayWrite(); !allowed.Ok()) return allowed;

    bool created = false;
    if (StoreOutcome opened = OpenForWriting(history, created); !opened.Ok()) return opened;
    if (!created) {
        if (StoreOutcome begun = BeginChange("the import"); !begun.Ok()) return begun;
        if (StoredDrawCount(m_writer) < 0) {
            return Fail("no longer holds a history this program can write");
        }
        // The copy is taken under the same write lock, so it is exactly what the import
        // replaces.
        if (StoreOutcome copied = Backup(BackupFile()); !copied.Ok()) return copied;
        if (backup != nullptr) *backup = BackupKind::Copied;
        if (!Exec(m_writer, "DELETE FROM draws") || !InsertDraws(m_writer, history)) {
            return Fail("cannot import the history");
        }
    } else if (!Exec(m_writer, "BEGIN IMMEDIATE")) {
        return Fail("cannot record the import");
    }
    if (summary && !RecordImport(m_writer, *summary, history)) {
        return Fail("cannot record the import");
    }
    return EndChange("cannot import the history");
}

std::string SqliteDrawStore::OpenReader(sqlite3*& db) const {
    db = nullptr;
    const bool immutable = ::access(m_file.c_str(), W_OK) != 0 && !HasWriteAheadLog(m_file);
    const std::string name = immutable ? FileUri(m_file) + "?immutable=1" : LiteralName(m_file);
    const int flags =
        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string what = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        db = nullptr;
        return m_file.string() + ": cannot be opened: " + what;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return {};
}

std::optional<std::vector<CorrectionEntry>> SqliteDrawStore::Corrections(std::string& error) {
    std::error_code missing;
    if (!fs::exists(m_file, missing)) return std::vector<CorrectionEntry>{};
    sqlite3* db = nullptr;
    if (error = OpenReader(db); !error.empty()) return std::nullopt;
    return ReadJournal<CorrectionEntry>(
        db,
        "SELECT id, idx, old1, old2, old3, old4, old5, new1, new2, new3, new4, "
        "new5, at, source, coalesce(undoes, 0) FROM corrections ORDER BY id",
        m_file.string() + ": the corrections cannot be read: ", error, [](Statement& rows) {
            CorrectionEntry entry;
            entry.id = sqlite3_column_int64(rows.Get(), 0);
            entry.index = sqlite3_column_int(rows.Get(), 1);
            for (int i = 0; i < kNumbersPerDraw; ++i) {
                entry.old.numbers[i] =
                    static_cast<std::uint8_t>(sqlite3_column_int(rows.Get(), 2 + i));
                entry.replacement.numbers[i] =
                    static_cast<std::uint8_t>(sqlite3_column_int(rows.Get(), 7 + i));
            }
            const unsigned char* at = sqlite3_column_text(rows.Get(), 12);
            entry.at = at == nullptr ? "" : reinterpret_cast<const char*>(at);
            const unsigned char* source = sqlite3_column_text(rows.Get(), 13);
            const std::string name = source == nullptr ? "" : reinterpret_cast<const char*>(source);
            entry.source = name == "command line" ? ChangeSource::CommandLine
                           : name == "undo"       ? ChangeSource::Undo
                                                  : ChangeSource::Window;
            entry.undoes = sqlite3_column_int64(rows.Get(), 14);
            return entry;
        });
}

std::optional<CorrectionEntry> SqliteDrawStore::NewestUndoable(std::string& error) {
    error.clear();
    const auto entries = Corrections(error);
    if (!entries) return std::nullopt;
    for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry) {
        if (entry->source == ChangeSource::Undo) continue;
        const bool undone =
            std::any_of(entries->begin(), entries->end(), [&](const CorrectionEntry& e) {
                return e.source == ChangeSource::Undo && e.undoes == entry->id;
            });
        if (!undone) return *entry;
    }
    return std::nullopt;
}

std::optional<std::vector<ImportEntry>> SqliteDrawStore::Imports(std::string& error) {
    std::error_code missing;
    if (!fs::exists(m_file, missing)) return std::vector<ImportEntry>{};
    sqlite3* db = nullptr;
    if (error = OpenReader(db); !error.empty()) return std::nullopt;
    return ReadJournal<ImportEntry>(
        db, "SELECT file, sha256, at, lines, draws, off_schedule FROM imports ORDER BY id",
        m_file.string() + ": the imports cannot be read: ", error, [](Statement& rows) {
            const auto text = [&](int column) {
                const unsigned char* value = sqlite3_column_text(rows.Get(), column);
                return value == nullptr ? std::string()
                                        : std::string(reinterpret_cast<const char*>(value));
            };
            return ImportEntry{text(0),
                               text(1),
                               text(2),
                               sqlite3_column_int(rows.Get(), 3),
                               sqlite3_column_int(rows.Get(), 4),
                               sqlite3_column_int(rows.Get(), 5)};
        });
}

}  // namespace kelvara
