#include "history/store/store_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/store/file_placement.h"
#include "history/store/sqlite_connection.h"
#include "history/store/ticket_schema.h"

namespace kelvara {
namespace {

using sqlite::Exec;
using sqlite::Statement;

// The version 2 tables, one statement each. The CHECK constraints keep every row a draw; that
// the indices run from 0 without a gap is checked on loading and before every change. The
// schema check compares a file's tables with these statements, so a table made otherwise
// (without its constraints, WITHOUT ROWID) is never written into; this text is the one every
// release of version 2 has made.
constexpr const char* kVersion2Draws =
    "CREATE TABLE draws(idx INTEGER PRIMARY KEY CHECK (idx >= 0), "
    "day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "n1 INTEGER NOT NULL CHECK (n1 BETWEEN 1 AND 35), "
    "n2 INTEGER NOT NULL CHECK (n2 BETWEEN 1 AND 35), "
    "n3 INTEGER NOT NULL CHECK (n3 BETWEEN 1 AND 35), "
    "n4 INTEGER NOT NULL CHECK (n4 BETWEEN 1 AND 35), "
    "n5 INTEGER NOT NULL CHECK (n5 BETWEEN 1 AND 35), "
    "CHECK (n1 NOT IN (n2, n3, n4, n5) AND n2 NOT IN (n3, n4, n5) AND n3 NOT IN (n4, n5) "
    "AND n4 <> n5))";
constexpr const char* kVersion2Corrections =
    "CREATE TABLE corrections(id INTEGER PRIMARY KEY, idx INTEGER NOT NULL CHECK (idx >= 0), "
    "old1 INTEGER NOT NULL, old2 INTEGER NOT NULL, old3 INTEGER NOT NULL, "
    "old4 INTEGER NOT NULL, old5 INTEGER NOT NULL, "
    "new1 INTEGER NOT NULL, new2 INTEGER NOT NULL, new3 INTEGER NOT NULL, "
    "new4 INTEGER NOT NULL, new5 INTEGER NOT NULL, at TEXT NOT NULL, "
    "source TEXT NOT NULL CHECK (source IN ('command line', 'window', 'undo')), "
    "undoes INTEGER)";
constexpr const char* kVersion2Imports =
    "CREATE TABLE imports(id INTEGER PRIMARY KEY, file TEXT NOT NULL, sha256 TEXT NOT NULL, "
    "at TEXT NOT NULL, lines INTEGER NOT NULL, draws INTEGER NOT NULL, "
    "off_schedule INTEGER NOT NULL)";
constexpr std::array kVersion2Tables{kVersion2Draws, kVersion2Corrections, kVersion2Imports};

bool CreateVersion2Tables(sqlite3* db) {
    return std::all_of(kVersion2Tables.begin(), kVersion2Tables.end(),
                       [db](const char* table) { return Exec(db, table); });
}

bool CreateVersion2(sqlite3* db) {
    return CreateVersion2Tables(db);
}

// A version 1 file has every draw on the schedule's date.
bool UpgradeVersion1(sqlite3* db) {
    if (!Exec(db, "ALTER TABLE draws RENAME TO draws_v1") || !CreateVersion2Tables(db)) {
        return false;
    }
    {
        Statement old(db, "SELECT idx, n1, n2, n3, n4, n5 FROM draws_v1 ORDER BY idx");
        Statement insert(
            db, "INSERT INTO draws(idx, day, n1, n2, n3, n4, n5) VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!old.Prepared() || !insert.Prepared()) return false;
        int rc = SQLITE_ROW;
        while ((rc = old.Step()) == SQLITE_ROW) {
            const int index = sqlite3_column_int(old.Get(), 0);
            if (index < 0 || index >= DrawHistory::kMaxDraws) return false;
            const std::string day = DrawIsoDate(DrawCalendar(index));
            sqlite3_bind_int(insert.Get(), 1, index);
            sqlite3_bind_text(insert.Get(), 2, day.c_str(), -1, SQLITE_TRANSIENT);
            for (int i = 0; i < kNumbersPerDraw; ++i) {
                sqlite3_bind_int(insert.Get(), i + 3, sqlite3_column_int(old.Get(), i + 1));
            }
            if (insert.Step() != SQLITE_DONE) return false;
            sqlite3_reset(insert.Get());
        }
        if (rc != SQLITE_DONE) return false;
    }
    return Exec(db, "DROP TABLE draws_v1");
}

// A new history is made as version 2 and taken on from there, as a version 2 file is.
constexpr std::array<Migration, 3> kMigrations{{
    {0, 2, CreateVersion2},
    {1, 2, UpgradeVersion1},
    {2, 3, AddTicketTables},
}};
// Whether a file of `version` is taken to the newest version by the table, one way on from
// each version and never back.
constexpr bool ReachesTheNewest(int version) {
    while (version != kStoreSchemaVersion) {
        int ways = 0;
        int next = version;
        for (const Migration& m : kMigrations) {
            if (m.from == version) {
                ++ways;
                next = m.to;
            }
        }
        if (ways != 1 || next <= version) return false;
        version = next;
    }
    return true;
}

constexpr bool EveryVersionReachesTheNewest() {
    if (!ReachesTheNewest(0)) return false;
    for (int version = kOldestReadVersion; version < kStoreSchemaVersion; ++version) {
        if (!ReachesTheNewest(version)) return false;
    }
    return true;
}
static_assert(EveryVersionReachesTheNewest(),
              "a new history and every version read are taken to the version this program writes");
static_assert(std::all_of(kMigrations.begin(), kMigrations.end(),
                          [](const Migration& m) {
                              return m.from == 0 || HasUpgradeBackup(m.from);
                          }),
              "the upgrade of every older version leaves a backup of the list of files beside");

// A table as this program makes it: its name, its columns in order (blank-separated), and the
// statement that makes it, which a file's own must match but for blanks (none: the columns
// alone are compared, as for version 1, whose files earlier releases made in several ways and
// whose rows its upgrade checks one by one).
struct TableShape {
    const char* name;
    std::string_view columns;
    const char* statement = nullptr;
};

struct VersionShape {
    int version;
    std::span<const TableShape> tables;
};

constexpr std::array<TableShape, 1> kVersion1Shape{{{"draws", "idx n1 n2 n3 n4 n5"}}};
constexpr std::array<TableShape, 3> kVersion2Shape{{
    {"draws", "idx day n1 n2 n3 n4 n5", kVersion2Draws},
    {"corrections", "id idx old1 old2 old3 old4 old5 new1 new2 new3 new4 new5 at source undoes",
     kVersion2Corrections},
    {"imports", "id file sha256 at lines draws off_schedule", kVersion2Imports},
}};
constexpr auto kVersion3Shape = [] {
    std::array<TableShape, kVersion2Shape.size() + kTicketTableShapes.size()> tables{};
    std::size_t t = 0;
    for (const TableShape& table : kVersion2Shape) tables[t++] = table;
    for (const TicketTableShape& table : kTicketTableShapes) {
        tables[t++] = {table.name, table.columns, table.statement};
    }
    return tables;
}();
// The tables of every version this program reads, each of which it writes into (an older one
// only to take it to the newest).
constexpr std::array<VersionShape, 3> kShapes{
    {{1, kVersion1Shape}, {2, kVersion2Shape}, {3, kVersion3Shape}}};
static_assert(kShapes.front().version == kOldestReadVersion &&
                  kShapes.back().version == kStoreSchemaVersion &&
                  kShapes.size() == kStoreSchemaVersion - kOldestReadVersion + 1,
              "one shape for every version read");

std::span<const TableShape> ShapeOf(int version) {
    for (const VersionShape& shape : kShapes) {
        if (shape.version == version) return shape.tables;
    }
    return {};
}

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
}

int IntegerPragma(sqlite3* db, const char* pragma, bool& read) {
    Statement statement(db, pragma);
    read = statement.Prepared() && statement.Step() == SQLITE_ROW;
    return read ? sqlite3_column_int(statement.Get(), 0) : 0;
}

// The file's columns of `table`, blank-separated; empty when it has no such table.
std::string ColumnsOf(sqlite3* db, const char* table, bool& read) {
    Statement columns(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    read = columns.Prepared();
    if (!read) return {};
    sqlite3_bind_text(columns.Get(), 1, table, -1, SQLITE_STATIC);
    std::string found;
    int rc = SQLITE_ROW;
    while ((rc = columns.Step()) == SQLITE_ROW) {
        found += (found.empty() ? "" : " ") + Text(columns.Get(), 0);
    }
    read = rc == SQLITE_DONE;
    return found;
}

// The statement as it reads whatever its layout: every run of blanks (line ends too) one
// blank, and none beside a parenthesis or a comma.
std::string Blanked(std::string_view statement) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto isMark = [](char c) { return c == '(' || c == ')' || c == ','; };
    std::string text;
    bool pending = false;
    for (const char c : statement) {
        if (isBlank(c)) {
            pending = !text.empty();
            continue;
        }
        if (pending && !isMark(c) && !isMark(text.back())) text += ' ';
        pending = false;
        text += c;
    }
    return text;
}

// The statement that made the file's `table`; empty when it cannot be read.
std::string StatementOf(sqlite3* db, const char* table, bool& read) {
    Statement made(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    read = made.Prepared();
    if (!read) return {};
    sqlite3_bind_text(made.Get(), 1, table, -1, SQLITE_STATIC);
    const int rc = made.Step();
    read = rc == SQLITE_ROW || rc == SQLITE_DONE;
    return rc == SQLITE_ROW ? Text(made.Get(), 0) : std::string();
}

}  // namespace

std::optional<Migration> Migrate(sqlite3* db, int version) {
    while (version != kStoreSchemaVersion) {
        const auto next = std::find_if(kMigrations.begin(), kMigrations.end(),
                                       [&](const Migration& m) { return m.from == version; });
        if (next == kMigrations.end()) return Migration{version, kStoreSchemaVersion, nullptr};
        // The version and the id are this program's own numbers, not text from outside.
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kStoreApplicationId) +
                                  "; PRAGMA user_version=" + std::to_string(next->to) + ";";
        if (!next->steps(db) || !Exec(db, stamp.c_str())) return *next;
        version = next->to;
    }
    return std::nullopt;
}

SchemaVersion ReadSchemaVersion(sqlite3* db) {
    SchemaVersion schema;
    bool read = false;
    schema.version = IntegerPragma(db, "PRAGMA user_version", read);
    if (!read) {
        schema.problem = std::string("cannot be read: ") + sqlite3_errmsg(db);
    } else if (schema.version == 0) {
        const int objects = IntegerPragma(db, "SELECT count(*) FROM sqlite_master", read);
        schema.problem = read && objects == 0
                             ? "is an empty database, not a Kelvara history"
                             : "is not a Kelvara history (it has no schema version)";
    } else if (schema.version > kStoreSchemaVersion) {
        schema.problem = "has schema version " + std::to_string(schema.version) +
                         ", newer than this program, which reads versions " +
                         std::to_string(kOldestReadVersion) + " to " +
                         std::to_string(kStoreSchemaVersion) + "; it is left as it is";
    } else if (schema.version < kOldestReadVersion) {
        schema.problem =
            "has schema version " + std::to_string(schema.version) + ", which is not known";
    } else if (schema.version >= 2 &&
               (IntegerPragma(db, "PRAGMA application_id", read) != kStoreApplicationId || !read)) {
        schema.problem = "is not a Kelvara history (its application id is not this program's)";
    }
    return schema;
}

std::string SchemaProblem(sqlite3* db) {
    const SchemaVersion schema = ReadSchemaVersion(db);
    if (!schema.Readable()) return "it " + schema.problem;
    const std::span<const TableShape> tables = ShapeOf(schema.version);
    const auto known = [&](const std::string& name) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const TableShape& table) { return name == table.name; });
    };
    Statement objects(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
    if (!objects.Prepared()) return "its schema cannot be read";
    int rc = SQLITE_ROW;
    while ((rc = objects.Step()) == SQLITE_ROW) {
        const std::string type = Text(objects.Get(), 0);
        const std::string name = Text(objects.Get(), 1);
        // SQLite's own index of a table's key is part of the table.
        if (type == "index" && name.rfind("sqlite_autoindex_", 0) == 0 &&
            known(Text(objects.Get(), 2))) {
            continue;
        }
        if (type == "table" && known(name)) continue;
        // SQLite's own tables (the statistics of ANALYZE) say nothing about the history.
        if (type == "table" && name.rfind("sqlite_", 0) == 0) continue;
        return "it has a " + type + " '" + name + "' that this program does not make";
    }
    if (rc != SQLITE_DONE) return "its schema cannot be read";
    for (const TableShape& table : tables) {
        bool read = false;
        const std::string found = ColumnsOf(db, table.name, read);
        if (!read) return "its schema cannot be read";
        if (found.empty()) return std::string("it has no table '") + table.name + "'";
        if (found != table.columns) {
            return std::string("its table '") + table.name +
                   "' has other columns than this program makes";
        }
        if (table.statement == nullptr) continue;
        const std::string made = StatementOf(db, table.name, read);
        if (!read) return "its schema cannot be read";
        if (Blanked(made) != Blanked(table.statement)) {
            return std::string("its table '") + table.name +
                   "' is not made as this program makes it (its constraints, its key or its "
                   "options differ), so it may hold rows this program never writes";
        }
    }
    return {};
}

}  // namespace kelvara
