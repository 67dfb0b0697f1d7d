/*
 * Runs the same tests on the whole archive and on its most recent stretches. Each span is counted
 * in one pass that also sums the numbers shared by neighbouring draws, and its verdict combines
 * the spread of the counts, the flagged numbers and the overlap.
 */
#include "analysis/fairness.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/chance_figures.h"
#include "analysis/number_mask.h"

namespace kelvara::chance {

std::vector<SpanFairness> JudgeFairness(const std::vector<DrawRecord>& archive) {
    const int count = static_cast<int>(archive.size());
    std::vector<SpanFairness> result;
    for (int length : kFairnessSpans) {
        SpanFairness span;
        span.length = length;
        span.draws = length == kWholeHistory ? count : std::min(length, count);
        const int first = count - span.draws;
        NumberCounts counts{};
        long overlap = 0;
        for (int d = first; d < count; ++d) {
            for (auto n : archive[d].numbers) ++counts[n];
            // The span's first draw is not paired with the one before it, so 10 draws give 9
            // pairs.
            if (d > first) {
                overlap += std::popcount(NumberMask(archive[d]) & NumberMask(archive[d - 1]));
            }
        }
        const NumberCountChance numbers = JudgeNumberCounts(counts, span.draws);
        span.chiSquare = numbers.chiSquare;
        span.holmFlagged = numbers.holmFlagged;
        span.pairs = span.draws - 1;
        if (span.pairs > 0) {
            span.overlapMean = static_cast<double>(overlap) / span.pairs;
            span.overlapZ =
                (span.overlapMean - kExpectedMatches) / std::sqrt(MatchVariance() / span.pairs);
            // Given the later draw, a fair earlier one overlaps it as a ticket matches a draw,
            // whatever the later draw holds: the pairs' overlaps are independent matches.
            span.overlapP = MatchMeanP(overlap, span.pairs);
        }
        // Failing one test is enough for the unfair verdict. A missing chi-square does not count
        // against the span, and without pairs overlapP keeps its default of 1 and passes.
        const bool fair = (!span.chiSquare || span.chiSquare->pValue >= kSignificance) &&
                          span.holmFlagged.empty() && span.overlapP >= kSignificance;
        span.verdict = fair ? kFairVerdict : kUnfairVerdict;
        result.push_back(std::move(span));
    }
    return result;
}

}  // namespace kelvara::chance
