// The history that a command works on, the checks of options that depend on it, and the
// report of a change once it is stored. Knows nothing of what a command's report holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/span.h"
#include "cli/cli_context.h"
#include "cli/report_fields.h"
#include "history/draw_history.h"

namespace kelvara::cli {

// --history, else KELVARA_HISTORY, else $XDG_DATA_HOME/kelvara/history.sqlite3.
std::filesystem::path CommandHistoryFile(const CliContext& context);

// The stored history when there is one, else the built-in history.
// Throws CommandFailure, naming the file, the row and what is wrong, when a
// stored history cannot be read or fails its checks.
DrawHistory LoadCommandHistory(const CliContext& context);
// The newest 200 draws alone, for a report that uses nothing else: only those rows are read
// (each checked), with the file's count and index range checked as a whole.
RecentDraws LoadCommandRecentDraws(const CliContext& context);

enum class SpanChoices { Counts, CountsOrAll };

// --number 1..35 and --span 200|100|50|25|10 (or all), in plain decimal, checked while parsing.
CLI::Option* AddNumberOption(CLI::App* command, int& number);
CLI::Option* AddSpanOption(CLI::App* command, Span& span,
                           SpanChoices choices = SpanChoices::Counts);

// Throws UsageError naming the option and its accepted range when value is outside it.
void CheckRange(const std::string& option, int value, int lowest, int highest);

// --from I and --to I, draw indices below `limit` (report draws, report calendar).
struct IndexRange {
    int from = -1;  // -1: not given
    int to = -1;
};
void AddIndexRangeOptions(CLI::App* command, IndexRange& range, int limit);
// Throws UsageError when --from is after --to.
void CheckOrder(const IndexRange& range);

// A change that meets another program's change is tried again on the history as it now is,
// this many times in all.
inline constexpr int kStoreAttempts = 100;

// The longest file name a message or table shows whole (PATH_MAX).
inline constexpr std::size_t kLongestShownPath = 4096;

// A file's name as a message or the text format shows it: every control character (a line end,
// a terminal escape) and byte that is not UTF-8 as '?', so that a name cannot break a table's
// rows or drive the terminal.
std::string ShownFileName(std::string_view name);
// A file's name as a report carries it: as it is in JSON, which escapes every control
// character; as ShownFileName shows it in the text (and CSV, which masks every name so).
Figure FileNameFigure(const std::string& name);

// Writes the report of a change that is already stored, and sees that it reached standard
// output. Where it did not (a full disk, a closed pipe), the failure starts with `stored`, what
// was stored, so that whoever tries again knows the change is made and does not make it twice.
void WriteStoredChangeReport(const CliContext& context, const ReportFields& report,
                             const std::string& stored);

}  // namespace kelvara::cli
