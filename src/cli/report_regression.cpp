// report regression: the trend of a number's drawing over each of the last 200 to 10 draws.
#include <array>
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/regression.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

// The chance of each span's slope, for the column after the regression's own.
std::array<double, kSpanCount> SlopeChance(const HitSeries& hits) {
    std::array<double, kSpanCount> pSlope{};
    // Spans count from 1 and the array from 0, so span 1 lands in pSlope[0]. RegressionReport adds
    // its rows in the same order, which is what lines each chance up with its row.
    for (int span = 1; span <= kSpanCount; ++span) pSlope[span - 1] = chance::SlopeP(hits, span);
    return pSlope;
}

}  // namespace

// The columns come first, because each row is filled through the handles that AddColumn returns.
// Then one row per span is added, with the regression of hits over that span.
ReportFields RegressionReport(int number, const HitSeries& hits) {
    ReportFields report;
    report.Add("number", number);
    report.Add("expected_frequency_text", kExpectedFrequencyText);
    report.Rows("spans");
    const auto span = report.AddColumn("span");
    const auto frequency = report.AddColumn("frequency");
    const auto slope = report.AddColumn("slope");
    const auto intercept = report.AddColumn("intercept");
    const auto endValue = report.AddColumn("end_value");
    // The text shows the correlation by its text alone.
    const auto correlation = report.AddColumn("correlation").NotInText();
    const auto frequencyText = report.AddColumn("frequency_text");
    // The key keeps the _text ending while the heading drops it. For the correlation this works
    // because the plain figure above, which has the same heading, is kept out of the text.
    const auto factorText = report.AddColumn("regression_factor_text").Header("regression_factor");
    const auto correlationText = report.AddColumn("correlation_text").Header("correlation");
    const auto determinationText = report.AddColumn("determination_text").Header("determination");
    for (int k = 1; k <= kSpanCount; ++k) {
        // The correlation is optional. Where a span has none, an empty Figure goes in its place,
        // so the empty optional is never dereferenced.
        const RegressionResult r = AnalyseRegressionSpan(hits, k);
        report.AddRow()
            .Set(span, r.n)
            .Set(frequency, Real(r.frequency))
            .Set(slope, Real(r.slope))
            .Set(intercept, Real(r.intercept))
            .Set(endValue, Real(r.endValue))
            .Set(correlation, r.correlation ? Real(*r.correlation) : Figure())
            .Set(frequencyText, r.frequencyText)
            .Set(factorText, r.regressionFactorText)
            .Set(correlationText, r.correlationText)
            .Set(determinationText, r.determinationText);
    }
    // The names in braces are keys added above; rename a key there and it must be renamed here
    // too.
    report.Say("number {number}, expected frequency {expected_frequency_text}");
    AddSlopeChance(report, SlopeChance(hits));
    return report;
}

namespace {

int ReportRegression(CliContext& context, int number) {
    // One series serves both the regression rows and the slope chances, so the two judge the same
    // draws.
    const HitSeries hits = BuildHitSeries(LoadCommandRecentDraws(context), number);

    RegressionReport(number, hits).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportRegression(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    // Held by a shared pointer because the action runs after this function has returned: parsing
    // fills the value, and the lambda's copy of the pointer keeps it alive until then. The context
    // is captured by reference and must outlive the registry.
    auto number = std::make_shared<int>(1);
    CLI::App* command = report.add_subcommand(
        "regression", "the trend of a number's drawing over the last 200 to 10 draws");
    command->footer(SlopeHelp);
    AddNumberOption(command, *number);
    registry.Add(command, [&context, number] { return ReportRegression(context, *number); });
}

}  // namespace kelvara::cli
