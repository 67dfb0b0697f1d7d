// The journal of the stored history: the corrections journal (a draw's numbers before and
// after each change of them) and the imports record (each imported file, with its digest).
// Written inside the change that they record, read by connections of their own. Knows
// nothing of the draws table or of where the file lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/draw_history.h"
#include "history/draw_store.h"

struct sqlite3;

namespace kelvara {

// One entry of the corrections journal: a draw's numbers before and after a change.
struct CorrectionEntry {
    std::int64_t id = 0;
    DrawIndex index = 0;
    DrawRecord old;
    DrawRecord replacement;
    std::string at;  // UTC, "2026-12-23T19:00:00Z"
    ChangeSource source = ChangeSource::Window;
    std::int64_t undoes = 0;  // an undo's entry names the entry it took back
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

// Inside the change's transaction: the correction of draw `index` from `old` to
// `replacement`. False when it was not written; the change must then fail.
bool JournalCorrection(sqlite3* db, DrawIndex index, const DrawRecord& old,
                       const DrawRecord& replacement, ChangeSource source, std::int64_t undoes);

// Inside the import's transaction: the import of `history` from the file `summary` names.
bool RecordImport(sqlite3* db, const ImportFile& summary, const DrawHistory& history);

// On a reader's connection of a sound file, each oldest first; none from a file of version 1,
// which keeps no journal. Empty with `error` set to SQLite's reason when they cannot be read.
std::optional<std::vector<CorrectionEntry>> ReadCorrections(sqlite3* db, std::string& error);
std::optional<std::vector<ImportEntry>> ReadImports(sqlite3* db, std::string& error);
// The newest correction that is no undo and was not taken back by one, in one query; none
// when there is none (in `found`). False with `error` set when it cannot be read.
bool ReadNewestUndoable(sqlite3* db, std::optional<CorrectionEntry>& found, std::string& error);

}  // namespace kelvara
