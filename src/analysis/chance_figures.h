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
    std::optional<ChiSquareResult> chiSquare;  // df 34; none below two draws
    std::string noChiSquareReason;             // why there is none
    int beyondTwoSdObserved = 0;               // numbers with |z| >= 2
    double beyondTwoSdExpected = 0;            // 35 x P(|z| >= 2), exact
    double holmMinP = 1;                       // the smallest p adjusted for 35 comparisons
    std::vector<int> holmFlagged;              // numbers whose Holm-adjusted p is below 5%
    // The chi-square and the number flags are two tests of one question: their smaller p,
    // doubled (Bonferroni), keeps the verdict at 5%.
    double combinedP = 1;
    bool combinedBelow = false;               // combinedP is a bound (so is the chi-square's p)
    std::string_view verdict = kFairVerdict;  // at combinedP
    // "consistent with a fair draw at the 5% level (chi-square and number flags together,
    // p 0.38)"; unfair: "... (number 7 not drawn in 50 draws; ..., p 0.012)".
    std::string verdictText;
    std::string beyondTwoSdText;  // "1 number beyond 2 sd, 1.49 expected"
};
NumberCountChance JudgeNumberCounts(const NumberCounts& counts, int draws);

// The companions of a number drawn `drawn` times: each other number is one of its four
// companions in a draw with p = 4/34. The tested number's own entry stays empty.
struct CompanionChance {
    double expected = 0;
    double sd = 0;
    std::array<std::optional<double>, 36> z{};
    std::array<std::optional<double>, 36> p{};
    // df 33; none unless each companion expects at least 5 (the tested number drawn 43 times
    // or more): with fewer the statistic takes a handful of values and its chi-square tail
    // is far from the truth (at one draw it is 33 whatever was drawn).
    std::optional<ChiSquareResult> chiSquare;
    std::string noChiSquareReason;  // why there is none
    double holmMinP = 1;            // the smallest companion p adjusted for 34 comparisons
    int notableCompanion = 0;       // the companion with the smallest p
    double combinedP = 1;           // with the chi-square: the smaller p doubled; else Holm's
    bool combinedBelow = false;     // the chance is below combinedP
    std::string_view verdict = kFairVerdict;
    std::string verdictText;  // "no companion of 7 stands out at the 5% level (p 0.41 after ...)"
};
inline constexpr int kCompanionChiSquareDraws = 43;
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
// With the span read: expectations of exactly what the histogram counts (below). `span` is
// 1..6 as for ComputeSkipHistogram.
SkipChance JudgeSkips(const SkipHistogram& cells, int drawCount, int span);
// Scaled by the skips counted, as if every skip were a whole fair gap; kept for callers that
// do not know the span.
SkipChance JudgeSkips(const SkipHistogram& cells);

// The expected cells and mean skip of ComputeSkipHistogram for a fair number: each draw holds
// it with 1/7, independently. The skip after the last appearance is counted (never 0, cut off
// by the newest draw), and so is a lead-in: cell g expects
//   (draws after max(first, g + 1))/49 (6/7)^g       appearances with a skip g behind them
//   + [first <= g < D] (6/7)^g / 7                   the lead-in of a first appearance at g
//   + [1 <= g < D] (6/7)^g / 7 + [g = D] (6/7)^D     the skip after the last appearance.
// The mean skip printed is the total over the count: with w the run of misses before the span
// and H' the hits among its first L - 1 draws, the count is H' + 1 and the total
// w + L + (1 - hit in the newest) - H' - ... so that its expectation is
//   (E[w] + L + 1 - 1/7) (1 - (6/7)^L) / (L / 7) - 1,
// exact but for the cap at 99 (a skip of 99 or more counts as 99), which moves it by less than
// 1e-5 for any history of 10 draws or more.
struct SkipExpectation {
    std::array<double, kSkipCells> cells{};
    double skips = 0;     // the expected count
    double meanSkip = 0;  // the expected printed mean
};
SkipExpectation ExpectedSkips(int drawCount, int span);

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
// The band: +-z sqrt(6 i) at step i. Pointwise (z = 2) a fair walk leaves it somewhere along
// the way far more often than 5%; the simultaneous band's z is the smallest that a fair walk
// of n steps leaves with chance at most 5% (exact, by the walk's distribution step by step).
struct TrendChance {
    double p = 1;
    double band = 0;                // 2 sd at the end, pointwise
    double pointwiseLeaves = 0;     // the chance that a fair walk leaves +-2 sd somewhere
    double simultaneousZ = 0;       // the band that holds for the whole walk
    double simultaneousBand = 0;    // its half-width at the end
    double simultaneousLeaves = 0;  // the chance that a fair walk leaves it (at most 5%)
    std::string bandText;           // the sentence the output prints about both
};
// The chance that a fair walk of n steps leaves +-z sqrt(6 i) at some step i.
double TrendLeavesBandP(int n, double z);
TrendChance JudgeTrend(const TrendSeriesResult& trend);

// Draws matching 0..5 numbers of a ticket over `draws` draws, each tier against
// Binomial(draws, hypergeometric probability). The report lists tiers 2..5.
struct CheckChance {
    std::array<double, kNumbersPerDraw + 1> expected{};
    std::array<double, kNumbersPerDraw + 1> sd{};
    std::array<double, kNumbersPerDraw + 1> p{};
};
CheckChance JudgeCheck(const TicketCheck& check, int draws);
// What every tier's p assumes: "the p values assume the ticket was chosen before these draws";
// for a ticket that is one of the stored draws it says so first: "this ticket is draw 0 as
// stored: a ticket taken from the draws matches them by construction, and its p values say
// nothing about chance; ..." .
std::string CheckCaveatText(const TicketCheck& check);

}  // namespace kelvara::chance
