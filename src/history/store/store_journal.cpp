#include "history/store/store_journal.h"

#include <sqlite3.h>

#include <ctime>

#include "history/store/sqlite_connection.h"
#include "history/store/store_schema.h"

namespace kelvara {
namespace {

using sqlite::Statement;

// Now in UTC, as the journal writes it: "2026-12-23T19:00:00Z".
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string Text(Statement& rows, int column) {
    const unsigned char* value = sqlite3_column_text(rows.Get(), column);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
}

// The columns of a correction, in the order CorrectionOf reads them.
#define KELVARA_CORRECTION_COLUMNS                                                      \
    "id, idx, old1, old2, old3, old4, old5, new1, new2, new3, new4, new5, at, source, " \
    "coalesce(undoes, 0)"

CorrectionEntry CorrectionOf(Statement& rows) {
    CorrectionEntry entry;
    entry.id = sqlite3_column_int64(rows.Get(), 0);
    entry.index = sqlite3_column_int(rows.Get(), 1);
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        entry.old.numbers[i] = static_cast<std::uint8_t>(sqlite3_column_int(rows.Get(), 2 + i));
        entry.replacement.numbers[i] =
            static_cast<std::uint8_t>(sqlite3_column_int(rows.Get(), 7 + i));
    }
    entry.at = Text(rows, 12);
    const std::string name = Text(rows, 13);
    entry.source = name == "command line" ? ChangeSource::CommandLine
                   : name == "undo"       ? ChangeSource::Undo
                                          : ChangeSource::Window;
    entry.undoes = sqlite3_column_int64(rows.Get(), 14);
    return entry;
}

ImportEntry ImportOf(Statement& rows) {
    return ImportEntry{Text(rows, 0),
                       Text(rows, 1),
                       Text(rows, 2),
                       sqlite3_column_int(rows.Get(), 3),
                       sqlite3_column_int(rows.Get(), 4),
                       sqlite3_column_int(rows.Get(), 5)};
}

bool KeepsAJournal(sqlite3* db) {
    return ReadSchemaVersion(db).version >= 2;
}

// Every row that `sql` selects, each made by `readRow`; empty with `error` set to SQLite's
// reason where the rows cannot be read.
template <typename Entry, typename ReadRow>
std::optional<std::vector<Entry>> ReadAll(sqlite3* db, const char* sql, std::string& error,
                                          ReadRow readRow) {
    std::vector<Entry> entries;
    if (!KeepsAJournal(db)) return entries;
    Statement rows(db, sql);
    int rc = rows.Prepared() ? SQLITE_ROW : SQLITE_ERROR;
    while (rc == SQLITE_ROW && (rc = rows.Step()) == SQLITE_ROW) entries.push_back(readRow(rows));
    if (rc == SQLITE_DONE) return entries;
    error = sqlite3_errmsg(db);
    return std::nullopt;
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

bool JournalCorrection(sqlite3* db, DrawIndex index, const DrawRecord& old,
                       const DrawRecord& replacement, ChangeSource source, std::int64_t undoes) {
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
    return insert.Step() == SQLITE_DONE && sqlite3_changes(db) == 1;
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

std::optional<std::vector<CorrectionEntry>> ReadCorrections(sqlite3* db, std::string& error) {
    return ReadAll<CorrectionEntry>(
        db, "SELECT " KELVARA_CORRECTION_COLUMNS " FROM corrections ORDER BY id", error,
        CorrectionOf);
}

std::optional<std::vector<ImportEntry>> ReadImports(sqlite3* db, std::string& error) {
    return ReadAll<ImportEntry>(
        db, "SELECT file, sha256, at, lines, draws, off_schedule FROM imports ORDER BY id", error,
        ImportOf);
}

bool ReadNewestUndoable(sqlite3* db, std::optional<CorrectionEntry>& found, std::string& error) {
    found.reset();
    if (!KeepsAJournal(db)) return true;
    // The undone ids are gathered once into a temporary index, so a long journal costs
    // n log n, not a search of the journal for every correction.
    Statement newest(db, "SELECT " KELVARA_CORRECTION_COLUMNS
                         " FROM corrections WHERE source <> 'undo' AND id NOT IN "
                         "(SELECT undoes FROM corrections WHERE source = 'undo' AND undoes IS NOT "
                         "NULL) ORDER BY id DESC LIMIT 1");
    const int rc = newest.Prepared() ? newest.Step() : SQLITE_ERROR;
    if (rc == SQLITE_ROW) found = CorrectionOf(newest);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    error = sqlite3_errmsg(db);
    return false;
}

}  // namespace kelvara
