// The chance figures beside each analysis and the fairness of whole histories, on small
// fixtures. Expected figures were computed once with SciPy 1.10 (Debian's python3-scipy); the
// call that gave each stands beside it.
#include "analysis/chance_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/fairness.h"
#include "history/builtin_history.h"

namespace kelvara::chance {
namespace {

DrawRecord Group(int g) {
    DrawRecord record;
    for (int j = 0; j < kDrawSize; ++j)
        record.numbers[j] = static_cast<std::uint8_t>(5 * g + j + 1);
    return record;
}

// Draw i holds the five numbers of group i mod 7 (1..5, 6..10, ..., 31..35).
std::vector<DrawRecord> CycleArchive(int draws) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < draws; ++i) archive.push_back(Group(i % 7));
    return archive;
}

NumberCounts CountsOf(const std::vector<DrawRecord>& archive) {
    NumberCounts counts{};
    for (const DrawRecord& d : archive) {
        for (auto n : d.numbers) ++counts[n];
    }
    return counts;
}

// Number 1 and four numbers taken in turn from 2..35.
std::vector<DrawRecord> NumberOneEveryDraw(int draws) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < draws; ++i) {
        DrawRecord record;
        record.numbers[0] = 1;
        for (int j = 0; j < 4; ++j)
            record.numbers[j + 1] = static_cast<std::uint8_t>(2 + (4 * i + j) % 34);
        archive.push_back(record);
    }
    return archive;
}

TEST(NumberCountChance, EqualCountsAreEntirelyFair) {
    const NumberCountChance figures = JudgeNumberCounts(CountsOf(CycleArchive(280)), 280);
    EXPECT_DOUBLE_EQ(figures.expected, 40.0);
    for (int n = 1; n <= 35; ++n) {
        ASSERT_TRUE(figures.z[n]);
        EXPECT_EQ(*figures.z[n], 0.0) << n;
        EXPECT_EQ(figures.p[n], 1.0) << n;
    }
    ASSERT_TRUE(figures.chiSquare);
    EXPECT_EQ(figures.chiSquare->chiSquare, 0.0);
    EXPECT_EQ(figures.chiSquare->pValue, 1.0);
    EXPECT_EQ(figures.beyondTwoSdObserved, 0);
    EXPECT_EQ(figures.holmMinP, 1.0);
    EXPECT_TRUE(figures.holmFlagged.empty());
    EXPECT_EQ(figures.verdict, kFairVerdict);
}

TEST(NumberCountChance, NumberOneInEveryDrawStandsOut) {
    const NumberCountChance figures = JudgeNumberCounts(CountsOf(NumberOneEveryDraw(200)), 200);
    // scipy.stats.binomtest(200, 200, 1/7).pvalue
    EXPECT_NEAR(figures.p[1] / 9.558549579476968e-170, 1.0, 1e-6);
    EXPECT_LT(figures.chiSquare->pValue, 0.001);
    EXPECT_EQ(figures.holmFlagged, std::vector<int>{1});
    EXPECT_LT(figures.holmMinP, 0.001);
    // 35 * (binom.cdf(floor(m - 2 sd), 200, 1/7) + binom.sf(ceil(m + 2 sd) - 1, 200, 1/7))
    EXPECT_NEAR(figures.beyondTwoSdExpected, 1.4907419469214016, 1e-9);
    EXPECT_GE(figures.beyondTwoSdObserved, 1);
    EXPECT_EQ(figures.verdict, kUnfairVerdict);
    EXPECT_EQ(figures.verdictText.rfind(std::string(kUnfairVerdict) +
                                            " (number 1 drawn 200 times in 200 draws, 28.57 "
                                            "expected; with the chi-square, p ",
                                        0),
              0u)
        << figures.verdictText;
}

TEST(NumberCountChance, OneNumberIsOneNumber) {
    // 1 in every draw of 10, the others in turn: only number 1 is beyond 2 sd.
    const NumberCountChance figures = JudgeNumberCounts(CountsOf(NumberOneEveryDraw(10)), 10);
    EXPECT_EQ(figures.beyondTwoSdObserved, 1);
    EXPECT_EQ(figures.beyondTwoSdText.rfind("1 number beyond 2 sd, ", 0), 0u)
        << figures.beyondTwoSdText;
}

TEST(CompanionChance, EvenCompanionsAndTheTestedNumberLeftOut) {
    NumberCounts companions{};
    for (int n = 1; n <= 34; ++n) companions[n] = 4;  // 35 drawn 34 times, each companion 4
    const CompanionChance figures = JudgeCompanions(companions, 35, 34);
    EXPECT_DOUBLE_EQ(figures.expected, 4.0);
    EXPECT_FALSE(figures.p[35]);
    EXPECT_FALSE(figures.z[35]);
    ASSERT_TRUE(figures.p[1]);
    EXPECT_EQ(*figures.p[1], 1.0);
    // 34 draws with the number: too few for the chi-square over its companions.
    EXPECT_FALSE(figures.chiSquare);
    EXPECT_EQ(figures.noChiSquareReason,
              "no chi-square: number 35 was drawn 34 times, and the chi-square over its "
              "companions needs 43 (5 expected for each)");
    EXPECT_EQ(figures.verdict, kFairVerdict);
    NumberCounts six{};
    for (int n = 1; n <= 34; ++n) six[n] = 6;  // drawn 51 times, each companion 6
    const CompanionChance even = JudgeCompanions(six, 35, 51);
    ASSERT_TRUE(even.chiSquare);
    EXPECT_EQ(even.chiSquare->df, 33);
    EXPECT_EQ(even.chiSquare->chiSquare, 0.0);

    companions[7] = 34;  // one companion in every draw: scipy.stats.binomtest(34, 34, 4/34)
    EXPECT_NEAR(*JudgeCompanions(companions, 35, 34).p[7] / 2.510478611744848e-32, 1.0, 1e-6);
    EXPECT_FALSE(JudgeCompanions(NumberCounts{}, 35, 0).chiSquare);
}

TEST(SkipChance, PoolsTheTopCellsUntilEachExpectsFive) {
    SkipHistogram cells{};
    cells[6] = 20;
    const SkipChance figures = JudgeSkips(cells);
    EXPECT_NEAR(figures.expected[0], 20.0 / 7, 1e-12);
    EXPECT_NEAR(figures.expected[99], 20 * std::pow(6.0 / 7, 99), 1e-15);
    ASSERT_TRUE(figures.meanSkip);
    EXPECT_DOUBLE_EQ(*figures.meanSkip, 6.0);
    EXPECT_EQ(figures.expectedMeanSkip, 6.0);
    // Groups 8..99, 3..7 and 0..2 (expected 5.83, 6.77, 7.41), observed 0, 20, 0:
    // scipy.stats.chisquare([0, 20, 0], those expectations)
    ASSERT_TRUE(figures.chiSquare);
    EXPECT_EQ(figures.chiSquare->df, 2);
    EXPECT_NEAR(figures.chiSquare->chiSquare, 39.105068139781906, 1e-9);
    EXPECT_NEAR(figures.chiSquare->pValue / 3.2243512494659452e-09, 1.0, 1e-6);

    EXPECT_FALSE(JudgeSkips(SkipHistogram{}).meanSkip);
    SkipHistogram few{};
    few[1] = 3;  // three skips expect 3 in all: no two groups
    EXPECT_FALSE(JudgeSkips(few).chiSquare);
}

TEST(GapChance, ShortGapsAreCertain) {
    // The newest draw holds group 199 mod 7 = 3; group 3 - g is g draws back.
    const GapChance figures = JudgeGaps(CycleArchive(200), 1);
    EXPECT_EQ(figures.gaps[16], 0);
    EXPECT_EQ(figures.gaps[11], 1);
    EXPECT_EQ(figures.gaps[21], 6);
    EXPECT_EQ(figures.longestGap, 6);
    EXPECT_NEAR(figures.tail[21], std::pow(6.0 / 7, 6), 1e-15);
    // Six draws hold at most 30 numbers: some number is always missing.
    EXPECT_EQ(figures.pLongest, 1.0);
    EXPECT_EQ(SomeNumberMissingP(0), 1.0);
}

TEST(GapChance, TheLongestGapAgainstTheExactChance) {
    // The cycle, but 31..35 becomes 31..34 and 1 in the last 30 draws: 35 was last drawn in
    // draw 265, 34 draws back; every other number within 7.
    std::vector<DrawRecord> archive = CycleArchive(300);
    for (int d = 270; d < 300; ++d) {
        if (d % 7 == 6) archive[d].numbers[4] = 1;
    }
    const GapChance figures = JudgeGaps(archive, 99);
    EXPECT_EQ(figures.gaps[35], 34);
    EXPECT_EQ(figures.longestGap, 34);
    // P(some number missing from 34 fair draws), by inclusion and exclusion in Python 3.11's
    // fractions: sum((-1)**(j+1) * comb(35, j) * Fraction(comb(35 - j, 5), comb(35, 5))**34
    // for j in 1..30) = 0.1717569233830666.
    EXPECT_NEAR(figures.pLongest / 0.1717569233830666, 1.0, 1e-12);
    EXPECT_EQ(GapClosingText(figures),
              "the longest current gap, 34 draws (number 35), is reached or passed by some "
              "number in a fair history with chance 0.17 (exact)");
}

TEST(GapChance, SomeNumberMissingIsExact) {
    // The same inclusion and exclusion, for the built-in history's longest gap (50) and more.
    const std::vector<std::pair<int, double>> cases = {
        {34, 0.17175692338306695}, {50, 0.015636272683071783}, {60, 0.0033630377582245514}};
    for (auto [draws, exact] : cases) {
        EXPECT_NEAR(SomeNumberMissingP(draws) / exact, 1.0, 1e-12) << draws;
    }
}

TEST(TrendChance, EndValueAndBand) {
    TrendSeriesResult trend;
    trend.plotted = 600;
    trend.values.assign(600, 0);
    trend.values.back() = 7 * 100 - 600;  // 100 hits in 600 draws
    const TrendChance figures = JudgeTrend(trend);
    EXPECT_NEAR(figures.p, 0.10210241052844535, 1e-12);  // scipy.stats.binomtest(100, 600, 1/7)
    EXPECT_DOUBLE_EQ(figures.band, 120.0);               // 2 sqrt(6 x 600)
}

struct WalkCase {
    const char* name;
    int n;
    // Python 3.11's fractions, the walk's distribution step by step, kept inside the band:
    double pointwiseLeaves;  // z = 2
    double z;                // the smallest z on a grid of 0.01 left with chance <= 5%
    double simultaneousLeaves;
};

class TrendBand : public testing::TestWithParam<WalkCase> {};

TEST_P(TrendBand, HoldsForTheWholeWalk) {
    const WalkCase& c = GetParam();
    TrendSeriesResult trend;
    trend.plotted = c.n;
    trend.values.assign(c.n, 0);
    trend.values.back() = 7 * (c.n / 7) - c.n;
    const TrendChance figures = JudgeTrend(trend);
    EXPECT_NEAR(figures.pointwiseLeaves / c.pointwiseLeaves, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(figures.simultaneousZ, c.z);
    EXPECT_NEAR(figures.simultaneousLeaves / c.simultaneousLeaves, 1.0, 1e-9);
    EXPECT_NE(figures.bandText.find("a fair walk of " + std::to_string(c.n) +
                                    " draws leaves it somewhere with chance"),
              std::string::npos)
        << figures.bandText;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, TrendBand,
    testing::Values(WalkCase{"Of100", 100, 0.36584217320603296, 3.11, 0.04943929957454134},
                    WalkCase{"Of436", 436, 0.4642817028999145, 3.25, 0.048924326521462905},
                    // 3.26 is left with chance 0.0503: a search that stops between grid
                    // points must not pass 3.27 by.
                    WalkCase{"Of600", 600, 0.4839305142842396, 3.27, 0.04967016054078142}),
    [](const auto& info) { return std::string(info.param.name); });

// One step: the walk is -1 or 6. The band +-z sqrt(6) keeps 6 from z = 6 / sqrt(6) = 2.4495 on,
// so 2.45 is the smallest z of the grid, and no fair walk leaves it; +-2 sqrt(6) is left by a
// first hit, with chance 1/7.
TEST(TrendChance, OneStepWalkKeepsTheBandFrom245) {
    TrendSeriesResult trend;
    trend.plotted = 1;
    trend.values = {-1};
    const TrendChance figures = JudgeTrend(trend);
    EXPECT_DOUBLE_EQ(figures.simultaneousZ, 2.45);
    EXPECT_EQ(figures.simultaneousLeaves, 0.0);
    EXPECT_NEAR(figures.pointwiseLeaves, 1.0 / 7, 1e-15);
    EXPECT_NE(figures.bandText.find("a fair walk of 1 draw leaves it"), std::string::npos)
        << figures.bandText;
}

TEST(CheckChance, SaysWhatItsPValuesAssume) {
    TicketCheck check;
    EXPECT_EQ(CheckCaveatText(check),
              "the p values assume the ticket was chosen before these draws");
    check.draws.push_back({0, {3, 16, 18, 28, 35}});
    check.draws.push_back({7, {3, 16, 18}});
    EXPECT_EQ(CheckCaveatText(check),
              "this ticket is draw 0 as stored: a ticket taken from the draws matches them by "
              "construction, and its p values say nothing about chance; the p values assume the "
              "ticket was chosen before these draws");
    // Every one of 250 draws: five are named, the rest counted.
    for (DrawIndex i = 1; i < 250; ++i) check.draws.push_back({i, {3, 16, 18, 28, 35}});
    EXPECT_EQ(CheckCaveatText(check).substr(0, 53),
              "this ticket is draws 0, 1, 2, 3, 4 and 245 more as st");
}

TEST(CheckChance, TiersAgainstTheHypergeometric) {
    TicketCheck check;
    check.drawsMatching[3] = 10;
    const CheckChance figures = JudgeCheck(check, 436);
    // 436 x hypergeom(35, 5, 5).pmf(3), its binomial sd, binomtest(10, 436, that pmf)
    EXPECT_NEAR(figures.expected[3], 5.842307597525813, 1e-9);
    EXPECT_NEAR(figures.sd[3], 2.40083775251318, 1e-9);
    EXPECT_NEAR(figures.p[3], 0.0914562509893447, 1e-9);
}

TEST(Fairness, EvenCountsThatNeverRepeatAreCaughtByTheOverlap) {
    const FairnessReport report = JudgeFairnessReport(CycleArchive(280));
    const std::vector<SpanFairness>& spans = report.spans;
    ASSERT_EQ(spans.size(), 6u);
    const std::vector<int> lengths = {kWholeHistory, 200, 100, 50, 25, 10};
    const std::vector<int> draws = {280, 200, 100, 50, 25, 10};
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].length, lengths[i]);
        EXPECT_EQ(spans[i].draws, draws[i]);
        EXPECT_EQ(spans[i].overlapMean, 0.0);
        EXPECT_TRUE(spans[i].holmFlagged.empty());
    }
    EXPECT_EQ(spans[0].chiSquare->chiSquare, 0.0);
    // 279 pairs that share nothing: 0.43897705709849916**279, far below 5%.
    EXPECT_LT(spans[0].overlapP, 1e-50);
    EXPECT_EQ(spans[0].notable, FairnessTest::Overlap);
    EXPECT_EQ(spans[0].verdict.rfind("a draw shares 0 numbers with the draw before, on average "
                                     "over 279 pairs (0.7143 expected); adjusted for everything "
                                     "this report tests, p ",
                                     0),
              0u)
        << spans[0].verdict;
    EXPECT_FALSE(report.fair);
    EXPECT_EQ(report.notableSpan, 0u);
    EXPECT_EQ(report.verdict.rfind(std::string(kUnfairVerdict) + ": a draw shares 0", 0), 0u);
    // Ten draws that share nothing: 0.439**9 = 0.00061 is as unlikely as anything there.
    EXPECT_LT(spans[5].overlapP, 0.05);
}

TEST(Fairness, TheBuiltInHistoryIsJudgedOnceAndSaysHow) {
    // 7 is absent from the last 50 draws: it stands out in that span's words, with its p
    // adjusted for all 18 tests, and the report as a whole is consistent with a fair draw.
    const FairnessReport report = JudgeFairnessReport(BuiltInHistory().DrawArchive());
    ASSERT_EQ(report.spans.size(), 6u);
    EXPECT_TRUE(report.fair);
    EXPECT_GT(report.p, 0.05);
    EXPECT_GT(report.standardError, 0);
    EXPECT_EQ(report.spans[3].verdict.rfind("number 7 not drawn in 50 draws; adjusted for "
                                            "everything this report tests, p ",
                                            0),
              0u)
        << report.spans[3].verdict;
    EXPECT_GT(report.spans[3].adjustedP, 0.05);
    EXPECT_EQ(report.verdict.rfind(
                  std::string(kFairVerdict) + ": adjusted for all 18 tests of this report, p ", 0),
              0u)
        << report.verdict;
    EXPECT_NE(report.verdict.find("(simulated, SE "), std::string::npos);
    EXPECT_NE(report.method.find("a history of 436 draws"), std::string::npos) << report.method;
}

TEST(Fairness, OneDrawOverAndOverIsFlaggedInEverySpan) {
    const std::vector<DrawRecord> archive(200, Group(0));
    std::vector<int> every(35);
    for (int n = 1; n <= 35; ++n) every[n - 1] = n;
    const std::vector<int> drawn = {1, 2, 3, 4, 5};
    // 1..5 in every draw stand out anywhere. A number never drawn in 50 draws has p below
    // (6/7)^50 = 0.00045 x 2, which survives Holm's 30; in 25 draws (6/7)^25 = 0.021 does not.
    const std::vector<std::vector<int>> flagged = {every, every, every, every, drawn, drawn};
    const FairnessReport report = JudgeFairnessReport(archive);
    const std::vector<SpanFairness>& spans = report.spans;
    ASSERT_EQ(spans.size(), flagged.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].holmFlagged, flagged[i]) << spans[i].length;
        EXPECT_EQ(spans[i].overlapMean, 5.0);
        EXPECT_GT(spans[i].overlapZ, 10);
        // No span's words call the draw unfair on their own.
        EXPECT_EQ(spans[i].verdict.find("consistent"), std::string::npos) << spans[i].verdict;
        EXPECT_EQ(spans[i].verdict.find("unfair"), std::string::npos) << spans[i].verdict;
    }
    EXPECT_FALSE(report.fair);
    EXPECT_LT(report.p, 1e-4);
}

}  // namespace
}  // namespace kelvara::chance
