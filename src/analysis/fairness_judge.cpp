#include "analysis/fairness_judge.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/chance_spread.h"

namespace kelvara::chance {

namespace {

// The outcomes from the least likely up. A distribution that rises to its mode and falls
// after it (the sum of many overlaps: 140,000 outcomes over the whole history) is put in
// order by merging its two sides, which the values themselves are checked to be; any other
// is sorted. Equal values may come in either order: the sums below take the same values in
// the same sequence.
std::vector<std::size_t> LeastLikelyFirst(std::span<const double> probabilities) {
    const std::size_t size = probabilities.size();
    std::vector<std::size_t> order(size);
    const std::size_t mode = static_cast<std::size_t>(
        std::max_element(probabilities.begin(), probabilities.end()) - probabilities.begin());
    const bool rises = std::is_sorted(probabilities.begin(), probabilities.begin() + mode);
    const bool falls = std::is_sorted(probabilities.begin() + mode, probabilities.end(),
                                      [](double a, double b) { return a > b; });
    if (size == 0 || !rises || !falls) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return probabilities[a] < probabilities[b];
        });
        return order;
    }
    // The rising side from its start, the falling side from its end.
    std::size_t low = 0;
    std::size_t high = size;  // one past the next of the falling side
    for (std::size_t& next : order) {
        if (low < mode && (high == mode || probabilities[low] <= probabilities[high - 1])) {
            next = low++;
        } else {
            next = --high;
        }
    }
    return order;
}

}  // namespace

std::vector<double> TwoSidedPTable(std::span<const double> probabilities) {
    const std::size_t size = probabilities.size();
    const std::vector<std::size_t> order = LeastLikelyFirst(probabilities);
    std::vector<double> p(size);
    // Outcomes tied within the tolerance share the mass of all of them.
    double below = 0;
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

FairnessSpanJudge::FairnessSpanJudge(int draws)
    : m_draws(draws), m_numbers(draws, kHitProbability) {
    // Only the totals with any mass: over the whole history a few thousand of the 140,000
    // possible. The others are less likely than all of them, and their p is 0.
    const std::vector<double> sums = MatchSumReached(draws - 1);
    const auto some = [](double q) { return q > 0; };
    const auto first = std::find_if(sums.begin(), sums.end(), some);
    const auto last = std::find_if(sums.rbegin(), sums.rend(), some).base();
    m_overlapFirst = first - sums.begin();
    if (first < last) m_overlapP = TwoSidedPTable(std::span<const double>(first, last));
}

SpanTests FairnessSpanJudge::Judge(std::span<const int, 36> counts, long overlap) const {
    SpanTests t;
    const double expected = m_draws * kHitProbability;
    double x = 0;
    long squares = 0;
    double smallest = 2;
    for (int n = 1; n <= kPoolSize; ++n) {
        const int c = counts[n];
        x += (c - expected) * (c - expected);
        squares += static_cast<long>(c) * c;
        const double p = m_numbers.TwoSidedP(c);
        if (p < smallest) {
            smallest = p;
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
    const long at = overlap - m_overlapFirst;
    t.overlapP = overlap < 0 || overlap > kDrawSize * pairs || at < 0 ||
                         at >= static_cast<long>(m_overlapP.size())
                     ? 0.0
                     : m_overlapP[at];
    return t;
}

}  // namespace kelvara::chance
