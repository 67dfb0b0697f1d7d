// The reports of the analyses: regression, conjunction, overdue, skips, trend, chart.
#include <cassert>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/chance_figures.h"
#include "analysis/conjunction.h"
#include "analysis/frequency_chart.h"
#include "analysis/frequency_counts.h"
#include "analysis/overdue_rating.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/trend_series.h"
#include "cli/chance_output.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_output.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
namespace {

// Enough digits to read the value back; the json carries the full double.
std::string RealText(double value) {
    // Ten significant digits without trailing zeros: a third reads 0.3333333333, a half 0.5. The
    // longest text, such as -1.234567891e-308, has 17 characters, so the buffer has room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The counts are indexed by the number itself, so the slots below the lowest number are dropped;
// in the JSON array number 1 then stands first, at position 0.
std::vector<int> PerNumber(const NumberCounts& counts) {
    return {counts.begin() + kLowestNumber, counts.end()};
}

// The chance of each span's slope, for the columns and fields after the regression's own.
std::array<double, kSpanCount> SlopeChance(const HitSeries& hits) {
    // Spans count from 1 and the array from 0, so span 1 goes to pSlope[0]. The order is that of
    // the rows in ReportRegression, to which these chances are added.
    std::array<double, kSpanCount> pSlope{};
    for (int span = 1; span <= kSpanCount; ++span) pSlope[span - 1] = chance::SlopeP(hits, span);
    return pSlope;
}

int ReportRegression(CliContext& context, int number) {
    // The series is built once, for the regressions and for SlopeChance, so that a slope and its
    // chance speak of the same draws.
    const HitSeries hits = BuildHitSeries(LoadCommandRecentDraws(context), number);

    Report report;
    report.json["number"] = number;
    report.json["expected_frequency_text"] = kExpectedFrequencyText;
    Json spans = Json::array();
    // The rows below are filled by position, so a column added here needs its cell at the same
    // place in each row. The JSON names its fields apart from these headings.
    report.table.header = {
        "span",           "frequency",         "slope",       "intercept",    "end_value",
        "frequency_text", "regression_factor", "correlation", "determination"};
    // The loop's `span` is a place in the list of spans, from 1 to kSpanCount; what the report
    // calls the span is r.n.
    for (int span = 1; span <= kSpanCount; ++span) {
        const RegressionResult r = AnalyseRegressionSpan(hits, span);
        // Where there is no correlation the JSON says null; a 0 would read as a correlation that
        // was worked out and found to be none.
        Json correlation = nullptr;
        if (r.correlation) correlation = *r.correlation;
        spans.push_back({{"span", r.n},
                         {"frequency", r.frequency},
                         {"slope", r.slope},
                         {"intercept", r.intercept},
                         {"end_value", r.endValue},
                         {"correlation", correlation},
                         {"frequency_text", r.frequencyText},
                         {"regression_factor_text", r.regressionFactorText},
                         {"correlation_text", r.correlationText},
                         {"determination_text", r.determinationText}});
        report.table.rows.push_back({std::to_string(r.n), RealText(r.frequency), RealText(r.slope),
                                     RealText(r.intercept), RealText(r.endValue), r.frequencyText,
                                     r.regressionFactorText, r.correlationText,
                                     r.determinationText});
    }
    report.json["spans"] = std::move(spans);
    report.table.notes.push_back("number " + std::to_string(number) + ", expected frequency " +
                                 std::string(kExpectedFrequencyText));
    // Comes after the loop because it adds further columns to rows that have to be there already.
    AddSlopeChance(report, SlopeChance(hits));
    WriteReport(context, report);
    return kExitDone;
}

// The assert is gone from builds that define NDEBUG. What keeps the full history out is the option
// in AddAnalysisReports, which does not ask for SpanChoices::CountsOrAll as the one for skips
// does.
int ReportConjunction(CliContext& context, int number, Span span) {
    // The option takes recent spans only.
    assert(IsRecentSpan(span));
    const int spanLength = SpanDrawCount(span);
    const ConjunctionResult result =
        CountCompanions(LoadCommandRecentDraws(context), number, FirstSlotOf(span));
    const CountRangeResult range = CountRange(result.companions, number);

    Report report;
    report.json["number"] = number;
    report.json["span"] = spanLength;
    report.json["drawn"] = result.drawn;
    // The array and the table below run over all the numbers, the chosen one included, so that a
    // number's place follows from the number alone.
    report.json["counts"] = PerNumber(result.companions);
    report.json["lowest"] = range.lowest;
    report.json["highest"] = range.highest;
    report.table.header = {"number", "together"};
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.table.rows.push_back({std::to_string(n), std::to_string(result.companions[n])});
    }
    report.table.notes.push_back(
        "number " + std::to_string(number) + " drawn " + std::to_string(result.drawn) +
        " times in the last " + std::to_string(spanLength) + " draws; lowest " +
        std::to_string(range.lowest) + ", highest " + std::to_string(range.highest));
    // `drawn` goes along because the counts mean nothing without it: a draw that holds the number
    // has 4 more places for the 34 others, so a number drawn 34 times has each other one beside it
    // 4 times on average.
    AddCompanionChance(report, chance::JudgeCompanions(result.companions, number, result.drawn));
    WriteReport(context, report);
    return kExitDone;
}

int ReportOverdue(CliContext& context, int seed) {
    // The rating reads the newest 200 draws; a number's current gap may reach further back.
    const DrawHistory history = LoadCommandHistory(context);
    // The scores come from the recent draws and the chance of the gaps below from the whole
    // archive, but both from this one load, so they cannot be of two states of the history.
    const OverdueResult result = ComputeOverdueScores(BuildRecentDraws(history));

    Report report;
    // The scores are indexed by number as the counts are, so the slots below the lowest number are
    // left out here too.
    report.json["scores"] = std::vector<double>(result.overdueScores.begin() + kLowestNumber,
                                                result.overdueScores.end());
    report.json["range"] = result.overdueRange;
    report.table.header = {"number", "score"};
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.table.rows.push_back({std::to_string(n), RealText(result.overdueScores[n])});
    }
    report.table.notes.push_back("range " + RealText(result.overdueRange) +
                                 " (0: hot, the range: cold)");
    // The option takes seeds from 0 to 999999999, so the conversion to an unsigned type keeps the
    // value; a negative seed would turn into a huge one.
    AddGapChance(report,
                 chance::JudgeGaps(history.DrawArchive(), static_cast<std::uint64_t>(seed)));
    WriteReport(context, report);
    return kExitDone;
}

// Loads the full history whatever the span; the span is applied by ComputeSkipHistogram, through
// the code that DrawsToTestCode gives for it.
int ReportSkips(CliContext& context, int number, Span span) {
    const DrawHistory history = LoadCommandHistory(context);
    const SkipHistogram cells =
        ComputeSkipHistogram(history.DrawArchive(), number, DrawsToTestCode(span));

    Report report;
    report.json["number"] = number;
    // The field changes its type with the choice: a number of draws for a recent span, a name for
    // the full history. A reader of the JSON has to take both.
    if (IsRecentSpan(span)) {
        report.json["span"] = SpanDrawCount(span);
    } else {
        report.json["span"] = SpanName(span);
    }
    // This is the size of the whole history, also where the skips were counted over a recent span.
    report.json["draw_count"] = history.DrawCount();
    report.json["cells"] = cells;
    // Ten rows of ten, as the table view shows them: row r, column c is a skip of 10r + c.
    report.table.header = {"skips"};
    for (int c = 0; c < 10; ++c) report.table.header.push_back("+" + std::to_string(c));
    // A skip of 37 draws is in cells[37], which is row 30, column +7. The loops read the cells 0
    // to 99, so the histogram must have a hundred of them.
    for (int r = 0; r < 10; ++r) {
        std::vector<std::string> row = {std::to_string(10 * r)};
        for (int c = 0; c < 10; ++c) row.push_back(std::to_string(cells[10 * r + c]));
        report.table.rows.push_back(std::move(row));
    }
    report.table.notes.push_back("number " + std::to_string(number) + ", " +
                                 (IsRecentSpan(span)
                                      ? "the last " + std::to_string(SpanDrawCount(span))
                                      : "all " + std::to_string(history.DrawCount())) +
                                 " draws; cell 99 counts skips of 99 draws or more");
    // Judged from the very cells shown, so the chance follows the chosen span without being told
    // of it.
    AddSkipChance(report, chance::JudgeSkips(cells));
    WriteReport(context, report);
    return kExitDone;
}

int ReportTrend(CliContext& context, int number, int start) {
    const DrawHistory history = LoadCommandHistory(context);
    // The option can hold the start just below the largest history allowed; this is the check
    // against the draws there are. It has to come before TrendSeries and DateOf, which take the
    // start as an index.
    CheckRange("--start", start, 0, history.DrawCount() - 1);
    const TrendSeriesResult trend = TrendSeries(history.DrawArchive(), start, number);
    const std::string startText = DrawDateText(history.DateOf(start));
    const std::string endText = TrendEndDateText(history.DateOf(trend.end));

    Report report;
    report.json["number"] = number;
    report.json["start"] = start;
    // `span` counts the draws from the start to the newest, `plotted` those that have a value in
    // the series. Where the two differ the table ends before the newest draw, at the date in
    // end_text.
    report.json["span"] = trend.span;
    report.json["plotted"] = trend.plotted;
    report.json["end"] = trend.end;
    report.json["start_text"] = startText;
    report.json["end_text"] = endText;
    report.json["values"] = trend.values;
    report.table.header = {"step", "index", "value"};
    // Steps count from 1 and values from 0: with a start of 100, step 3 is draw 102 and its value
    // is values[2].
    for (int i = 1; i <= trend.plotted; ++i) {
        report.table.rows.push_back({std::to_string(i), std::to_string(start + i - 1),
                                     std::to_string(trend.values[i - 1])});
    }
    report.table.notes.push_back(
        "number " + std::to_string(number) + ", " + std::to_string(trend.span) + " draws from " +
        startText + " to the newest; plotted " + std::to_string(trend.plotted) + ", to " + endText);
    // back() needs at least one value. The check on the start sees to it that the newest draw, if
    // no other, lies in the span.
    AddTrendChance(report, chance::JudgeTrend(trend), trend.values.back());
    WriteReport(context, report);
    return kExitDone;
}

int ReportChart(CliContext& context, int to) {
    const DrawHistory history = LoadCommandHistory(context);
    const int last = history.DrawCount() - 1;
    // A negative value means that --to was not given. It has to become the newest draw before
    // CheckRange, which would refuse it.
    if (to < 0) to = last;
    CheckRange("--to", to, 0, last);
    const FrequencyChartCounts chart = ComputeFrequencyChart(history.DrawArchive(), to);
    const std::string spanText = DrawSpanText(to, history.DateOf(to));

    Report report;
    report.json["to"] = to;
    // The same counts as in the table, but by position, number 1 first; the table writes the
    // number beside its count.
    report.json["counts"] = PerNumber(chart.counts);
    report.json["lowest"] = chart.range.lowest;
    report.json["highest"] = chart.range.highest;
    report.json["span_text"] = spanText;
    report.table.header = {"number", "count"};
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.table.rows.push_back({std::to_string(n), std::to_string(chart.counts[n])});
    }
    report.table.notes.push_back("from Friday November 18, 1994 to " + spanText + "; lowest " +
                                 std::to_string(chart.range.lowest) + ", highest " +
                                 std::to_string(chart.range.highest));
    // An index becomes a number of draws: up to draw 436 there are 437, in which a number is
    // expected 437 x 5 / 35 times, about 62.4.
    AddNumberCountChance(report, chance::JudgeNumberCounts(chart.counts, to + 1));
    WriteReport(context, report);
    return kExitDone;
}

}  // namespace

// Each command has a block of its own, so the names can be used again. Its values are in shared
// pointers held by the lambda, because they are filled and read after this function has returned;
// `context` is held by reference and must outlive the registered commands.
void AddAnalysisReports(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    {
        auto number = std::make_shared<int>(1);
        CLI::App* command = report.add_subcommand(
            "regression", "the trend of a number's drawing over the last 200 to 10 draws");
        AddNumberOption(command, *number);
        registry.Add(command, [&context, number] { return ReportRegression(context, *number); });
    }
    {
        auto number = std::make_shared<int>(1);
        // The value put here is the one that holds when the option is not given.
        auto spanLength = std::make_shared<Span>(kOpeningSpan);
        CLI::App* command = report.add_subcommand(
            "conjunction", "how many times each number was drawn together with a number");
        AddNumberOption(command, *number);
        AddSpanOption(command, *spanLength);
        registry.Add(command, [&context, number, spanLength] {
            return ReportConjunction(context, *number, *spanLength);
        });
    }
    {
        // A fixed seed rather than one from the clock, so runs without --seed start their
        // simulations from the same one. It is an int for the option's sake and becomes unsigned
        // again in ReportOverdue.
        auto seed = std::make_shared<int>(static_cast<int>(chance::kDefaultSeed));
        CLI::App* command = report.add_subcommand(
            "overdue", "how far every number is overdue, from 0 (hot) to the range (cold)");
        AddIntegerOption(command, "--seed", *seed, 0, 999999999,
                         "the seed of the fair histories simulated, 0 to 999999999")
            ->default_str(std::to_string(chance::kDefaultSeed));
        registry.Add(command, [&context, seed] { return ReportOverdue(context, *seed); });
    }
    {
        auto number = std::make_shared<int>(1);
        auto spanLength = std::make_shared<Span>(kOpeningSpan);
        CLI::App* command = report.add_subcommand(
            "skips", "how many draws a number skipped between its appearances");
        AddNumberOption(command, *number);
        // CountsOrAll lets the full history be chosen, which ReportSkips then reports by name
        // instead of by a number of draws.
        AddSpanOption(command, *spanLength, SpanChoices::CountsOrAll);
        registry.Add(command, [&context, number, spanLength] {
            return ReportSkips(context, *number, *spanLength);
        });
    }
    {
        auto number = std::make_shared<int>(1);
        auto start = std::make_shared<int>(0);
        CLI::App* command = report.add_subcommand(
            "trend", "a number's trend from a start draw to the newest (at most 600 draws)");
        AddNumberOption(command, *number);
        // The upper bound is that of the largest history allowed; ReportTrend checks the start
        // against the draws loaded.
        AddIntegerOption(command, "--start", *start, 0, DrawHistory::kMaxDraws - 1,
                         "the start draw index, 0 to the newest draw")
            ->default_str("0");
        registry.Add(command,
                     [&context, number, start] { return ReportTrend(context, *number, *start); });
    }
    {
        auto to = std::make_shared<int>(-1);  // -1: the newest draw
        CLI::App* command = report.add_subcommand(
            "chart", "how many times each number was drawn from the first draw to a draw");
        // The lower bound of 0 keeps -1 from being typed, so it can stand for an option not given.
        // No default_str is set; the help says in words what the default is.
        AddIntegerOption(command, "--to", *to, 0, DrawHistory::kMaxDraws - 1,
                         "the last draw index counted, 0 to the newest draw (default: the newest)");
        registry.Add(command, [&context, to] { return ReportChart(context, *to); });
    }
}

}  // namespace kelvara::cli
