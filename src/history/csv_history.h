// A draw history as CSV text: the export format (index, ISO date, five numbers) and the
// reader that takes it, plain lines of five numbers or a published file's layout, and names
// every bad line. Knows nothing of files or databases; pure text in, draws and problems out.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/draw_record.h"

namespace kelvara {

inline constexpr std::string_view kHistoryCsvHeader = "index,date,n1,n2,n3,n4,n5";

// The header line, then one line a draw: index, ISO date, numbers in stored order. "\n" ends
// every line.
std::string WriteHistoryCsv(std::span<const DrawRecord> archive);
// The same with each draw's own date (one per draw).
std::string WriteHistoryCsv(std::span<const DrawRecord> archive, std::span<const DrawDate> dates);

struct CsvProblem {
    int line = 0;  // 1-based; 0 when the problem is the file as a whole
    std::string what;
};

// How slashed dates such as 05/06/1995 are read when the file itself does not tell.
enum class DateOrder { FromFile, DayFirst, MonthFirst };

// Whether every date must be the schedule's date of its draw, or the file's dates are taken.
enum class ScheduleCheck { Required, DatesAsGiven };

struct CsvReadOptions {
    DateOrder dateOrder = DateOrder::FromFile;
    ScheduleCheck schedule = ScheduleCheck::Required;
};

enum class OffScheduleKind {
    Moved,    // a draw on another day than the scheduled day it stands for
    Extra,    // a draw on a day without a scheduled draw, standing for none
    Skipped,  // a scheduled day without a draw
};

struct OffScheduleDraw {
    OffScheduleKind kind = OffScheduleKind::Extra;
    DrawIndex index = 0;  // the draw; for a skipped day, the index of the draw after it
    DrawDate date;        // the draw's date; for a skipped day, the day itself
    DrawDate scheduled;   // for a moved draw, the scheduled day it stands for
    int line = 0;         // the draw's line in the file; 0 for a skipped day
};

struct CsvReadResult {
    // Oldest first (a newest-first file is reversed); complete only when problems is empty.
    std::vector<DrawRecord> draws;
    std::vector<DrawDate> dates;  // one a draw; the schedule's dates when the file has none
    std::vector<CsvProblem> problems;

    int lineCount = 0;         // every line of the file, header, comments and blank ones too
    bool newestFirst = false;  // the file ran newest first and was read in reverse
    bool hasDates = false;     // the file has a date column
    std::vector<std::string> ignoredColumns;   // by their header name or as "column N"
    std::vector<OffScheduleDraw> offSchedule;  // with ScheduleCheck::DatesAsGiven, in date order

    bool Ok() const { return problems.empty(); }
};

// The longest line a history file may have. A draw line with index, date and five numbers,
// quoted and spaced, is far shorter; a longer line is no draw, and reading stops there.
inline constexpr std::size_t kLongestCsvLine = 1024;

// Reads a history: the export format, lines of five numbers, or a published file, its fields
// separated by commas, semicolons, tabs or blanks. Skips blank lines and lines starting with
// '#'; takes a UTF-8 byte order mark and CRLF line ends. A first line with names is a header
// of any names: the columns are found by their content, one date column and the first five
// adjacent columns of numbers 1 to 35; an "index" column (or, without a header, a first
// column counting from 0) must run 0, 1, 2, ...; every other column is ignored and named.
// Dates are 1994-11-18, 18-Nov-1994, 18/11/1994 or 11/18/1994 (the file's dates, else
// options.dateOrder, tell which), or 20081004. A file whose dates fall newest first is read
// in reverse. Dates strictly increase; with ScheduleCheck::Required each must be the
// schedule's date of its draw. The file must hold between 200 and DrawHistory::kMaxDraws
// draws. Numbers keep the order they are written in. Reading stops at the first line past
// that limit and at the first line longer than kLongestCsvLine.
CsvReadResult ReadHistoryCsv(std::string_view text, const CsvReadOptions& options = {});

// What an import hands to the store, beside the history with its dates.
struct ImportSummary {
    std::string fileName;
    int lineCount = 0;
    int drawCount = 0;
    int offScheduleCount = 0;  // moved, extra and skipped draws together
};

struct ImportedHistory {
    DrawHistory history;
    ImportSummary summary;
    std::vector<OffScheduleDraw> offSchedule;
};

// The history and summary of a read without problems (read.Ok()).
ImportedHistory MakeImportedHistory(std::string fileName, const CsvReadResult& read);

// "moved", "extra", "skipped".
std::string_view OffScheduleKindName(OffScheduleKind kind);

// One line of the summary: "draw 5 on 1994-12-07, moved from the scheduled 1994-12-06".
std::string OffScheduleText(const OffScheduleDraw& off);

// The same reader for a file or a pipe of any size, fed piece by piece: it holds the fields
// of the draw lines up to the limit, never the rest of the file.
class HistoryCsvReader {
  public:
    explicit HistoryCsvReader(const CsvReadOptions& options = {});
    ~HistoryCsvReader();
    HistoryCsvReader(const HistoryCsvReader&) = delete;
    HistoryCsvReader& operator=(const HistoryCsvReader&) = delete;

    // Takes the next bytes. False once reading has stopped (a line past the limit or too
    // long): the rest of the file is not needed.
    bool Feed(std::string_view bytes);
    // After the last bytes: the draws or every problem.
    CsvReadResult Finish();

  private:
    class Lines;
    std::unique_ptr<Lines> m_lines;
};

}  // namespace kelvara
