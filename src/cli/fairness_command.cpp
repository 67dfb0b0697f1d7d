// report fairness: the whole history and its last 200 to 10 draws against the fair draw.
#include <memory>
#include <string>
#include <vector>

#include "analysis/fairness.h"
#include "cli/chance_output.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_output.h"

namespace kelvara::cli {
namespace {

// The whole history is marked by the length kWholeHistory, not by its number of draws. JSON then
// carries the word "all" where a recent span carries a number, so a reader of "span" must accept
// both types.
Json SpanName(int length) {
    return length == chance::kWholeHistory ? Json("all") : Json(length);
}

// Builds the JSON array and the text table side by side from the same spans, so a new figure has
// to be added to both, and to the header at the matching place.
int ReportFairness(CliContext& context) {
    const DrawHistory history = LoadCommandHistory(context);
    const std::vector<chance::SpanFairness> spans = chance::JudgeFairness(history.DrawArchive());

    Report report;
    Json spanArray = Json::array();
    report.table.header = {"span",    "draws",        "chi_square", "df",        "p_value",
                           "flagged", "overlap_mean", "overlap_z",  "overlap_p", "verdict"};
    for (const chance::SpanFairness& span : spans) {
        // The chi-square result may be absent. Its statistic and p-value then become null in JSON,
        // but the degrees of freedom are still given, as the pool size less one.
        const auto& chi = span.chiSquare;
        spanArray.push_back({{"span", SpanName(span.length)},
                             {"draws", span.draws},
                             {"chi_square", chi ? Json(chi->chiSquare) : Json(nullptr)},
                             {"df", chi ? chi->df : chance::kPoolSize - 1},
                             {"p_value", chi ? Json(chi->pValue) : Json(nullptr)},
                             {"holm_flagged", span.holmFlagged},
                             {"overlap",
                              {{"mean", span.overlapMean},
                               {"expected", chance::kExpectedMatches},
                               {"z", span.overlapZ},
                               {"p", span.overlapP}}},
                             {"verdict", span.verdict}});
        // The ten cells follow the order of the header. The expected overlap has no column here:
        // JSON carries it as a field, the table in its note.
        report.table.rows.push_back(
            {span.length == chance::kWholeHistory ? "all" : std::to_string(span.length),
             std::to_string(span.draws),
             ChanceText(chi ? std::optional(chi->chiSquare) : std::nullopt),
             std::to_string(chi ? chi->df : chance::kPoolSize - 1),
             ChanceText(chi ? std::optional(chi->pValue) : std::nullopt),
             JoinNumbers(span.holmFlagged), ChanceText(span.overlapMean), ChanceText(span.overlapZ),
             ChanceText(span.overlapP), std::string(span.verdict)});
    }
    report.json["spans"] = std::move(spanArray);
    report.table.notes.push_back(
        "chi-square corrected for five numbers drawn without replacement (df 34); flagged: "
        "numbers whose Holm-adjusted binomial p is below 0.05; overlap: numbers shared with "
        "the draw before, expected 5/7");
    WriteReport(context, report);
    return kExitDone;
}

}  // namespace

void AddFairnessReport(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    CLI::App* command = report.add_subcommand(
        "fairness", "the whole history and its last 200 to 10 draws against a fair draw");
    // The context is held by reference and used when the command runs, so it must outlive the
    // registry's callbacks.
    registry.Add(command, [&context] { return ReportFairness(context); });
}

}  // namespace kelvara::cli
