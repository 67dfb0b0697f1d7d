#include "book/book_verdicts.h"

#include <algorithm>
#include <cstdio>

namespace kelvara::book {

std::string ChanceFigure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string CountsVerdict(const CountsFigures& figures) {
    return std::string(figures.chance.verdict);
}

std::string CountsFiguresSentence(const CountsFigures& figures) {
    const chance::NumberCountChance& chance = figures.chance;
    const auto& chi = chance.chiSquare;
    const std::string spread = chi ? "chi-square " + ChanceFigure(chi->chiSquare) + ", df " +
                                         std::to_string(chi->df) + ", p " +
                                         ChanceFigure(chi->pValue)
                                   : std::string("no chi-square (nothing to test)");
    return spread + "; " + std::to_string(chance.beyondTwoSdObserved) + " beyond 2 sd, " +
           ChanceFigure(chance.beyondTwoSdExpected) + " expected; smallest p after Holm " +
           ChanceFigure(chance.holmMinP);
}

OverallFairness JudgeOverallFairness(const std::vector<DrawRecord>& archive,
                                     const std::vector<chance::SpanFairness>& spans) {
    OverallFairness overall;
    const int count = static_cast<int>(archive.size());
    const auto consider = [&overall](double p) {
        ++overall.tests;
        overall.smallestP = std::min(overall.smallestP, p);
    };
    for (const chance::SpanFairness& span : spans) {
        // The span's numbers judged again for their smallest Holm-adjusted p, which the span's
        // verdict only reports as flagged or not.
        NumberCounts counts{};
        for (int d = count - span.draws; d < count; ++d) {
            for (auto n : archive[d].numbers) ++counts[n];
        }
        consider(chance::JudgeNumberCounts(counts, span.draws).holmMinP);
        if (span.chiSquare) consider(span.chiSquare->pValue);
        if (span.pairs > 0) consider(span.overlapP);
    }
    overall.adjustedP = std::min(1.0, overall.smallestP * overall.tests);
    overall.fair = overall.adjustedP >= chance::kSignificance;
    return overall;
}

std::string OverallFairnessVerdict(const OverallFairness& overall) {
    return std::string(overall.fair ? chance::kFairVerdict : chance::kUnfairVerdict) +
           ": the smallest p of its " + std::to_string(overall.tests) + " tests is " +
           ChanceFigure(overall.smallestP) + ", " + ChanceFigure(overall.adjustedP) +
           " after adjusting for their number (Bonferroni)";
}

std::string SpanFairnessVerdict(const chance::SpanFairness& span) {
    return std::string(span.verdict);
}

std::string BacktestVerdict(const chance::BacktestResult& result) {
    return std::string(result.verdict);
}

std::string LongestGapSentence(const chance::GapChance& gaps) {
    return "the longest current gap, " + std::to_string(gaps.longestGap) +
           " draws, is reached or passed in " + ChanceFigure(gaps.pLongest) + " of " +
           std::to_string(gaps.simulations) + " fair histories (seed " + std::to_string(gaps.seed) +
           ")";
}

std::string TrendSentence(const TrendFigures& trend) {
    return "end value " + std::to_string(trend.series.values.back()) + ", p " +
           ChanceFigure(trend.chance.p) + "; a fair walk stays within +-" +
           ChanceFigure(trend.chance.band) + " (2 sd) at the end";
}

std::string CompanionSentence(const ConjunctionFigures& conjunction) {
    const chance::CompanionChance& figures = conjunction.chance;
    std::string sentence = "each companion expected " + ChanceFigure(figures.expected) +
                           " times (sd " + ChanceFigure(figures.sd) + "); ";
    if (!figures.chiSquare) return sentence + "no chi-square (nothing to test)";
    return sentence + "chi-square " + ChanceFigure(figures.chiSquare->chiSquare) + ", df " +
           std::to_string(figures.chiSquare->df) + ", p " + ChanceFigure(figures.chiSquare->pValue);
}

}  // namespace kelvara::book
