// report frequency: how many times each number was drawn in the last 200 to 10 draws.
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/frequency_counts.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
ReportFields FrequencyReport(int spanLength, const NumberCounts& counts) {
    const CountRangeResult range = CountRange(counts, 0);
    ReportFields report;
    AddNumberRows(report);
    report.Add("span", spanLength);
    const auto count = report.AddColumnArray("count", "counts");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        // AddNumberRows has made one row per number in an empty report, so number 1 is in row 0
        // and 35 in row 34. counts is indexed by the number itself.
        report.RowAt(n - kLowestNumber).Set(count, counts[n]);
    }
    report.Add("lowest", range.lowest);
    report.Add("highest", range.highest);
    // The three fields must exist by now, as the sentence is filled at once. Naming them also
    // meets the check that a summary field is shown in the text.
    report.Say("last {span} draws: lowest {lowest}, highest {highest}");
    AddNumberCountChance(report, chance::JudgeNumberCounts(counts, spanLength));
    return report;
}

namespace {

int ReportFrequency(CliContext& context, Span span) {
    const RecentDraws recent = LoadCommandRecentDraws(context);
    const int spanLength = SpanDrawCount(span);
    const NumberCounts counts = CountNumbers(recent, FirstSlotOf(span), RecentDraws::kNewestSlot);

    FrequencyReport(spanLength, counts).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportFrequency(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    // Shared because the callback outlives this function: the option and the callback use the same
    // Span, and the callback reads it when it is called. context is held by reference and must
    // outlive the registered command.
    auto span = std::make_shared<Span>(kOpeningSpan);
    CLI::App* command =
        report.add_subcommand("frequency", "how many times each number was drawn in a span");
    command->footer(NumberCountHelp);
    AddSpanOption(command, *span);
    registry.Add(command, [&context, span] { return ReportFrequency(context, *span); });
}

}  // namespace kelvara::cli
