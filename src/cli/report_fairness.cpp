// report fairness: the whole history and its last 200 to 10 draws against the fair draw.
#include <optional>
#include <vector>

#include "analysis/fairness.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

Figure SpanOf(int length) {
    return length == chance::kWholeHistory ? Figure("all") : Figure(length);
}

int ReportFairness(CliContext& context) {
    const DrawHistory history = LoadCommandHistory(context);
    const std::vector<chance::SpanFairness> spans = chance::JudgeFairness(history.DrawArchive());

    ReportFields report;
    report.Rows("spans");
    const auto span = report.AddColumn("span");
    const auto draws = report.AddColumn("draws");
    const auto chiSquare = report.AddColumn("chi_square");
    const auto df = report.AddColumn("df");
    const auto pValue = report.AddColumn("p_value");
    const auto flagged = report.AddColumn("holm_flagged").Header("flagged");
    const auto overlapMean = report.AddColumn("overlap.mean");
    // The sentence below says what is expected.
    const auto overlapExpected = report.AddColumn("overlap.expected").NotInText();
    const auto overlapZ = report.AddColumn("overlap.z");
    const auto overlapP = report.AddColumn("overlap.p");
    const auto verdict = report.AddColumn("verdict");
    for (const chance::SpanFairness& s : spans) {
        const auto& chi = s.chiSquare;
        report.AddRow()
            .Set(span, SpanOf(s.length))
            .Set(draws, s.draws)
            .Set(chiSquare, Chance(chi ? std::optional(chi->chiSquare) : std::nullopt))
            .Set(df, chi ? chi->df : chance::kPoolSize - 1)
            .Set(pValue, Chance(chi ? std::optional(chi->pValue) : std::nullopt))
            .Set(flagged, Numbers(s.holmFlagged))
            .Set(overlapMean, Chance(s.overlapMean))
            .Set(overlapExpected, Chance(chance::kExpectedMatches))
            .Set(overlapZ, Chance(s.overlapZ))
            .Set(overlapP, Chance(s.overlapP))
            .Set(verdict, s.verdict);
    }
    report.Note(
        "chi-square corrected for five numbers drawn without replacement (df 34); flagged: "
        "numbers whose Holm-adjusted binomial p is below 0.05; overlap: numbers shared with "
        "the draw before, expected 5/7");
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddReportFairness(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    CLI::App* command = report.add_subcommand(
        "fairness", "the whole history and its last 200 to 10 draws against a fair draw");
    registry.Add(command, [&context] { return ReportFairness(context); });
}

}  // namespace kelvara::cli
