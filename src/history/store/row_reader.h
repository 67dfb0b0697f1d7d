// The row reader: the stored draws read in one read transaction, every row checked (its index,
// five distinct numbers 1..35, a real day after the day before it and within the days a draw
// may fall on), the count and the index range of the whole file checked in SQL first. Knows
// nothing of writing, of the journal, or of where the file lies.
#pragma once

#include <string>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara {

// What a read of the file gives, before it becomes a history.
struct StoredRows {
    int version = 0;
    int drawCount = 0;  // every row of the file, also when only the newest were read
    std::vector<DrawRecord> archive;
    std::vector<DrawDate> dates;  // empty for version 1: the schedule's dates
};

struct RowsRead {
    StoredRows rows;
    // What is wrong, said of the file ("row 437 (index 436): number 36 is outside 1 to 35"),
    // empty when the rows make a history.
    std::string problem;
    // Set with a problem that lies with the disk, the file system or the permissions rather
    // than with the file's contents ("the disk is full"), so that a sound file is not called
    // damaged.
    std::string passing;

    bool Ok() const { return problem.empty(); }
};

// Opens `name` with the SQLITE_OPEN_* `flags` and reads it, running no statement that writes
// (a connection that may write is asked for where it leaves less behind); with `lastRows` above 0
// only the newest `lastRows` rows (and the day of the row before them, to compare), when the file
// holds that many.
RowsRead ReadStoredRows(const std::string& name, int flags, int lastRows = 0);

}  // namespace kelvara
