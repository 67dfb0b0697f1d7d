// report skips: how many draws a number skipped between its appearances, in 100 cells.
#include <memory>
#include <vector>

#include "analysis/chance_figures.h"
#include "analysis/skip_histogram.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
// Lays the 100 cells out as ten table rows and adds the chance figures. The cells must have been
// counted over the same span that is passed here, since the heading and the chance are both worked
// out from span and not from the cells.
ReportFields SkipsReport(int number, Span span, int drawCount, const SkipHistogram& cells) {
    const bool recent = IsRecentSpan(span);
    // Ten rows of ten, as the table view shows them: row r, column c is a skip of 10r + c.
    ReportFields report;
    const auto skips = report.AddColumn("skips").NotInJson();
    report.Add("number", number);
    // A recent span is given as its number of draws, the other kind by its name.
    report.Add("span", recent ? Figure(SpanDrawCount(span)) : Figure(SpanName(span)));
    report.Add("draw_count", drawCount).NotInText();
    std::vector<ReportFields::Field> cellColumns;
    // The ten columns +0 to +9 share the one array name "cells", so the grid is a matter of the
    // table and not of the JSON.
    for (int c = 0; c < 10; ++c) {
        cellColumns.push_back(report.AddColumnArray("+" + std::to_string(c), "cells"));
    }
    for (int r = 0; r < 10; ++r) {
        ReportFields::Row row = report.AddRow().Set(skips, 10 * r);
        // Row 3 starts at skip 30, so its column +7 takes cells[37]; the last, row 9 column +9,
        // takes cells[99].
        for (int c = 0; c < 10; ++c) row.Set(cellColumns[c], cells[10 * r + c]);
    }
    report.Say(std::string("number {number}, ") +
               (recent ? "the last {span}" : "{span} {draw_count}") +
               " draws; cell 99 counts skips of 99 draws or more");
    // drawCount is the length of the whole history even for a recent span; the test code beside it
    // carries the span.
    AddSkipChance(report, chance::JudgeSkips(cells, drawCount, DrawsToTestCode(span)), !recent);
    return report;
}

namespace {

int ReportSkips(CliContext& context, int number, Span span) {
    const DrawHistory history = LoadCommandHistory(context);
    // The span goes through DrawsToTestCode here and again in SkipsReport; both must use the same
    // conversion for the chance to fit the cells.
    const SkipHistogram cells =
        ComputeSkipHistogram(history.DrawArchive(), number, DrawsToTestCode(span));

    SkipsReport(number, span, history.DrawCount(), cells).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportSkips(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto number = std::make_shared<int>(1);
    auto span = std::make_shared<Span>(kOpeningSpan);
    CLI::App* command =
        report.add_subcommand("skips", "how many draws a number skipped between its appearances");
    command->footer(SkipHelp);
    AddNumberOption(command, *number);
    AddSpanOption(command, *span, SpanChoices::CountsOrAll);
    registry.Add(command,
                 [&context, number, span] { return ReportSkips(context, *number, *span); });
}

}  // namespace kelvara::cli
