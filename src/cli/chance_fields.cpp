#include "cli/chance_fields.h"

#include <cmath>
#include <optional>

namespace kelvara::cli {
namespace {

// chi_square, df and p_value in "chance"; gives the words of the sentence that shows them.
std::string AddChiSquare(ReportFields& report, const std::optional<chance::ChiSquareResult>& chi,
                         int df) {
    auto chiSquare =
        report.Add("chance.chi_square", Chance(chi ? std::optional(chi->chiSquare) : std::nullopt));
    // No statistic and no fixed df (the skips'): null.
    auto degrees =
        report.Add("chance.df", chi ? Figure(chi->df) : (df == 0 ? Absent() : Figure(df)));
    auto p = report.Add("chance.p_value", Chance(chi ? std::optional(chi->pValue) : std::nullopt));
    if (chi) return "chi-square {chi_square}, df {df}, p {p_value}";
    chiSquare.NotInText();
    degrees.NotInText();
    p.NotInText();
    return "no chi-square (nothing to test)";
}

// The expected count and its sd, then each number's z and p: how the chance of a count per
// number opens, for the counts of numbers and of companions alike. Gives the expected count's
// field, which the table shows.
template <typename Figures>
ReportFields::Field AddPerNumber(ReportFields& report, const Figures& figures, bool sdInTable) {
    auto expected = report.Add("chance.expected", Chance(figures.expected)).InTable();
    auto sd = report.Add("chance.sd", Chance(figures.sd));
    if (sdInTable) sd.InTable();
    const auto z = report.AddColumnArray("z", "chance.z");
    const auto p = report.AddColumnArray("p", "chance.p");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber).Set(z, Chance(figures.z[n])).Set(p, Chance(figures.p[n]));
    }
    return expected;
}

}  // namespace

void AddNumberCountChance(ReportFields& report, const chance::NumberCountChance& figures) {
    AddPerNumber(report, figures, true);
    const std::string chi = AddChiSquare(report, figures.chiSquare, chance::kPoolSize - 1);
    // The analysis words the counts beyond 2 sd and the verdict with its p.
    report.Add("chance.beyond_2sd.observed", figures.beyondTwoSdObserved).NotInText();
    report.Add("chance.beyond_2sd.expected", Chance(figures.beyondTwoSdExpected)).NotInText();
    report.Add("chance.holm_min_p", Chance(figures.holmMinP));
    report.Add("chance.verdict", figures.verdict).NotInText();
    report.Note(report.Fill("chance: " + chi + "; ") + figures.beyondTwoSdText +
                report.Fill("; smallest p after Holm {holm_min_p}; ") + figures.verdictText);
}

void AddCompanionChance(ReportFields& report, const chance::CompanionChance& figures) {
    const auto expected = AddPerNumber(report, figures, false);
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (!figures.p[n]) report.RowAt(n - kLowestNumber).Blank(expected);
    }
    const std::string chi = AddChiSquare(report, figures.chiSquare, chance::kPoolSize - 2);
    report.Note(report.Fill("chance: each companion expected {expected} times (sd {sd}); " +
                            (figures.chiSquare ? chi : std::string())) +
                (figures.chiSquare ? "" : figures.noChiSquareReason) + "; " + figures.verdictText);
}

void AddSkipChance(ReportFields& report, const chance::SkipChance& figures) {
    std::vector<ReportFields::Field> expected;
    for (int c = 0; c < 10; ++c) {
        expected.push_back(report.AddColumnArray("e+" + std::to_string(c), "chance.expected"));
    }
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c)
            report.RowAt(r).Set(expected[c], Chance(figures.expected[10 * r + c]));
    }
    report.Add("chance.mean_skip", figures.meanSkip ? Chance(figures.meanSkip) : Absent("none"));
    report.Add("chance.expected_mean_skip", Chance(figures.expectedMeanSkip));
    const std::string chi = AddChiSquare(report, figures.chiSquare, 0);
    report.Say("chance: mean skip {mean_skip} against {expected_mean_skip}; " + chi +
               " (the top cells pooled until each expects 5)");
}

void AddGapChance(ReportFields& report, const chance::GapChance& figures) {
    const auto gap = report.AddColumnArray("gap", "chance.gaps");
    const auto tail = report.AddColumnArray("p_gap", "chance.tail");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber)
            .Set(gap, figures.gaps[n])
            .Set(tail, Chance(figures.tail[n]));
    }
    // p_longest is exact: the analysis words it; nothing is simulated.
    report.Add("chance.longest_gap", figures.longestGap).NotInText();
    report.Add("chance.p_longest", Chance(figures.pLongest)).NotInText();
    report.Add("chance.seed", figures.seed).NotInText();
    report.Add("chance.simulations", figures.simulations).NotInText();
    report.Note("chance: " + chance::GapClosingText(figures));
}

void AddSlopeChance(ReportFields& report, const std::array<double, 5>& pSlope) {
    const auto column = report.AddColumn("p_slope");
    for (std::size_t k = 0; k < pSlope.size(); ++k) report.RowAt(k).Set(column, Chance(pSlope[k]));
    report.Note(
        "chance: p_slope is the two-sided rank-sum p of the hit positions (exact up to 50 "
        "draws)");
}

void AddTrendChance(ReportFields& report, const chance::TrendChance& figures, int endValue) {
    report.Add("end_value", endValue).NotInJson();
    report.Add("chance.p", Chance(figures.p));
    report.Add("chance.band", Chance(figures.band)).Named("end_band");
    // A fair walk's 2 sd at each step: the band the text draws beside the values.
    const auto band = report.AddColumn("band").NotInJson();
    for (std::size_t i = 0; i < report.RowCount(); ++i) {
        report.RowAt(i).Set(band, Chance(2 * std::sqrt(6.0 * static_cast<double>(i + 1))));
    }
    report.Say(
        "chance: end value {end_value}, p {p}; a fair walk stays within +-{end_band} (2 sd) at "
        "the end");
}

void AddCheckChance(ReportFields& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts) {
    const auto tierExpected = report.AddColumn("tier_expected").NotInJson();
    const auto tierP = report.AddColumn("tier_p").NotInJson();
    for (std::size_t i = 0; i < report.RowCount(); ++i) {
        const int count = rowMatchCounts[i];
        report.RowAt(i)
            .Set(tierExpected, Chance(figures.expected[count]))
            .Set(tierP, Chance(figures.p[count]));
    }
    for (const auto& [group, values] : {std::pair{"expected", &figures.expected},
                                        std::pair{"sd", &figures.sd}, std::pair{"p", &figures.p}}) {
        for (int count = kNumbersPerDraw; count >= 2; --count) {
            report.Add(std::string("chance.") + group + "." + std::to_string(count),
                       Chance((*values)[count]));
        }
    }
    std::string sentence = "chance:";
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        const std::string key = std::to_string(count);
        sentence += " " + key + " matched {expected_" + key + "} expected (sd {sd_" + key +
                    "}, p {p_" + key + "})" + (count > 2 ? "," : "");
    }
    report.Say(sentence);
}

}  // namespace kelvara::cli
