// The journal of the stored history: the corrections journal (a draw's numbers before and
// after each change of them, each added draw, each undo, and where an import replaced the
// whole history) and the imports record (each imported file, with its digest). Written inside
// the change that they record, read by connections of their own, every entry checked as it is
// read. Knows nothing of the draws table or of where the file lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/draw_history.h"
#include "history/draw_store.h"

struct sqlite3;

namespace kelvara {

// What an entry of the corrections journal records. The journal's table has a draw's numbers
// before and after; where there is no draw, its five numbers are 0, as in the empty record of
// the next draw. So every kind is a row that an earlier release reads as a correction (and
// cannot take back), and the table keeps the shape of its version.
enum class JournalKind {
    Correction,   // a draw's numbers replaced by others (by an undo too)
    Addition,     // a draw appended: no numbers before
    Removal,      // the newest draw taken away by the undo of its addition: no numbers after
    ImportStart,  // the whole history replaced (an import): nothing before it can be undone
};

// One entry of the corrections journal.
struct CorrectionEntry {
    std::int64_t id = 0;
    DrawIndex index = 0;     // for an ImportStart, the count of the history it put in place
    DrawRecord old;          // all 0 for an Addition and an ImportStart
    DrawRecord replacement;  // all 0 for a Removal and an ImportStart
    std::string at;          // UTC, "2026-12-23T19:00:00Z"
    ChangeSource source = ChangeSource::Window;
    std::int64_t undoes = 0;  // an undo's entry names the entry it took back
    JournalKind kind = JournalKind::Correction;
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

// Now in UTC, as the journal writes it: "2026-12-23T19:00:00Z" (the tickets' journal too).
std::string JournalTime();

// Inside the change's transaction: draw `index` changed from `old` to `replacement`, either of
// which is the empty record (all 0) where there is no draw (an addition, a removal). False
// when it was not written; the change must then fail.
bool JournalChange(sqlite3* db, DrawIndex index, const DrawRecord& old,
                   const DrawRecord& replacement, ChangeSource source, std::int64_t undoes);

// Inside the transaction that replaces the whole history by `history`: the entry that starts
// the journal anew, and with `summary` the import of the file it names, at one time.
bool JournalReplacement(sqlite3* db, const DrawHistory& history,
                        const std::optional<ImportFile>& summary);

// On a reader's connection of a file this program reads, each oldest first; none from a file
// of version 1, which keeps no journal. Empty with `error` set when they cannot be read: the
// file's version or id is not one this program reads (said as the file's load says it), or an
// entry is damaged ("the corrections journal is damaged: entry 7 (draw 435): number 300 is
// outside 1 to 35"), or SQLite's reason.
std::optional<std::vector<CorrectionEntry>> ReadCorrections(sqlite3* db, std::string& error);
std::optional<std::vector<ImportEntry>> ReadImports(sqlite3* db, std::string& error);

// The change that history undo takes back: the newest entry that is no undo and was not taken
// back by one, since the history was last replaced whole.
struct UndoSearch {
    std::optional<CorrectionEntry> entry;
    // When there is none because the newest change came before an import: when that was, and
    // the import's own entry (0 for an import of an earlier release, which has none).
    std::string replacedAt;
    std::int64_t replacedBy = 0;
};

// Walks the journal from its newest entry, each checked, and stops at the first change not
// taken back or at the start of the history's newest era: its cost is the entries walked, never
// more than one pass. An import that an earlier release recorded (with no entry of its own in
// the journal) starts an era too: every entry not after its time lies before it. False with
// `error` set when the journal cannot be read or an entry walked is damaged.
bool FindNewestUndoable(sqlite3* db, UndoSearch& found, std::string& error);

}  // namespace kelvara
