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

// P(sum of squared counts >= v) for fair histories of one length, simulated: entry v - first.
struct SquaredCountTail {
    int draws = 0;
    int first = 0;
    std::span<const double> tail;
    int histories = 0;  // how many were simulated (the SE of an entry p is sqrt(p(1-p)/that))
};

// The simulated p of a sum of squared counts, at least one in the histories simulated (a tail
// never reached is below that), with its standard error.
struct SimulatedP {
    double p = 1;
    double standardError = 0;
};
SimulatedP SquaredTailP(const SquaredCountTail& tail, long squares);

struct SpanTests {
    double chiSquare = 0;
    double chiSquareP = 1;
    double chiSquareSe = 0;  // 0: the chi-square tail; else the SE of a simulated p
    double numbersP = 1;     // the smallest binomial p, times 35 (Holm's first step), at most 1
    int notableNumber = 0;   // the number with that p (the lowest of a tie)
    double overlapP = 1;
};

class FairnessSpanJudge {
  public:
    // `draws` at least 2; `tail` for this length when the chi-square tail would mislead here.
    explicit FairnessSpanJudge(int draws, const SquaredCountTail* tail = nullptr);
    int Draws() const { return m_draws; }
    // counts[1..35] over the span's draws; overlap: the numbers shared by its draws - 1
    // consecutive pairs.
    SpanTests Judge(std::span<const int, 36> counts, long overlap) const;

  private:
    int m_draws;
    std::vector<double> m_numberP;   // two-sided binomial p by count
    std::vector<double> m_overlapP;  // two-sided p by overlap total
    const SquaredCountTail* m_tail;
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
