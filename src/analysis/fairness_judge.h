// The three tests of one span of the fairness report, set up once for a span length so that
// many spans of that length (a report's, or the fair histories that calibrate it) are judged
// by look-ups: the corrected chi-square of the 35 counts, the smallest number p after Holm's
// adjustment for 35, and the overlap of consecutive draws. Pure; knows nothing of reports.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/chance.h"

namespace kelvara::chance {

struct SpanTests {
    double chiSquare = 0;
    double chiSquareP = 1;        // the fair draw's own tail (chance_spread.h)
    bool chiSquareBelow = false;  // the chance is below chiSquareP
    double numbersP = 1;    // the smallest binomial p, times 35 (Holm's first step), at most 1
    int notableNumber = 0;  // the number with that p (the lowest of a tie)
    double overlapP = 1;
};

class FairnessSpanJudge {
  public:
    // `draws` at least 2.
    explicit FairnessSpanJudge(int draws);
    int Draws() const { return m_draws; }
    // counts[1..35] over the span's draws; overlap: the numbers shared by its draws - 1
    // consecutive pairs.
    SpanTests Judge(std::span<const int, 36> counts, long overlap) const;

  private:
    int m_draws;
    std::vector<double> m_numberP;   // two-sided binomial p by count
    std::vector<double> m_overlapP;  // two-sided p by overlap total
};

// The two-sided p of every outcome of a discrete distribution, as TwoSidedFromProbabilities.
std::vector<double> TwoSidedPTable(std::span<const double> probabilities);

}  // namespace kelvara::chance

namespace kelvara::chance {

// The fairness report's one verdict weighs its 18 tests: the whole history's are the ones
// with the most draws, and so the most power against a lasting bias; among them the number
// flags, which point at a number, weigh most. Each p is divided by its test's share of the
// weights, and the smallest such figure is the report's statistic, calibrated against fair
// histories of the same length.
enum class FairnessTest { ChiSquare, Numbers, Overlap };
inline constexpr std::array<double, 3> kWholeHistoryWeights = {5, 20, 5};
inline constexpr double kRecentSpanWeight = 1;
inline constexpr std::array<int, 5> kRecentSpans = {200, 100, 50, 25, 10};
inline constexpr double kTotalWeight = 5 + 20 + 5 + 15 * kRecentSpanWeight;

constexpr double TestShare(bool wholeHistory, FairnessTest test) {
    return (wholeHistory ? kWholeHistoryWeights[static_cast<int>(test)] : kRecentSpanWeight) /
           kTotalWeight;
}

// The smallest p / share over a span's three tests.
inline double WeightedSmallest(const SpanTests& t, bool wholeHistory) {
    const double a = t.chiSquareP / TestShare(wholeHistory, FairnessTest::ChiSquare);
    const double b = t.numbersP / TestShare(wholeHistory, FairnessTest::Numbers);
    const double c = t.overlapP / TestShare(wholeHistory, FairnessTest::Overlap);
    return std::min(a, std::min(b, c));
}

// The calibration table's points: x_j = 10^((j - kCalibrationZero) / kCalibrationPerDecade).
inline constexpr int kCalibrationPerDecade = 25;
inline constexpr int kCalibrationZero = 100;    // x = 1
inline constexpr int kCalibrationPoints = 141;  // up to 10^1.6, above 1 / the smallest share

}  // namespace kelvara::chance
