// report draws: every draw of the history, or a range of them, with its date and numbers.
#include <memory>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
namespace {

// Lists the stored draws of a range with their dates and numbers. The options fill a shared range
// during parsing; ReportDraws takes its own copy, replaces open ends with the ends of the loaded
// history, checks the result and writes one row for each draw.
int ReportDraws(CliContext& context, IndexRange range) {
    const DrawHistory history = LoadCommandHistory(context);
    const int last = history.DrawCount() - 1;
    // A negative end means open. In a history of 500 draws, -1 for both gives 0 to 499. This has
    // to happen before the checks, which accept no negative index.
    if (range.from < 0) range.from = 0;
    if (range.to < 0) range.to = last;
    CheckRange("--from", range.from, 0, last);
    CheckRange("--to", range.to, 0, last);
    // Comes last, so that an index outside the history is reported under its own option before the
    // two are compared.
    CheckOrder(range);

    ReportFields report;
    report.Add("draw_count", history.DrawCount()).NotInText();
    report.Rows("draws");
    const auto index = report.AddColumn("index");
    const auto date = report.AddColumn("date");
    const auto dateText = report.AddColumn("date_text");
    // One column holding the whole draw, with a name for each of its five numbers; the list must
    // keep as many names as a draw has numbers.
    const auto numbers = report.AddColumn("numbers").Spread({"n1", "n2", "n3", "n4", "n5"});
    for (DrawIndex d = range.from; d <= range.to; ++d) {
        const DrawDate drawDate = history.DateOf(d);
        report.AddRow()
            .Set(index, d)
            .Set(date, DrawIsoDate(drawDate))
            .Set(dateText, DrawDateText(drawDate))
            .Set(numbers, Numbers(NumbersOf(history.Draw(d))));
    }
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddReportDraws(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto range = std::make_shared<IndexRange>();
    CLI::App* command = report.add_subcommand("draws", "every draw with its date and numbers");
    // Only a general limit, as the history is not loaded while parsing; ReportDraws applies the
    // real one.
    AddIndexRangeOptions(command, *range, DrawHistory::kMaxDraws);
    registry.Add(command, [&context, range] { return ReportDraws(context, *range); });
}

}  // namespace kelvara::cli
