/*
 * Finds the whole-number limits of fair counts and gaps. The two count ranges differ only in the
 * tail chance they give EqualTails, and GapLimit is SimultaneousGapLimit for one number. Both
 * searches start from a Boost quantile and step until the tail chances themselves meet the limit,
 * so the quantile's rounding does not decide the result. Arguments are checked by asserts alone.
 */
#include "book/chance_bands.h"

#include <algorithm>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/geometric.hpp>
#include <cassert>
#include <cmath>

namespace kelvara::book {
namespace {

using boost::math::binomial_distribution;
using boost::math::cdf;
using boost::math::complement;

// The tails at `tail` each: Boost's quantiles give a first guess, and the exact tails decide.
CountBand EqualTails(int trials, double p, double tail) {
    assert(trials >= 0 && p > 0 && p < 1 && tail > 0 && tail < 0.5);
    // With no trials the only possible count is 0.
    if (trials == 0) return {0, 0};
    const binomial_distribution<double> counts(trials, p);
    // P(X < k) and P(X > k) for whole k.
    const auto below = [&](int k) { return k <= 0 ? 0.0 : cdf(counts, k - 1); };
    // The complement computes the upper tail directly; 1 - cdf would lose digits when the tail is
    // tiny.
    const auto above = [&](int k) { return k >= trials ? 0.0 : cdf(complement(counts, k)); };

    int low = static_cast<int>(std::floor(boost::math::quantile(counts, tail)));
    low = std::clamp(low, 0, trials);
    while (low > 0 && below(low) > tail) --low;
    while (low < trials && below(low + 1) <= tail) ++low;

    int high = static_cast<int>(std::ceil(boost::math::quantile(complement(counts, tail))));
    high = std::clamp(high, 0, trials);
    while (high < trials && above(high) > tail) ++high;
    while (high > 0 && above(high - 1) <= tail) --high;
    return {low, high};
}

}  // namespace

CountBand BinomialRange(int trials, double p, double level) {
    return EqualTails(trials, p, level / 2);
}

CountBand SimultaneousRange(int trials, double p, int numbers, double level) {
    assert(numbers >= 1);
    // For 35 numbers at 0.05 each of the 70 tails gets about 0.000714, so together they add up to
    // at most 0.05.
    return EqualTails(trials, p, level / (2.0 * numbers));
}

int GapLimit(double p, double level) {
    return SimultaneousGapLimit(p, 1, level);
}

int SimultaneousGapLimit(double p, int numbers, double level) {
    assert(p > 0 && p < 1 && numbers >= 1);
    // The gap counts the misses before the last hit: geometric, P(G > g) = (1-p)^(g+1).
    const boost::math::geometric_distribution<double> gap(p);
    // For p = 1/7 and 35 numbers the tail is about 0.00143: (6/7)^42 is about 0.00154, too much,
    // and (6/7)^43 about 0.00132, so the limit is 42.
    const double tail = level / numbers;
    int limit = static_cast<int>(std::ceil(boost::math::quantile(complement(gap, tail))));
    limit = std::max(limit, 0);
    while (cdf(complement(gap, limit)) > tail) ++limit;
    while (limit > 0 && cdf(complement(gap, limit - 1)) <= tail) --limit;
    return limit;
}

}  // namespace kelvara::book
