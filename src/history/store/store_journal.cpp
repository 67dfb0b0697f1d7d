#include "history/store/store_journal.h"

#include <sqlite3.h>

#include <ctime>
#include <string_view>
#include <unordered_set>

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

// The columns of an entry, in the order EntryOf reads them.
#define KELVARA_CORRECTION_COLUMNS \
    "id, idx, old1, old2, old3, old4, old5, new1, new2, new3, new4, new5, at, source, undoes"

constexpr int kOldColumn = 2;
constexpr int kNewColumn = 7;
constexpr int kAtColumn = 12;
constexpr int kSourceColumn = 13;
constexpr int kUndoesColumn = 14;

// Five numbers of an entry: a draw (five distinct numbers 1..35, in stored order) or the empty
// record (all 0); else what is wrong with them.
std::string ReadNumbers(Statement& rows, int first, DrawRecord& record) {
    record = DrawRecord{};
    int zeros = 0;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        if (sqlite3_column_type(rows.Get(), first + i) != SQLITE_INTEGER) {
            return std::string(sqlite3_column_name(rows.Get(), first + i)) +
                   " is not a whole number";
        }
        const sqlite3_int64 n = sqlite3_column_int64(rows.Get(), first + i);
        if (n == 0) {
            ++zeros;
            continue;
        }
        if (n < kLowestNumber || n > kHighestNumber) {
            return "number " + std::to_string(n) + " is outside 1 to 35";
        }
        if (record.Contains(static_cast<int>(n))) {
            return "number " + std::to_string(n) + " appears twice";
        }
        record.numbers[i] = static_cast<std::uint8_t>(n);
    }
    if (zeros != 0 && zeros != kNumbersPerDraw) return "a number 0 stands beside other numbers";
    return {};
}

// The source a row names; empty for a name this program does not write.
std::optional<ChangeSource> SourceOf(Statement& rows, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.Get(), column));
    if (text == nullptr) return std::nullopt;
    const std::string_view name = text;
    for (const ChangeSource source :
         {ChangeSource::CommandLine, ChangeSource::Window, ChangeSource::Undo}) {
        if (name == SourceName(source)) return source;
    }
    return std::nullopt;
}

bool IsEmpty(const DrawRecord& record) {
    return record == DrawRecord{};
}

// The entry of the row the statement stands on, checked; what is wrong with it, else empty.
std::string EntryOf(Statement& rows, CorrectionEntry& entry) {
    entry = CorrectionEntry{};
    entry.id = sqlite3_column_int64(rows.Get(), 0);
    const auto damaged = [&](const std::string& what) {
        const bool indexed = sqlite3_column_type(rows.Get(), 1) == SQLITE_INTEGER;
        return "the corrections journal is damaged: entry " + std::to_string(entry.id) +
               (indexed ? " (draw " + std::to_string(sqlite3_column_int64(rows.Get(), 1)) + ")"
                        : std::string()) +
               ": " + what;
    };
    if (sqlite3_column_type(rows.Get(), 1) != SQLITE_INTEGER) {
        return damaged("idx is not a whole number");
    }
    const sqlite3_int64 index = sqlite3_column_int64(rows.Get(), 1);
    if (index < 0 || index > DrawHistory::kMaxDraws) {
        return damaged("the draw is outside 0 to " + std::to_string(DrawHistory::kMaxDraws));
    }
    entry.index = static_cast<DrawIndex>(index);
    for (const auto& [first, record] :
         {std::pair{kOldColumn, &entry.old}, std::pair{kNewColumn, &entry.replacement}}) {
        if (std::string problem = ReadNumbers(rows, first, *record); !problem.empty()) {
            return damaged(problem);
        }
    }
    if (sqlite3_column_type(rows.Get(), kAtColumn) != SQLITE_TEXT) {
        return damaged("at is not a time");
    }
    entry.at = Text(rows, kAtColumn);
    const std::optional<ChangeSource> source = SourceOf(rows, kSourceColumn);
    if (!source) return damaged("the source is not one this program writes");
    entry.source = *source;
    const int undoesType = sqlite3_column_type(rows.Get(), kUndoesColumn);
    if (undoesType != SQLITE_NULL && undoesType != SQLITE_INTEGER) {
        return damaged("undoes is not a whole number");
    }
    entry.undoes = sqlite3_column_int64(rows.Get(), kUndoesColumn);
    const bool undo = entry.source == ChangeSource::Undo;
    if (undo != (entry.undoes > 0)) {
        return damaged(undo ? "an undo that names no entry" : "only an undo names an entry");
    }
    const bool before = !IsEmpty(entry.old);
    const bool after = !IsEmpty(entry.replacement);
    if (before && after) {
        entry.kind = JournalKind::Correction;
    } else if (after && !undo) {
        entry.kind = JournalKind::Addition;
    } else if (before && undo) {
        entry.kind = JournalKind::Removal;
    } else if (!undo) {
        entry.kind = JournalKind::ImportStart;
    } else {
        return damaged("an undo that put back no draw");
    }
    return {};
}

ImportEntry ImportOf(Statement& rows) {
    return ImportEntry{Text(rows, 0),
                       Text(rows, 1),
                       Text(rows, 2),
                       sqlite3_column_int(rows.Get(), 3),
                       sqlite3_column_int(rows.Get(), 4),
                       sqlite3_column_int(rows.Get(), 5)};
}

// Whether the file keeps a journal: from version 2 on. False with `error` set to the file's
// problem where its version or id is not one this program reads.
bool KeepsAJournal(sqlite3* db, bool& readable, std::string& error) {
    const SchemaVersion schema = ReadSchemaVersion(db);
    readable = schema.Readable();
    if (!readable) error = schema.problem;
    return readable && schema.version >= 2;
}

std::string CannotRead(sqlite3* db, const char* what) {
    return std::string("the ") + what + " cannot be read: " + sqlite3_errmsg(db);
}

bool Insert(sqlite3* db, DrawIndex index, const DrawRecord& old, const DrawRecord& replacement,
            ChangeSource source, std::int64_t undoes, const std::string& at) {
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
    sqlite3_bind_text(insert.Get(), 12, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 13, SourceName(source), -1, SQLITE_STATIC);
    if (undoes != 0) {
        sqlite3_bind_int64(insert.Get(), 14, undoes);
    } else {
        sqlite3_bind_null(insert.Get(), 14);
    }
    return insert.Step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

}  // namespace

std::string JournalTime() {
    return UtcNow();
}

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

bool JournalChange(sqlite3* db, DrawIndex index, const DrawRecord& old,
                   const DrawRecord& replacement, ChangeSource source, std::int64_t undoes) {
    return Insert(db, index, old, replacement, source, undoes, UtcNow());
}

bool JournalReplacement(sqlite3* db, const DrawHistory& history,
                        const std::optional<ImportFile>& summary) {
    // One time for both: an earlier release's import, which has no entry in the journal, is
    // told apart by it.
    const std::string at = UtcNow();
    if (!Insert(db, history.DrawCount(), {}, {}, ChangeSource::CommandLine, 0, at)) return false;
    if (!summary) return true;
    int offSchedule = summary->offSchedule;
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
    sqlite3_bind_text(insert.Get(), 1, summary->file.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 2, summary->sha256.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert.Get(), 3, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert.Get(), 4, summary->lines);
    sqlite3_bind_int(insert.Get(), 5, history.DrawCount());
    sqlite3_bind_int(insert.Get(), 6, offSchedule);
    return insert.Step() == SQLITE_DONE;
}

std::optional<std::vector<CorrectionEntry>> ReadCorrections(sqlite3* db, std::string& error) {
    std::vector<CorrectionEntry> entries;
    bool readable = false;
    if (!KeepsAJournal(db, readable, error)) {
        if (readable) return entries;
        return std::nullopt;
    }
    Statement rows(db, "SELECT " KELVARA_CORRECTION_COLUMNS " FROM corrections ORDER BY id");
    int rc = rows.Prepared() ? SQLITE_ROW : SQLITE_ERROR;
    CorrectionEntry entry;
    while (rc == SQLITE_ROW && (rc = rows.Step()) == SQLITE_ROW) {
        if (std::string problem = EntryOf(rows, entry); !problem.empty()) {
            error = std::move(problem);
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    if (rc == SQLITE_DONE) return entries;
    error = CannotRead(db, "corrections");
    return std::nullopt;
}

std::optional<std::vector<ImportEntry>> ReadImports(sqlite3* db, std::string& error) {
    std::vector<ImportEntry> entries;
    bool readable = false;
    if (!KeepsAJournal(db, readable, error)) {
        if (readable) return entries;
        return std::nullopt;
    }
    Statement rows(db,
                   "SELECT file, sha256, at, lines, draws, off_schedule FROM imports ORDER BY id");
    int rc = rows.Prepared() ? SQLITE_ROW : SQLITE_ERROR;
    while (rc == SQLITE_ROW && (rc = rows.Step()) == SQLITE_ROW) entries.push_back(ImportOf(rows));
    if (rc == SQLITE_DONE) return entries;
    error = CannotRead(db, "imports");
    return std::nullopt;
}

bool FindNewestUndoable(sqlite3* db, UndoSearch& found, std::string& error) {
    found = UndoSearch{};
    bool readable = false;
    if (!KeepsAJournal(db, readable, error)) return readable;
    // The newest import's time: an import of an earlier release has no entry of its own.
    std::string newestImport;
    {
        Statement newest(db, "SELECT max(at) FROM imports");
        if (!newest.Prepared() || newest.Step() != SQLITE_ROW) {
            error = CannotRead(db, "imports");
            return false;
        }
        newestImport = Text(newest, 0);
    }
    // Newest first along the key, so that the walk ends where it finds what it looks for; an
    // undo comes after the entry it takes back, so it is met first. The walk reads what it
    // decides by; the entry it ends at is read whole, and checked.
    Statement rows(db,
                   "SELECT id, old1, new1, source, undoes, at FROM corrections ORDER BY id DESC");
    Statement whole(db, "SELECT " KELVARA_CORRECTION_COLUMNS " FROM corrections WHERE id = ?");
    if (!rows.Prepared() || !whole.Prepared()) {
        error = CannotRead(db, "corrections");
        return false;
    }
    const auto read = [&](std::int64_t id, CorrectionEntry& entry) {
        sqlite3_reset(whole.Get());
        sqlite3_bind_int64(whole.Get(), 1, id);
        if (whole.Step() != SQLITE_ROW) {
            error = CannotRead(db, "corrections");
            return false;
        }
        error = EntryOf(whole, entry);
        return error.empty();
    };
    const auto beforeTheImport = [&] {
        found.entry.reset();
        found.replacedAt = newestImport;
        return true;
    };
    std::unordered_set<std::int64_t> undone;
    std::optional<std::int64_t> candidate;
    int rc = SQLITE_ROW;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(rows.Get(), 0);
        const std::optional<ChangeSource> source = SourceOf(rows, 3);
        const bool undo = source == ChangeSource::Undo;
        if (!undo && sqlite3_column_int64(rows.Get(), 1) == 0 &&
            sqlite3_column_int64(rows.Get(), 2) == 0) {
            // The entry of an import: what was found in its second came after it.
            CorrectionEntry start;
            if (!read(id, start)) return false;
            if (!candidate) {
                found.replacedAt = start.at;
                found.replacedBy = id;
                return true;
            }
            break;
        }
        if (!newestImport.empty()) {
            // Older than an import recorded without an entry of its own; and what was found in
            // that import's second is not told apart from it, so it may have come before.
            const auto* at = reinterpret_cast<const char*>(sqlite3_column_text(rows.Get(), 5));
            const int order = at == nullptr ? -1 : newestImport.compare(at);
            if (order > 0) return beforeTheImport();
            if (candidate) continue;
            if (!undo && undone.count(id) == 0) {
                candidate = id;
                // In the newest import's second: the walk goes on to the import's own entry.
                if (order < 0) break;
                continue;
            }
        } else if (!undo && undone.count(id) == 0) {
            candidate = id;
            break;
        }
        if (undo) {
            // An undo that names no entry is damaged: it is not passed over.
            if (sqlite3_column_type(rows.Get(), 4) != SQLITE_INTEGER ||
                sqlite3_column_int64(rows.Get(), 4) <= 0) {
                CorrectionEntry damaged;
                read(id, damaged);
                return false;
            }
            undone.insert(sqlite3_column_int64(rows.Get(), 4));
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        error = CannotRead(db, "corrections");
        return false;
    }
    // The journal's start: an entry found in the second of an import without an entry of its
    // own may have come before it.
    if (rc == SQLITE_DONE && candidate && !newestImport.empty()) {
        CorrectionEntry entry;
        if (!read(*candidate, entry)) return false;
        if (entry.at == newestImport) return beforeTheImport();
        found.entry = entry;
        return true;
    }
    if (!candidate) return true;
    CorrectionEntry entry;
    if (!read(*candidate, entry)) return false;
    found.entry = entry;
    return true;
}

}  // namespace kelvara
