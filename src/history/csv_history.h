// A draw history as CSV text: the export format (index, ISO date, five numbers) and the
// reader that takes it, plain lines of five numbers or a published file's layout, and names
// every bad line. Knows nothing of files or databases; pure text in, draws and problems out.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/draw_record.h"
#include "history/written_date.h"

namespace kelvara {

inline constexpr std::string_view kHistoryCsvHeader = "index,date,n1,n2,n3,n4,n5";

// The first line of a file whose dates are the draws' own, some of them off the schedule: the
// reader then takes them as given without being asked. Any comment line before the header that
// starts so says the same.
inline constexpr std::string_view kDatesAsGivenComment =
    "# dates as given: each draw on its own date, some off the schedule";

// The header line, then one line a draw: index, ISO date, numbers in stored order. "\n" ends
// every line.
std::string WriteHistoryCsv(std::span<const DrawRecord> archive);
// The same with each draw's own date (one per draw). Where a date is not the schedule's date of
// its draw, kDatesAsGivenComment comes first, so that the file reads back as it is.
std::string WriteHistoryCsv(std::span<const DrawRecord> archive, std::span<const DrawDate> dates);

struct CsvProblem {
    int line = 0;  // 1-based; 0 when the problem is the file as a whole
    std::string what;
};

// Whether every date must be the schedule's date of its draw, or the file's dates are taken.
enum class ScheduleCheck { Required, DatesAsGiven };

struct CsvReadOptions {
    // How dates such as 05/06/1995 or 01.02.1998 are read when no date of the file tells.
    DateOrder dateOrder = DateOrder::FromFile;
    ScheduleCheck schedule = ScheduleCheck::Required;
    // Two-digit years YY: 19YY from the pivot to 99, 20YY below it (0..99). Without it a file
    // with two-digit years is refused: a century is never guessed.
    std::optional<int> centuryPivot;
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
    bool hasDates = false;     // the file has a date column (or a date over three)
    // The dates were taken as given: asked for, or said so by the file's own comment line.
    bool datesAsGiven = false;

    // The columns taken and left, by their header names (control characters masked, see
    // PrintableName) or as "column N": the five numbers' columns, number 1 first; the date's
    // column, or its three in the file's order where a date is split over day, month and year;
    // the index column (empty without one); every other column.
    std::vector<std::string> numberColumns;
    std::vector<std::string> dateColumns;
    std::string indexColumn;
    std::vector<std::string> ignoredColumns;
    std::vector<OffScheduleDraw> offSchedule;  // with the dates as given, in date order

    bool Ok() const { return problems.empty(); }
};

// The longest line a history file may have. A draw line with index, date and five numbers,
// quoted and spaced, is far shorter; a longer line is no draw, and reading stops there.
inline constexpr std::size_t kLongestCsvLine = 1024;

// Reads a history: the export format, lines of five numbers, or a published file, its fields
// separated by commas, semicolons, tabs or blanks. Skips blank lines and lines starting with
// '#'; takes a UTF-8 byte order mark and LF, CRLF or CR line ends. A first line with names is a
// header, unless it holds five numbers 1 to 35: that is a draw.
//
// Nothing is guessed. The numbers are the columns the header names as the five (Ball 1..Ball
// 5, N1..N5, Number 1...), else the only five columns of numbers 1 to 35; more such columns
// and no header that settles it is refused, naming them. The date is the column named like one
// (Date, Draw Date, Datum, Fecha...), else three columns named day, month and year, else the
// column that holds dates, else a year column beside two of day and month. A column named like
// a date whose dates cannot be read, or a column of what looks like dates in a form not read,
// is refused, never left out (the order of a newest-first file rests on its dates). So is
// ScheduleCheck::DatesAsGiven without a date. An "index" column (or, without a header, a first
// column counting from 0) must run 0, 1, 2, ...; every other column is ignored and named.
//
// Dates are read as ReadWrittenDate reads them; where day and month may stand either way the
// file's dates (a number above 12), else options.dateOrder, tell which; two-digit years need
// options.centuryPivot. A file whose dates fall newest first is read in reverse. Dates strictly
// increase; with ScheduleCheck::Required each must be the schedule's date of its draw. The file
// must hold between 200 and DrawHistory::kMaxDraws draws. Numbers keep the order they are
// written in. Reading stops at the first line past that limit and at the first line longer
// than kLongestCsvLine.
CsvReadResult ReadHistoryCsv(std::string_view text, const CsvReadOptions& options = {});

// The columns a read took, for the import's summary: "date from Draw Date; numbers from Ball 1,
// Ball 2, Ball 3, Ball 4, Ball 5" (with "; index from index" where there is one).
std::string TakenColumnsText(const CsvReadResult& read);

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
