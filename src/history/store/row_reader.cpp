#include "history/store/row_reader.h"

#include <sqlite3.h>

#include <array>
#include <optional>

#include "history/draw_date_range.h"
#include "history/draw_history.h"
#include "history/store/sqlite_connection.h"
#include "history/store/store_schema.h"

namespace kelvara {
namespace {

using sqlite::Connection;
using sqlite::Exec;
using sqlite::Statement;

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

std::string CannotRead(sqlite3* db) {
    return std::string("cannot be read: ") + sqlite3_errmsg(db);
}

// The count and the index range of the whole file, each of which SQLite answers without
// visiting every row: the count from the table's pages, the least and greatest index from
// the ends of its key. A history too long, or (when only the newest rows are read) one with a
// gap, is told before its rows are read. Empty when the rows may be read.
std::string CheckCount(sqlite3* db, int lastRows, int& drawCount) {
    Statement counted(db, "SELECT count(*) FROM draws");
    Statement least(db, "SELECT coalesce(min(idx), 0) FROM draws");
    Statement greatest(db, "SELECT coalesce(max(idx), -1) FROM draws");
    if (!counted.Prepared() || !least.Prepared() || !greatest.Prepared()) {
        return std::string("has no draw table: ") + sqlite3_errmsg(db);
    }
    if (counted.Step() != SQLITE_ROW || least.Step() != SQLITE_ROW ||
        greatest.Step() != SQLITE_ROW) {
        return CannotRead(db);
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
    drawCount = static_cast<int>(count);
    if (lastRows > 0 && count >= DrawHistory::kRingSlots && (lowest != 0 || highest != count - 1)) {
        // Told in SQL when only the newest rows are read; the whole read finds the row.
        return "the indices do not run from 0 to " + std::to_string(count - 1) +
               " without a gap (they run from " + std::to_string(lowest) + " to " +
               std::to_string(highest) + ")";
    }
    return {};
}

// The rows of the draws table in the order of their indices, each checked as it is read.
class RowCursor {
  public:
    // From the row with index `firstIndex`, which is row firstIndex + 1 of a sound file.
    RowCursor(sqlite3* db, bool dated, int firstIndex)
        : m_rows(db, dated ? "SELECT idx, n1, n2, n3, n4, n5, day FROM draws WHERE idx >= ? "
                             "ORDER BY idx"
                           : "SELECT idx, n1, n2, n3, n4, n5 FROM draws WHERE idx >= ? "
                             "ORDER BY idx"),
          m_dated(dated),
          m_row(firstIndex) {
        sqlite3_bind_int(m_rows.Get(), 1, firstIndex);
    }

    bool Prepared() const { return m_rows.Prepared(); }
    int RowsRead() const { return m_row; }

    // The next row into `record` and `date` (the day only for a dated file). Returns
    // SQLITE_ROW for a sound row, SQLITE_DONE after the last, else SQLite's failure with
    // `problem` empty, or SQLITE_ERROR with `problem` saying what is wrong with the row.
    int Next(DrawRecord& record, DrawDate& date, std::string& problem) {
        const int rc = m_rows.Step();
        if (rc != SQLITE_ROW) return rc;
        ++m_row;
        problem = Check(record, date);
        return problem.empty() ? SQLITE_ROW : SQLITE_ERROR;
    }

  private:
    // Made only for a bad row: the good ones are read at full speed.
    std::string Where() const {
        return "row " + std::to_string(m_row) + " (index " +
               (sqlite3_column_type(m_rows.Get(), 0) == SQLITE_INTEGER
                    ? std::to_string(sqlite3_column_int64(m_rows.Get(), 0))
                    : std::string("not a number")) +
               "): ";
    }

    std::string Check(DrawRecord& record, DrawDate& date) {
        if (m_row > DrawHistory::kMaxDraws) {
            return Where() + "more than " + std::to_string(DrawHistory::kMaxDraws) +
                   " draws, the most the calendar supports";
        }
        // Each value fetched once and read on this connection's one thread: the value calls
        // skip the statement's checks that every column call repeats.
        std::array<sqlite3_value*, kNumbersPerDraw + 1> values;
        for (int c = 0; c <= kNumbersPerDraw; ++c) {
            values[c] = sqlite3_column_value(m_rows.Get(), c);
            if (sqlite3_value_type(values[c]) != SQLITE_INTEGER) {
                return Where() + sqlite3_column_name(m_rows.Get(), c) + " is not a whole number";
            }
        }
        const DrawIndex expected = m_row - 1;
        if (sqlite3_value_int64(values[0]) != expected) {
            return Where() + "index " + std::to_string(expected) +
                   " was expected: the indices have a gap";
        }
        record = DrawRecord{};
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const sqlite3_int64 n = sqlite3_value_int64(values[i + 1]);
            if (n < kLowestNumber || n > kHighestNumber) {
                return Where() + "number " + std::to_string(n) + " is outside 1 to 35";
            }
            if (record.Contains(static_cast<int>(n))) {
                return Where() + "number " + std::to_string(n) + " appears twice";
            }
            record.numbers[i] = static_cast<std::uint8_t>(n);
        }
        if (!m_dated) return {};
        sqlite3_value* dayValue = sqlite3_column_value(m_rows.Get(), kNumbersPerDraw + 1);
        const std::optional<DrawDate> day =
            sqlite3_value_type(dayValue) == SQLITE_TEXT
                ? ParseIsoDay(sqlite3_value_text(dayValue), sqlite3_value_bytes(dayValue))
                : std::nullopt;
        if (!day) return Where() + "day is not a date written YYYY-MM-DD";
        if (!IsWithinDrawDays(*day)) {
            return Where() + "date " + DrawIsoDate(*day) + " is outside " + DrawDaysText() +
                   ", the days a draw may fall on";
        }
        // The history's own test of its dates' order, so that a history is made of every
        // file that passes.
        if (m_previous && !IsBefore(*m_previous, *day)) {
            return Where() + "date " + DrawIsoDate(*day) +
                   " is not after the date of the draw before it";
        }
        m_previous = day;
        date = *day;
        return {};
    }

    Statement m_rows;
    bool m_dated;
    int m_row;  // the rows read so far, counted from the first row of the file
    std::optional<DrawDate> m_previous;
};

// The checks every row of a stored history must pass, in the read transaction.
std::string ReadRows(sqlite3* db, StoredRows& read, int lastRows) {
    const SchemaVersion schema = ReadSchemaVersion(db);
    if (!schema.Readable()) return schema.problem;
    read.version = schema.version;
    const bool dated = schema.version >= 2;
    if (std::string problem = CheckCount(db, lastRows, read.drawCount); !problem.empty()) {
        return problem;
    }
    if (read.drawCount < DrawHistory::kRingSlots) lastRows = 0;
    const int firstRow = lastRows > 0 ? read.drawCount - lastRows : 0;
    // The row before the newest ones too, for the first one's day.
    const int compared = dated && firstRow > 0 ? 1 : 0;
    RowCursor rows(db, dated, firstRow - compared);
    if (!rows.Prepared()) return std::string("has no draw table: ") + sqlite3_errmsg(db);

    const auto expectedRows =
        static_cast<std::size_t>(lastRows > 0 ? lastRows + compared : DrawHistory::kMaxDraws);
    read.archive.reserve(expectedRows);
    if (dated) read.dates.reserve(expectedRows);
    DrawRecord record;
    DrawDate date;
    std::string problem;
    int rc = SQLITE_ROW;
    while ((rc = rows.Next(record, date, problem)) == SQLITE_ROW) {
        read.archive.push_back(record);
        if (dated) read.dates.push_back(date);
    }
    if (!problem.empty()) return problem;
    if (rc != SQLITE_DONE) return CannotRead(db);
    if (rows.RowsRead() < DrawHistory::kRingSlots) {
        return "holds " + std::to_string(rows.RowsRead()) + " draws; a history needs at least " +
               std::to_string(DrawHistory::kRingSlots);
    }
    if (compared > 0) {
        read.archive.erase(read.archive.begin());
        read.dates.erase(read.dates.begin());
    }
    return {};
}

}  // namespace

RowsRead ReadStoredRows(const std::string& name, int flags, int lastRows) {
    RowsRead read;
    // One thread per connection: no locking of SQLite's own on every column read.
    const Connection db = Connection::Open(name, flags | SQLITE_OPEN_NOMUTEX);
    if (!db.Opened()) {
        if (db.Get() != nullptr)
            read.passing = sqlite::PassingCause(db.ExtendedCode(), db.SystemErrno());
        read.problem = "cannot be opened: " + db.Message() + sqlite::SystemError(db.Get());
        return read;
    }
    // A connection that may write (so that it takes away the -wal and -shm it made) runs no
    // statement that writes.
    Exec(db, "PRAGMA query_only=1");
    // The file read through a memory map: no copy of each page by a read call.
    Exec(db, "PRAGMA mmap_size=67108864");
    // One read transaction, so that every row comes from the same committed state.
    Exec(db, "BEGIN");
    read.problem = ReadRows(db.Get(), read.rows, lastRows);
    if (!read.problem.empty() && sqlite::HasOwnFailure(db.Get())) {
        if (std::string cause = sqlite::PassingCause(db.ExtendedCode(), db.SystemErrno());
            !cause.empty()) {
            read.problem += sqlite::SystemError(db.Get());
            read.passing = std::move(cause);
        }
    }
    Exec(db, "COMMIT");
    return read;
}

}  // namespace kelvara
