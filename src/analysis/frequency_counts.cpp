/*
 * Tallies numbers over a stretch of RecentDraws slots and finds the extremes of such a tally.
 */
#include "analysis/frequency_counts.h"

namespace kelvara {

NumberCounts CountNumbers(const RecentDraws& recent, int firstSlot, int lastSlot) {
    NumberCounts counts{};
    for (int s = firstSlot; s <= lastSlot; ++s) {
        for (auto n : recent[s].numbers) ++counts[n];
    }
    return counts;
}

CountRangeResult CountRange(const NumberCounts& counts, int leftOut) {
    // All-zero counters give {0, 1}; the lowest starts high so that a smaller counter replaces it.
    CountRangeResult range{32000, 1};
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (n == leftOut) continue;
        if (counts[n] > range.highest) range.highest = counts[n];
        if (counts[n] < range.lowest) range.lowest = counts[n];
    }
    return range;
}

}  // namespace kelvara
