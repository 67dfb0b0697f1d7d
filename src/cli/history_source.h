// The history that a command works on, and the checks of options that depend on it.
// Knows nothing of the commands' output.
#pragma once

#include <filesystem>
#include <string>

#include "analysis/span.h"
#include "cli/cli_context.h"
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

}  // namespace kelvara::cli
