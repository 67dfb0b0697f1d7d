// The fairness of a whole history: for every draw and for the last 200, 100, 50, 25 and 10,
// the spread of the counts, the numbers that stand out after Holm's adjustment, and the
// overlap of consecutive draws, each against the fair draw; and one verdict for the whole
// report, calibrated so that a fair history is called unfair in 5% of cases and no more.
// Pure; knows nothing of output.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chance.h"
#include "analysis/fairness_judge.h"
#include "history/draw_record.h"

namespace kelvara::chance {

inline constexpr int kWholeHistory = 0;  // the span length that stands for every draw
inline constexpr std::array<int, 6> kFairnessSpans = {kWholeHistory, 200, 100, 50, 25, 10};
inline constexpr int kFairnessTests = 18;

struct SpanFairness {
    int length = kWholeHistory;
    int draws = 0;
    std::optional<ChiSquareResult> chiSquare;  // corrected, df 34
    std::vector<int> holmFlagged;              // numbers whose Holm-adjusted p is below 5%
    double numbersP = 1;                       // the smallest number p after Holm's adjustment
    int notableNumber = 0;                     // the number with that p
    int notableCount = 0;                      // and its count
    // The mean number of a draw's numbers that were in the draw before, over the span's
    // consecutive pairs, against 5/7.
    int pairs = 0;
    double overlapMean = 0;
    double overlapZ = 0;
    double overlapP = 1;
    // The span's most notable test, and its p adjusted for every test of the report (the
    // calibrated chance that a fair history shows anything as notable).
    FairnessTest notable = FairnessTest::Numbers;
    double adjustedP = 1;
    // What stands out, in words, never a verdict of its own: "number 7 not drawn in 50 draws;
    // adjusted for everything this report tests, p 0.31".
    std::string verdict;
};

struct FairnessReport {
    std::vector<SpanFairness> spans;
    // The calibrated chance that a fair history of this length shows a weighted smallest p
    // as small, simulated when the program was built, and its standard error.
    double p = 1;
    double standardError = 0;
    bool fair = true;
    std::size_t notableSpan = 0;  // the span whose test gives the smallest weighted p
    std::string verdict;          // kFairVerdict or kUnfairVerdict, what stands out, the p
    std::string method;           // how the verdict is calibrated, for the output to print
};

// The archive holds at least 200 draws.
FairnessReport JudgeFairnessReport(const std::vector<DrawRecord>& archive);
// The spans alone.
std::vector<SpanFairness> JudgeFairness(const std::vector<DrawRecord>& archive);

// P(a fair history of `draws` draws has the report's statistic at most x), interpolated in the
// calibration table, with its standard error.
struct CalibratedP {
    double p = 1;
    double standardError = 0;
};
CalibratedP CalibratedFairnessP(double statistic, int draws);

}  // namespace kelvara::chance
