// The fairness of a whole history: for every draw and for the last 200, 100, 50, 25 and 10,
// the spread of the counts, the numbers that stand out after Holm's adjustment, and the
// overlap of consecutive draws, each against the fair draw. Pure; knows nothing of output.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/chance.h"
#include "history/draw_record.h"

namespace kelvara::chance {

inline constexpr int kWholeHistory = 0;  // the span length that stands for every draw
inline constexpr std::array<int, 6> kFairnessSpans = {kWholeHistory, 200, 100, 50, 25, 10};

struct SpanFairness {
    int length = kWholeHistory;
    int draws = 0;
    std::optional<ChiSquareResult> chiSquare;  // corrected, df 34
    std::vector<int> holmFlagged;              // numbers whose Holm-adjusted p is below 5%
    // The mean number of a draw's numbers that were in the draw before, over the span's
    // consecutive pairs, against 5/7.
    int pairs = 0;
    double overlapMean = 0;
    double overlapZ = 0;
    double overlapP = 1;
    std::string_view verdict;
};

// The archive holds at least 200 draws.
std::vector<SpanFairness> JudgeFairness(const std::vector<DrawRecord>& archive);

}  // namespace kelvara::chance
