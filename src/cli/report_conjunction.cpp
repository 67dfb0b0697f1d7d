// report conjunction: how many times each number was drawn together with a number.
#include <cassert>
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/conjunction.h"
#include "analysis/frequency_counts.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
// Reports how often the other numbers came up in the draws that held the tested number, within a
// recent span. ReportConjunction turns the span into a length and a first slot, has the companions
// counted from there, and hands the result on to ConjunctionReport, which adds the range and the
// chance figures. The span length passed in must be the one the counting used, because the
// sentence states it beside the counts.
ReportFields ConjunctionReport(int number, int spanLength, const ConjunctionResult& result) {
    const CountRangeResult range = CountRange(result.companions, number);
    ReportFields report;
    AddNumberRows(report);
    report.Add("number", number).Named("tested_number");
    report.Add("span", spanLength);
    report.Add("drawn", result.drawn);
    const auto together = report.AddColumnArray("together", "counts");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber).Set(together, result.companions[n]);
    }
    report.Add("lowest", range.lowest);
    report.Add("highest", range.highest);
    report.Say(
        "number {tested_number} drawn {drawn} times in the last {span} draws; lowest {lowest}, "
        "highest {highest}");
    // Companions can only turn up in draws that hold the tested number, so the chance is judged on
    // result.drawn and not on the span: 30 hits in 200 draws are judged as 30 draws.
    AddCompanionChance(report, chance::JudgeCompanions(result.companions, number, result.drawn));
    return report;
}

namespace {

int ReportConjunction(CliContext& context, int number, Span span) {
    // The option takes recent spans only.
    assert(IsRecentSpan(span));
    // The length and the first slot below come from the same span, so the words and the counts
    // cover the same draws.
    const int spanLength = SpanDrawCount(span);
    const ConjunctionResult result =
        CountCompanions(LoadCommandRecentDraws(context), number, FirstSlotOf(span));

    ConjunctionReport(number, spanLength, result).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportConjunction(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    // This 1 and the opening span below are what the report uses when the options are left out.
    auto number = std::make_shared<int>(1);
    auto span = std::make_shared<Span>(kOpeningSpan);
    CLI::App* command = report.add_subcommand(
        "conjunction", "how many times each number was drawn together with a number");
    command->footer(CompanionHelp);
    AddNumberOption(command, *number);
    // Called without a choice of kinds, unlike an option that also takes "all"; the assertion in
    // ReportConjunction relies on that.
    AddSpanOption(command, *span);
    registry.Add(command,
                 [&context, number, span] { return ReportConjunction(context, *number, *span); });
}

}  // namespace kelvara::cli
