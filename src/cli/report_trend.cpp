// report trend: a number's trend series from a start draw to the newest (at most 600 draws).
#include <cassert>
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/trend_series.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
// Needs a start inside the history, because its date is looked up, and a trend with at least one
// value, because the last one is read at the end. ReportTrend checks the start before it calls
// this.
ReportFields TrendReport(const DrawHistory& history, int number, DrawIndex start,
                         const TrendSeriesResult& trend) {
    ReportFields report;
    const auto step = report.AddColumn("step").NotInJson();
    const auto index = report.AddColumn("index").NotInJson();
    report.Add("number", number);
    // The text shows the start as the first row's index, the end by its date.
    report.Add("start", start).NotInText();
    report.Add("span", trend.span);
    report.Add("plotted", trend.plotted);
    report.Add("end", trend.end).NotInText();
    report.Add("start_text", DrawDateText(history.DateOf(start)));
    report.Add("end_text", TrendEndDateText(history.DateOf(trend.end)));
    const auto value = report.AddColumnArray("value", "values");
    for (int i = 1; i <= trend.plotted; ++i) {
        // Steps count from 1, draw indexes from start, values from 0. With start 500, step 3 is
        // draw 502 and takes values[2].
        report.AddRow().Set(step, i).Set(index, start + i - 1).Set(value, trend.values[i - 1]);
    }
    report.Say(
        "number {number}, {span} draws from {start_text} to the newest; plotted {plotted}, to "
        "{end_text}");
    AddTrendChance(report, chance::JudgeTrend(trend), trend.values.back());
    return report;
}

namespace {

int ReportTrend(CliContext& context, int number, int start) {
    const DrawHistory history = LoadCommandHistory(context);
    // The parser can limit --start only by the largest history possible; the true limit is known
    // once the history is loaded. With 1000 draws the range is 0 to 999. This has to come before
    // TrendSeries and the date lookup, which both use start as an index.
    CheckRange("--start", start, 0, history.DrawCount() - 1);
    const TrendSeriesResult trend = TrendSeries(history.DrawArchive(), start, number);
    // TrendReport loops up to plotted and indexes values with it, so the two counts have to agree.
    assert(static_cast<int>(trend.values.size()) == trend.plotted);

    TrendReport(history, number, start, trend).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportTrend(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto number = std::make_shared<int>(1);
    // Shared with the action below, which runs after parsing; without --start the series begins at
    // draw 0.
    auto start = std::make_shared<int>(0);
    CLI::App* command = report.add_subcommand(
        "trend", "a number's trend from a start draw to the newest (at most 600 draws)");
    command->footer(TrendHelp);
    AddNumberOption(command, *number);
    AddIntegerOption(command, "--start", *start, 0, DrawHistory::kMaxDraws - 1,
                     "the start draw index, 0 to the newest draw")
        ->default_str("0");
    registry.Add(command,
                 [&context, number, start] { return ReportTrend(context, *number, *start); });
}

}  // namespace kelvara::cli
