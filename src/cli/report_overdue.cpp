// report overdue: how far every number is overdue, from 0 (hot) to the range (cold).
#include <cstdint>
#include <memory>

#include "analysis/chance_figures.h"
#include "analysis/frequency_counts.h"
#include "analysis/overdue_rating.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
ReportFields OverdueReport(const OverdueResult& result, const chance::GapChance& gaps) {
    ReportFields report;
    AddNumberRows(report);
    const auto score = report.AddColumnArray("score", "scores");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber).Set(score, Real(result.overdueScores[n]));
    }
    report.Add("range", Real(result.overdueRange));
    report.Say("range {range} (0: hot, the range: cold)");
    AddGapChance(report, gaps);
    return report;
}

namespace {

int ReportOverdue(CliContext& context, int seed) {
    // The rating reads the newest 200 draws; a number's current gap may reach further back.
    const DrawHistory history = LoadCommandHistory(context);
    const OverdueResult result = ComputeOverdueScores(BuildRecentDraws(history));

    OverdueReport(result,
                  chance::JudgeGaps(history.DrawArchive(), static_cast<std::uint64_t>(seed)))
        .Write(context);
    return kExitDone;
}

}  // namespace

void AddReportOverdue(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto seed = std::make_shared<int>(static_cast<int>(chance::kDefaultSeed));
    CLI::App* command = report.add_subcommand(
        "overdue", "how far every number is overdue, from 0 (hot) to the range (cold)");
    command->footer(GapHelp);
    // Kept so that scripts that give it still run: the longest gap's chance is exact now.
    AddIntegerOption(command, "--seed", *seed, 0, 999999999,
                     "0 to 999999999; changes nothing any more (nothing is simulated), kept for "
                     "scripts")
        ->default_str(std::to_string(chance::kDefaultSeed));
    registry.Add(command, [&context, seed] { return ReportOverdue(context, *seed); });
}

}  // namespace kelvara::cli
