// What chance alone would show beside each analysis: the figures of the frequency counts,
// the companions, the skips, the current gaps, the regression slopes, the trend's end and a
// ticket's matches, each against the fair draw. Pure; knows nothing of output formats.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/chance.h"
#include "analysis/frequency_counts.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/ticket_check.h"
#include "analysis/trend_series.h"
#include "history/draw_record.h"

namespace kelvara::chance {

inline constexpr double kSignificance = 0.05;
inline constexpr std::string_view kFairVerdict = "consistent with a fair draw at the 5% level";
inline constexpr std::string_view kUnfairVerdict =
    "not consistent with a fair draw at the 5% level";

// Per number 1..35 (entry 0 unused): the count over `draws` draws against Binomial(draws, 1/7).
struct NumberCountChance {
    double expected = 0;
    double sd = 0;
    std::array<std::optional<double>, 36> z{};
    std::array<double, 36> p{};
    std::optional<ChiSquareResult> chiSquare;  // df 34
    int beyondTwoSdObserved = 0;               // numbers with |z| >= 2
    double beyondTwoSdExpected = 0;            // 35 x P(|z| >= 2), exact
    double holmMinP = 1;                       // the smallest p adjusted for 35 comparisons
    std::vector<int> holmFlagged;              // numbers whose Holm-adjusted p is below 5%
    std::string_view verdict = kFairVerdict;
};
NumberCountChance JudgeNumberCounts(const NumberCounts& counts, int draws);

// The companions of a number drawn `drawn` times: each other number is one of its four
// companions in a draw with p = 4/34. The tested number's own entry stays empty.
struct CompanionChance {
    double expected = 0;
    double sd = 0;
    std::array<std::optional<double>, 36> z{};
    std::array<std::optional<double>, 36> p{};
    std::optional<ChiSquareResult> chiSquare;  // df 33; none when the number was not drawn
};
CompanionChance JudgeCompanions(const NumberCounts& companions, int testedNumber, int drawn);

// A fair number skips s draws with probability (6/7)^s (1/7); the last cell holds the tail.
struct SkipChance {
    std::array<double, kSkipCells> expected{};
    std::optional<double> meanSkip;  // cell 99 counted as 99; none without skips
    double expectedMeanSkip = 6;
    // Over groups of cells pooled from the top until each expects at least 5; none when fewer
    // than two groups can be made.
    std::optional<ChiSquareResult> chiSquare;
};
SkipChance JudgeSkips(const SkipHistogram& cells);

// The draws since each number was last drawn (0: in the newest draw; the whole archive when
// never); the chance (6/7)^g of a gap that long for ONE number chosen before looking (not for
// the longest of 35, which some number always reaches); and, exactly, the chance that the
// longest of the 35 current gaps is at least the one observed.
struct GapChance {
    std::array<int, 36> gaps{};
    std::array<double, 36> tail{};  // the one-number tail, printed as "p_gap_one"
    int longestGap = 0;
    double pLongest = 1;                // exact (SomeNumberMissingP)
    std::uint64_t seed = kDefaultSeed;  // kept for the option's sake; nothing is simulated
    int simulations = 0;
};
GapChance JudgeGaps(const std::vector<DrawRecord>& archive, std::uint64_t seed);

// The name and meaning of the one-number column, and the closing line:
// "the longest current gap, 50 draws (number 7), is reached or passed by some number in a fair
// history with chance 0.0156 (exact)".
inline constexpr std::string_view kGapTailColumn = "p_gap_one";
inline constexpr std::string_view kGapTailMeaning =
    "p_gap_one: the chance of a gap this long for one number chosen before looking; the "
    "longest of 35 gaps is judged by the closing line";
std::string GapClosingText(const GapChance& figures);

// The two-sided p of a span's slope (span 1..5): the rank-sum test of its hit positions.
double SlopeP(const HitSeries& hits, int span);

// The end value 7k - n of n plotted draws: the exact binomial p of k, and the +-2 sd band
// 2 sqrt(6n) of a fair walk.
struct TrendChance {
    double p = 1;
    double band = 0;
};
TrendChance JudgeTrend(const TrendSeriesResult& trend);

// Draws matching 0..5 numbers of a ticket over `draws` draws, each tier against
// Binomial(draws, hypergeometric probability). The report lists tiers 2..5.
struct CheckChance {
    std::array<double, kNumbersPerDraw + 1> expected{};
    std::array<double, kNumbersPerDraw + 1> sd{};
    std::array<double, kNumbersPerDraw + 1> p{};
};
CheckChance JudgeCheck(const TicketCheck& check, int draws);

}  // namespace kelvara::chance
