// report fairness: the whole history and its last 200 to 10 draws against the fair draw, and
// one verdict for the whole report.
#include <optional>
#include <string>

#include "analysis/fairness.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

// Reports how far the draws agree with a fair game, span by span and as one overall verdict.
// ReportFairness loads the history and has all spans judged together; FairnessReport then lays the
// result out as one row for each span plus the overall fields, and decides nothing itself. SpanOf
// and TestName supply the words for its cells, and FairnessHelp explains the columns in the
// command's help.
Figure SpanOf(int length) {
    // kWholeHistory is a marker and not a count, so it is shown as a word; the draws column gives
    // the real number of draws.
    return length == chance::kWholeHistory ? Figure("all") : Figure(length);
}

// These words are the values of the "notable" field, so changing one changes what a script reads
// there.
const char* TestName(chance::FairnessTest test) {
    switch (test) {
        case chance::FairnessTest::ChiSquare:
            return "chi_square";
        case chance::FairnessTest::Numbers:
            return "numbers";
        case chance::FairnessTest::Overlap:
            return "overlap";
    }
    // The switch has no default, which lets a compiler warn about an enumerator without a case;
    // this line is reached only by a value that has none.
    return "";
}

// The figures in this text are written out, not computed, and must follow any change to the tests.
// The 18 tests are three for each of six spans, and the 5/7 is five numbers each with a 5 in 35
// chance of having been in the draw before: 25/35.
std::string FairnessHelp() {
    return ChanceHelp(
        {{"chi_square, df, p_value",
          "how unevenly the span's 35 counts spread, corrected for five numbers drawn without "
          "replacement, and the chance of a spread at least this uneven in a fair draw (exact "
          "up to 12 draws, beyond within 0.001 of it, 2% below 0.01; where it is smaller than "
          "can be told that closely, \"below 1e-04\", p_value_below)"},
         {"chi_square_se", "always empty: no chi-square p is simulated (kept for scripts)"},
         {"flagged, numbers_p",
          "the numbers whose count stands out after Holm's adjustment for 35, and the smallest "
          "adjusted p (notable_number, notable_count: that number and its count)"},
         {"overlap_mean, _z, _p",
          "how many numbers a draw shares with the draw before, on average, against 5/7, and "
          "the exact chance of an average at least this far from it"},
         {"adjusted_p",
          "the span's most notable test (notable) adjusted for all 18 tests of the report: the "
          "chance that a fair history shows something as notable anywhere in this report"},
         {"verdict", "what stands out in the span, in words; it is never a verdict of its own"},
         {"overall_*",
          "the report's one verdict (its first line), its calibrated p with the standard error "
          "of the simulation, the span it rests on, and how it is reached (overall_method)"}},
        "Verdict: \"consistent with a fair draw at the 5% level\" means that the report's 18 "
        "tests together show nothing that fair histories of this length do not show often. "
        "\"not consistent with a fair draw at the 5% level\" means that fair histories show "
        "something this notable less than once in 20 times; a fair game still does so once in "
        "20 times, so it is a reason to look closer, not proof that the game is biased. One "
        "span's row alone is no verdict: among six spans and 18 tests something always stands "
        "out a little.");
}

}  // namespace

// Shares its name with the type it takes; the chance:: prefix keeps the two apart. The handles
// returned by AddColumn are what the row cells below are set by, so a new column needs both its
// handle here and its Set in the loop.
ReportFields FairnessReport(const chance::FairnessReport& judged) {
    ReportFields report;
    report.Rows("spans");
    const auto span = report.AddColumn("span");
    const auto draws = report.AddColumn("draws");
    const auto chiSquare = report.AddColumn("chi_square");
    const auto df = report.AddColumn("df");
    const auto pValue = report.AddColumn("p_value");
    // Scripts see the field as holm_flagged, while the table's heading is the shorter "flagged".
    const auto flagged = report.AddColumn("holm_flagged").Header("flagged");
    const auto numbersP = report.AddColumn("numbers_p");
    const auto overlapMean = report.AddColumn("overlap.mean");
    // The sentence below says what is expected.
    const auto overlapExpected = report.AddColumn("overlap.expected").NotInText();
    const auto overlapZ = report.AddColumn("overlap.z");
    const auto overlapP = report.AddColumn("overlap.p");
    // The span's most notable test adjusted for the whole report, beside its words.
    const auto adjustedP = report.AddColumn("adjusted_p");
    const auto verdict = report.AddColumn("verdict");
    // Shown by the span's words where they matter.
    // Kept for scripts: no chi-square p is simulated.
    const auto chiSquareSe = report.AddColumn("chi_square_se").NotInText();
    const auto notableNumber = report.AddColumn("notable_number").NotInText();
    const auto notableCount = report.AddColumn("notable_count").NotInText();
    const auto notable = report.AddColumn("notable").NotInText();
    const auto pBelow = report.AddColumn("p_value_below").NotInText();
    for (const chance::SpanFairness& s : judged.spans) {
        // May be empty, and each cell taken from it allows for that: the statistic and its p then
        // have no value, while df falls back to the pool size less one, 34, which holds without a
        // result.
        const auto& chi = s.chiSquare;
        report.AddRow()
            .Set(span, SpanOf(s.length))
            .Set(draws, s.draws)
            .Set(chiSquare, Chance(chi ? std::optional(chi->chiSquare) : std::nullopt))
            .Set(df, chi ? chi->df : chance::kPoolSize - 1)
            .Set(pValue, chi ? ChiSquarePValue(*chi) : Figure())
            .Set(flagged, Numbers(s.holmFlagged))
            .Set(numbersP, PValue(s.numbersP))
            .Set(overlapMean, Chance(s.overlapMean))
            .Set(overlapExpected, Chance(chance::kExpectedMatches))
            .Set(overlapZ, Chance(s.overlapZ))
            .Set(overlapP, PValue(s.overlapP))
            .Set(adjustedP, PValue(s.adjustedP))
            .Set(verdict, s.verdict)
            .Set(chiSquareSe, Absent())
            .Set(notableNumber, s.notableNumber)
            .Set(notableCount, s.notableCount)
            .Set(notable, TestName(s.notable))
            .Set(pBelow, ChiSquarePBelow(chi));
    }
    // The one verdict of the report, first in the text, after the spans in JSON.
    report.Add("overall.fair", Flag(judged.fair, judged.fair ? "fair" : "not fair")).NotInText();
    // The overall p comes from a simulation, so it is given together with its standard error,
    // which also has a field of its own below.
    report.Add("overall.p", PValue(judged.p, judged.standardError)).NotInText();
    report.Add("overall.standard_error", StandardError(judged.standardError)).NotInText();
    // notableSpan is a position in judged.spans and not a length, so it must be looked up there
    // first; SpanOf then gives "all" or the number of draws.
    report.Add("overall.notable_span", SpanOf(judged.spans[judged.notableSpan].length)).NotInText();
    report.Add("overall.verdict", judged.verdict);
    report.Add("overall.method", judged.method);
    // A dot in a field's name is written as an underscore in a sentence, so this refers to
    // overall.verdict, as {overall_method} below refers to overall.method.
    report.SayFirst("overall: {overall_verdict}");
    // Like the help text, this repeats 34, 0.05, 5/7 and 18 as plain words, so the two must be
    // kept in step.
    report.Note(
        "chi-square corrected for five numbers drawn without replacement (df 34); flagged: "
        "numbers whose Holm-adjusted binomial p is below 0.05, numbers_p the smallest such p; "
        "overlap: numbers shared with the draw before, expected 5/7; adjusted_p: the span's "
        "most notable test adjusted for all 18 tests of the report");
    report.Say("method: {overall_method}");
    return report;
}

namespace {

// Takes no span or number: the adjusted p values and the verdict hold for the full set of tests,
// not for a chosen part of them.
int ReportFairness(CliContext& context) {
    const DrawHistory history = LoadCommandHistory(context);
    FairnessReport(chance::JudgeFairnessReport(history.DrawArchive())).Write(context);
    return kExitDone;
}

}  // namespace

void AddReportFairness(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    CLI::App* command = report.add_subcommand(
        "fairness", "the whole history and its last 200 to 10 draws against a fair draw");
    // The function itself is passed, not its result, so the long text is put together only when
    // the help is asked for.
    command->footer(FairnessHelp);
    registry.Add(command, [&context] { return ReportFairness(context); });
}

}  // namespace kelvara::cli
