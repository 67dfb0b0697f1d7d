/*
 * Turns the number counts and the overlap total of one span into three p-values. The constructor
 * does the slow work once per span length, tabulating a two-sided p for each count and each
 * overlap total a span of that length can have. Judge then only sums over the numbers and reads
 * those tables, with the chi-square's p coming from SquaredCountP.
 */
#include "analysis/fairness_judge.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/chance_spread.h"

namespace kelvara::chance {

std::vector<double> TwoSidedPTable(std::span<const double> probabilities) {
    const std::size_t size = probabilities.size();
    std::vector<std::size_t> order(size);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return probabilities[a] < probabilities[b]; });
    std::vector<double> p(size);
    // Outcomes tied within the tolerance share the mass of all of them.
    double below = 0;
    // Walks the outcomes from least to most likely, one group of ties at a time. Probabilities
    // 0.25, 0.5, 0.25 give p 0.5 to both outer outcomes and 1 to the middle one.
    std::size_t i = 0;
    while (i < size) {
        const double limit = probabilities[order[i]] * (1 + kTieTolerance);
        std::size_t j = i;
        double tied = 0;
        while (j < size && probabilities[order[j]] <= limit) tied += probabilities[order[j++]];
        for (std::size_t t = i; t < j; ++t) p[order[t]] = std::min(1.0, below + tied);
        below += tied;
        i = j;
    }
    return p;
}

FairnessSpanJudge::FairnessSpanJudge(int draws) : m_draws(draws) {
    const BinomialTable table(draws, kHitProbability);
    m_numberP.resize(draws + 1);
    for (int k = 0; k <= draws; ++k) m_numberP[k] = table.TwoSidedP(k);
    m_overlapP = TwoSidedPTable(MatchSumProbabilities(draws - 1));
}

SpanTests FairnessSpanJudge::Judge(std::span<const int, 36> counts, long overlap) const {
    SpanTests t;
    const double expected = m_draws * kHitProbability;
    double x = 0;
    long squares = 0;
    // A p is at most 1, so starting at 2 lets number 1 be taken even when its p is 1.
    double smallest = 2;
    for (int n = 1; n <= kPoolSize; ++n) {
        const int c = counts[n];
        x += (c - expected) * (c - expected);
        // The counts add up to the same total for every span of this length, so the sum of squares
        // alone fixes the chi-square, and as a whole number it carries no rounding.
        squares += static_cast<long>(c) * c;
        if (m_numberP[c] < smallest) {
            smallest = m_numberP[c];
            t.notableNumber = n;
        }
    }
    // Drawing without replacement makes the counts less spread than independent cells.
    t.chiSquare = x / expected * (kPoolSize - 1) / (kPoolSize - kDrawSize);
    const SpreadP p = SquaredCountP(squares, m_draws);
    t.chiSquareP = p.p;
    t.chiSquareBelow = p.below;
    t.numbersP = std::min(1.0, kPoolSize * smallest);
    const long pairs = m_draws - 1;
    // Totals that the pairs cannot reach get p 0, which also keeps the index inside the table.
    t.overlapP = overlap < 0 || overlap > kDrawSize * pairs ? 0.0 : m_overlapP[overlap];
    return t;
}

}  // namespace kelvara::chance
