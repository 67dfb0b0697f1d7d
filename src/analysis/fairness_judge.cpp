#include "analysis/fairness_judge.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

SimulatedP SquaredTailP(const SquaredCountTail& tail, long squares) {
    const long index = squares - tail.first;
    double p = 1.0;
    if (index >= static_cast<long>(tail.tail.size())) {
        p = 0.0;
    } else if (index >= 0) {
        p = tail.tail[index];
    }
    SimulatedP result;
    result.p = std::max(p, 1.0 / tail.histories);
    result.standardError = std::sqrt(result.p * (1 - result.p) / tail.histories);
    return result;
}

FairnessSpanJudge::FairnessSpanJudge(int draws, const SquaredCountTail* tail)
    : m_draws(draws), m_tail(tail != nullptr && tail->draws == draws ? tail : nullptr) {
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
    double smallest = 2;
    for (int n = 1; n <= kPoolSize; ++n) {
        const int c = counts[n];
        x += (c - expected) * (c - expected);
        squares += static_cast<long>(c) * c;
        if (m_numberP[c] < smallest) {
            smallest = m_numberP[c];
            t.notableNumber = n;
        }
    }
    // Drawing without replacement makes the counts less spread than independent cells.
    t.chiSquare = x / expected * (kPoolSize - 1) / (kPoolSize - kDrawSize);
    if (m_tail != nullptr) {
        const SimulatedP simulated = SquaredTailP(*m_tail, squares);
        t.chiSquareP = simulated.p;
        t.chiSquareSe = simulated.standardError;
    } else {
        t.chiSquareP = ChiSquareUpperTail(t.chiSquare, kPoolSize - 1);
    }
    t.numbersP = std::min(1.0, kPoolSize * smallest);
    const long pairs = m_draws - 1;
    t.overlapP = overlap < 0 || overlap > kDrawSize * pairs ? 0.0 : m_overlapP[overlap];
    return t;
}

}  // namespace kelvara::chance
