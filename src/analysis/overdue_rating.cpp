/*
 * Lowers a number's score for its appearances, window by window, then shifts the scores up when
 * one is negative.
 */
#include "analysis/overdue_rating.h"

#include "analysis/frequency_counts.h"

namespace kelvara {

OverdueResult ComputeOverdueScores(const RecentDraws& recent) {
    OverdueScores score{};
    for (int k = 1; k <= kSpanCount; ++k) {
        // The windows do not overlap: the first covers slots 1..100, the fifth 191..200.
        const NumberCounts c = CountNumbers(recent, SpanFirstSlot[k], SpanFirstSlot[k + 1] - 1);
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
            score[n] -= k * (static_cast<double>(c[n]) / OverdueDivisor[k] - OverdueBaseline);
        }
    }
    // Two independent tests per number; the lowest starts at 0, the highest below any score.
    double lowest = 0;
    double highest = -200;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (score[n] < lowest) lowest = score[n];
        if (score[n] > highest) highest = score[n];
    }
    // Scores from -0.3 to 0.2 become 0 to 0.5; the highest must shift along to stay the top.
    if (lowest < 0) {
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) score[n] -= lowest;
        highest -= lowest;
    }
    return OverdueResult{score, highest};
}

}  // namespace kelvara
