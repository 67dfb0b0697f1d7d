/*
 * Connects commands to the stored history and to the options and messages they share. A command
 * finds its file through CommandHistoryFile and loads either all draws or the recent ones, a
 * failed load ending as CommandFailure. Option values are checked while parsing where their limits
 * are fixed, and by CheckRange and CheckOrder, as UsageError, once the real limits are known.
 * Commands that change the store report through WriteStoredChangeReport, after the change is made.
 */
#include "cli/history_source.h"

#include <exception>

#include "analysis/frequency_counts.h"
#include "cli/fd_output.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "history/decimal_text.h"
#include "history/store/history_file.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {

std::filesystem::path CommandHistoryFile(const CliContext& context) {
    return HistoryFilePath(context.historyFile);
}

DrawHistory LoadCommandHistory(const CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    HistoryLoad load = store.Load();
    if (!load.Ok()) throw CommandFailure(load.error);
    return std::move(*load.history);
}

RecentDraws LoadCommandRecentDraws(const CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    RecentLoad load = store.LoadRecent();
    if (!load.Ok()) throw CommandFailure(load.error);
    return *load.draws;
}

CLI::Option* AddNumberOption(CLI::App* command, int& number) {
    // The default shown in the help is the value the number holds now, so the caller must set it
    // before adding the option.
    return AddIntegerOption(command, "--number", number, kLowestNumber, kHighestNumber,
                            "the tested number, 1 to 35")
        ->default_str(std::to_string(number));
}

CLI::Option* AddSpanOption(CLI::App* command, Span& span, SpanChoices choices) {
    const std::string accepts = choices == SpanChoices::CountsOrAll
                                    ? "the last 200, 100, 50, 25 or 10 draws, or all"
                                    : "the last 200, 100, 50, 25 or 10 draws";
    // The callback keeps a reference to the span and writes it during parsing, so the span must
    // outlive the command. The choices and the wording are copied, as they are gone by then.
    return command
        ->add_option_function<std::string>(
            "--span",
            [&span, choices, accepts](const std::string& text) {
                if (choices == SpanChoices::CountsOrAll && text == SpanName(Span::AllDraws)) {
                    span = Span::AllDraws;
                    return;
                }
                const std::optional<int> length = ParseDecimal(text);
                // Text that is no decimal and a count that is no span end in the same refusal:
                // "abc" fails to parse, while 30 parses but matches no span.
                if (const std::optional<Span> recent =
                        length ? RecentSpanOfCount(*length) : std::nullopt) {
                    span = *recent;
                    return;
                }
                throw CLI::ValidationError(
                    "--span", ShownValue(text) + " is not a span; it takes " + accepts);
            },
            accepts)
        ->type_name("S")
        ->default_str(SpanName(span));
}

// Both ends are accepted values.
void CheckRange(const std::string& option, int value, int lowest, int highest) {
    if (value < lowest || value > highest) {
        throw UsageError(option + ": " + std::to_string(value) + " is outside " +
                         std::to_string(lowest) + " to " + std::to_string(highest));
    }
}

void AddIndexRangeOptions(CLI::App* command, IndexRange& range, int limit) {
    const std::string accepts = " draw index, 0 to " + std::to_string(limit - 1);
    AddIntegerOption(command, "--from", range.from, 0, limit - 1, "the first" + accepts);
    AddIntegerOption(command, "--to", range.to, 0, limit - 1, "the last" + accepts);
}

void CheckOrder(const IndexRange& range) {
    if (range.from > range.to) {
        throw UsageError("--from: " + std::to_string(range.from) + " is after --to " +
                         std::to_string(range.to));
    }
}

std::string ShownFileName(std::string_view name) {
    return PrintableName(name, kLongestShownPath);
}

// Carries two forms of the name: the first as it is, the second made printable for display.
Figure FileNameFigure(const std::string& name) {
    return Figure(name, ShownFileName(name));
}

void WriteStoredChangeReport(const CliContext& context, const ReportFields& report,
                             const std::string& stored) {
    try {
        report.Write(context);
        // Output may still sit in the stream's buffer, so it is flushed here, while a failure can
        // still be reported together with what was stored.
        context.out.flush();
    } catch (const std::exception& e) {
        throw CommandFailure(stored + "; but the report could not be written: " + e.what());
    }
    // A stream that does not throw only records its failure in its state, so the catch above is
    // not enough. An error of 0 means that no system reason is known, and the message then ends
    // without one.
    if (!context.out) {
        const int error = OutputError(context.out);
        throw CommandFailure(stored + "; but standard output could not be written" +
                             (error != 0 ? ": " + SystemReason(error) : std::string()));
    }
}

}  // namespace kelvara::cli
