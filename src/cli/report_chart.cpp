// report chart: how many times each number was drawn from the first draw up to a draw.
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/frequency_chart.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
// Reports the draw counts of each number up to a chosen draw, together with how they compare with
// chance. AddReportChart leaves -1 when no draw is given, ReportChart turns that into the newest
// draw and has the counts computed, and ChartReport only arranges them as fields. The chart must
// have been counted up to the same `to` that is passed beside it, since the dates and the chance
// figures are derived from `to`.
ReportFields ChartReport(const DrawHistory& history, DrawIndex to,
                         const FrequencyChartCounts& chart) {
    ReportFields report;
    AddNumberRows(report);
    // The text shows the last draw counted by its date.
    report.Add("to", to).NotInText();
    const auto count = report.AddColumnArray("count", "counts");
    // The counts are indexed by the number itself and the rows from 0, so the lowest number lands
    // in row 0.
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber).Set(count, chart.counts[n]);
    }
    report.Add("lowest", chart.range.lowest);
    report.Add("highest", chart.range.highest);
    report.Add("span_text", DrawSpanText(to, history.DateOf(to)));
    report.Add("from_text", DrawDateText(history.DateOf(0))).NotInJson();
    report.Say("from {from_text} to {span_text}; lowest {lowest}, highest {highest}");
    // Draw indices start at 0, so the draws up to and including `to` are to + 1: index 99 means
    // 100 draws.
    AddNumberCountChance(report, chance::JudgeNumberCounts(chart.counts, to + 1));
    return report;
}

namespace {

int ReportChart(CliContext& context, int to) {
    const DrawHistory history = LoadCommandHistory(context);
    const int last = history.DrawCount() - 1;
    // Must come before the range check, which would refuse the -1 that stands for no option.
    if (to < 0) to = last;
    CheckRange("--to", to, 0, last);
    const FrequencyChartCounts chart = ComputeFrequencyChart(history.DrawArchive(), to);

    ChartReport(history, to, chart).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportChart(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto to = std::make_shared<int>(-1);  // -1: the newest draw
    CLI::App* command = report.add_subcommand(
        "chart", "how many times each number was drawn from the first draw to a draw");
    command->footer(NumberCountHelp);
    // The parser can check only against the largest history possible; ReportChart checks against
    // the real newest draw once the history is loaded.
    AddIntegerOption(command, "--to", *to, 0, DrawHistory::kMaxDraws - 1,
                     "the last draw index counted, 0 to the newest draw (default: the newest)");
    registry.Add(command, [&context, to] { return ReportChart(context, *to); });
}

}  // namespace kelvara::cli
