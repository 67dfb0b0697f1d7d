// The stored history's schema: the tables of each version, the table of migrations that takes
// a file of any version this program reads (or a new, empty one) to the version it writes,
// and the one check of a file's version and application id. Knows nothing of the rows'
// contents, of the journal's entries or of where the file lies.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace kelvara {

// Version 2 keeps each draw's date, the corrections journal and the imports record; version 3
// adds the tickets, their settlements and payouts, and the prize tables (ticket_schema.h). A
// file of an older version is read as it is and upgraded on its first change.
inline constexpr int kStoreSchemaVersion = 3;
inline constexpr int kOldestReadVersion = 1;
// "KLVA": tells `file` and other tools what the database is.
inline constexpr int kStoreApplicationId = 0x4B4C5641;

// One step of the schema: run inside a change's transaction on a file of version `from`, it
// leaves one of version `to`; the version and the application id are then set by Migrate.
// Version 0 is the empty database of a new history. The table of migrations, kMigrations in
// store_schema.cpp, has one way on from each version, and every way ends at
// kStoreSchemaVersion (checked as it builds). A new version appends its row there (version 3:
// {2, 3, its steps}), its tables to the shapes beside it, and the backup of the version it
// upgrades to the files kept beside the history (file_placement.h), and raises
// kStoreSchemaVersion.
struct Migration {
    int from;
    int to;
    // False when a statement failed; the connection's message says why.
    bool (*steps)(sqlite3* db);
};

// Inside a write transaction: takes the file from `version` (0 for a new, empty database) to
// kStoreSchemaVersion, one migration after another, each followed by its version and this
// program's application id. Empty when done, else the migration that failed (with no steps
// when there is no way on from a version).
std::optional<Migration> Migrate(sqlite3* db, int version);

// A file's schema version as read, or why it is not one this program reads: the problem is
// said of the file ("has schema version 4, newer than this program, ...").
struct SchemaVersion {
    int version = 0;
    std::string problem;  // empty when the version is one this program reads

    bool Readable() const { return problem.empty(); }
};

// The version and the application id checked: versions kOldestReadVersion to
// kStoreSchemaVersion, and from version 2 on this program's application id.
SchemaVersion ReadSchemaVersion(sqlite3* db);

// Inside a transaction: what keeps this database from being one this program writes into
// (a version it does not read, a table, index, trigger or view of another program's, a table
// with other columns, or from version 2 on a table not made by this program's own statement:
// without its CHECK constraints, WITHOUT ROWID), said of the file ("it has a trigger 'keep'
// ..."); empty when nothing does. A file it finds fault with may still be read: every row is
// checked as it is read.
std::string SchemaProblem(sqlite3* db);

}  // namespace kelvara
