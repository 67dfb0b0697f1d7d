/*
 * Computes the exact and approximate p-values by which a history is judged, and simulates fair
 * draws from a seed. The tests build on a few shared pieces: the two binomial tails serve the
 * two-sided test and the two-sd probability, and the match distribution feeds the sum of matches,
 * the test of the mean and the simulated tiers. Exact sums are used while they are affordable,
 * with a normal tail beyond that. FairDrawSource carries state from call to call, so its figures
 * depend on the seed and also on the order and kind of the calls.
 */
#include "analysis/chance.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/random/binomial_distribution.hpp>
#include <cassert>
#include <cmath>
#include <numeric>

namespace kelvara::chance {
namespace {

using boost::math::binomial_distribution;
using boost::math::cdf;
using boost::math::complement;
using boost::math::pdf;

}  // namespace

double BinomialUpperTail(int k, int n, double p) {
    // The guards let callers pass bounds just outside 0..n, as the two-sided test does with n + 1,
    // and keep k - 1 from reaching the distribution as a negative number. The complement gives P(X
    // > k - 1) directly, without the digits lost by subtracting a cdf near 1 from 1.
    if (k <= 0) return 1.0;
    if (k > n) return 0.0;
    return cdf(complement(binomial_distribution<double>(n, p), k - 1));
}

double BinomialLowerTail(int k, int n, double p) {
    // A k of -1 is a normal argument here: it means that no outcome on the low side qualifies.
    if (k < 0) return 0.0;
    if (k >= n) return 1.0;
    return cdf(binomial_distribution<double>(n, p), k);
}

double BinomialTwoSidedP(int k, int n, double p) {
    if (n <= 0) return 1.0;
    const binomial_distribution<double> dist(n, p);
    // Take k = 2, n = 10, p = 0.5: outcomes 2 and 8 both have probability 45/1024. The search
    // settles on 8 and the result is 56/1024 + 56/1024, about 0.109. Without the tolerance a
    // rounding difference could drop 8 and shrink the result.
    const double d = pdf(dist, k) * (1 + kTieTolerance);
    const double mean = n * p;
    // When the mean is a whole number it is also the mode, so no outcome is more likely than k and
    // the sum is 1.
    if (k == mean) return 1.0;
    // The probabilities fall away from the mode on each side, so the outcomes no more likely
    // than k on the far side form one tail, found by bisection.
    double total = 0;
    if (k < mean) {
        // The first i above the mean with pdf(i) <= d.
        int lo = static_cast<int>(std::ceil(mean));
        // n + 1 stands for no such outcome and makes the upper tail 0. As mid stays below hi, pdf
        // is not asked about n + 1.
        int hi = n + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (pdf(dist, mid) <= d) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        total = BinomialLowerTail(k, n, p) + BinomialUpperTail(lo, n, p);
    } else {
        // The last i below the mean with pdf(i) <= d.
        int lo = -1;
        int hi = static_cast<int>(std::floor(mean));
        while (lo < hi) {
            // Rounded up because lo = mid must make progress: with lo = 3 and hi = 4, rounding
            // down would give mid = 3 forever. It also keeps mid at 0 or more while lo is -1, the
            // mark for no such outcome.
            const int mid = lo + (hi - lo + 1) / 2;
            if (pdf(dist, mid) <= d) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        total = BinomialUpperTail(k, n, p) + BinomialLowerTail(lo, n, p);
    }
    return std::min(1.0, total);
}

double TwoSidedFromProbabilities(std::span<const double> probabilities, int observed) {
    // An outcome outside the table is impossible under the distribution, hence 0.
    if (observed < 0 || observed >= static_cast<int>(probabilities.size())) return 0.0;
    const double d = probabilities[observed] * (1 + kTieTolerance);
    double total = 0;
    for (double q : probabilities) {
        if (q <= d) total += q;
    }
    return std::min(1.0, total);
}

double ChiSquareUpperTail(double x, double df) {
    if (x <= 0) return 1.0;
    return cdf(complement(boost::math::chi_squared_distribution<double>(df), x));
}

double NormalTwoSidedP(double z) {
    return std::min(1.0,
                    2 * cdf(complement(boost::math::normal_distribution<double>(), std::abs(z))));
}

std::optional<ChiSquareResult> CorrectedChiSquare(std::span<const int> counts, int perDraw,
                                                  int trials) {
    const int cells = static_cast<int>(counts.size());
    // When perDraw reaches the number of cells, each draw hits them all, the counts cannot vary
    // and the correction below would divide by zero.
    if (trials <= 0 || cells < 2 || perDraw >= cells) return std::nullopt;
    const double expected = static_cast<double>(trials) * perDraw / cells;
    double x = 0;
    for (int c : counts) x += (c - expected) * (c - expected) / expected;
    // Drawing without replacement makes the counts less spread than independent cells.
    x *= static_cast<double>(cells - 1) / (cells - perDraw);
    ChiSquareResult result;
    result.chiSquare = x;
    result.df = cells - 1;
    result.pValue = ChiSquareUpperTail(x, result.df);
    return result;
}

std::vector<double> HolmAdjust(std::span<const double> pValues) {
    const std::size_t m = pValues.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
    std::vector<double> adjusted(m);
    double running = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double value = std::min(1.0, static_cast<double>(m - i) * pValues[order[i]]);
        // The running maximum keeps the adjusted values in the order of the raw ones. For 0.01,
        // 0.04, 0.03 the products are 0.03, then 0.03 * 2 = 0.06, then 0.04 * 1, which is raised
        // to 0.06; written back through order, the result is 0.03, 0.06, 0.06.
        running = std::max(running, value);
        adjusted[order[i]] = running;
    }
    return adjusted;
}

CountFigures JudgeCount(int k, int n, double p) {
    CountFigures f;
    f.expected = n * p;
    f.sd = std::sqrt(n * p * (1 - p));
    // With no trials sd is 0, so z stays empty and p is 1. For 140 draws at 1/7 the expected count
    // is 20 and sd about 4.14, so a count of 29 has z of about 2.17.
    if (f.sd > 0) f.z = (k - f.expected) / f.sd;
    f.p = BinomialTwoSidedP(k, n, p);
    return f;
}

double BeyondTwoSdProbability(int n, double p) {
    if (n <= 0) return 0.0;
    const double mean = n * p;
    const double sd = std::sqrt(n * p * (1 - p));
    // |k - mean| >= 2 sd, decided on the integers with a little room for rounding.
    const int below = static_cast<int>(std::floor(mean - 2 * sd + 1e-9));
    const int above = static_cast<int>(std::ceil(mean + 2 * sd - 1e-9));
    return BinomialLowerTail(below, n, p) + BinomialUpperTail(above, n, p);
}

std::array<double, kDrawSize + 1> MatchProbabilities() {
    const boost::math::hypergeometric_distribution<double> dist(kDrawSize, kDrawSize, kPoolSize);
    std::array<double, kDrawSize + 1> result{};
    // P(0) is 142506/324632, about 0.439, and P(5) is 1/324632.
    for (int m = 0; m <= kDrawSize; ++m) result[m] = pdf(dist, static_cast<unsigned>(m));
    return result;
}

double MatchVariance() {
    return boost::math::variance(
        boost::math::hypergeometric_distribution<double>(kDrawSize, kDrawSize, kPoolSize));
}

std::vector<double> MatchSumProbabilities(int count) {
    const auto single = MatchProbabilities();
    std::vector<double> sum = {1.0};
    for (int i = 0; i < count; ++i) {
        // Adding one ticket convolves the sum so far with the single-ticket probabilities and
        // lengthens the table by five: two tickets give totals 0 to 10. A count of 0 leaves the
        // single entry 1 for the total 0.
        std::vector<double> next(sum.size() + kDrawSize, 0.0);
        for (std::size_t s = 0; s < sum.size(); ++s) {
            for (int m = 0; m <= kDrawSize; ++m) next[s + m] += sum[s] * single[m];
        }
        sum = std::move(next);
    }
    return sum;
}

double MatchMeanP(long totalMatches, int count) {
    if (count <= 0) return 1.0;
    if (count <= kExactMatchSumLimit) {
        const std::vector<double> sum = MatchSumProbabilities(count);
        return TwoSidedFromProbabilities(sum, static_cast<int>(totalMatches));
    }
    // For 1000 tickets with 760 matches the mean is 0.76 against 0.714, with a standard error of
    // about 0.0232, so z is about 1.97.
    const double z = (static_cast<double>(totalMatches) / count - kExpectedMatches) /
                     std::sqrt(MatchVariance() / count);
    return NormalTwoSidedP(z);
}

double RankSumTwoSidedP(std::span<const int> hitPositions, int n) {
    const int k = static_cast<int>(hitPositions.size());
    if (k == 0 || k >= n) return 1.0;
    const long w = std::accumulate(hitPositions.begin(), hitPositions.end(), 0L);
    if (n <= kExactRankSumLimit) {
        // ways[j][s]: the j-subsets of the positions seen so far whose sum is s.
        const int maxSum = n * (n + 1) / 2;
        std::vector<std::vector<double>> ways(k + 1, std::vector<double>(maxSum + 1, 0.0));
        ways[0][0] = 1;
        for (int position = 1; position <= n; ++position) {
            // j runs downward so that ways[j - 1] does not yet include this position; upward, one
            // position could enter a subset twice. The doubles hold these counts exactly, as even
            // C(50, 25) is below 2^53.
            for (int j = std::min(k, position); j >= 1; --j) {
                for (int s = maxSum; s >= position; --s) ways[j][s] += ways[j - 1][s - position];
            }
        }
        double total = 0;
        double atMost = 0;
        double atLeast = 0;
        for (int s = 0; s <= maxSum; ++s) {
            total += ways[k][s];
            if (s <= w) atMost += ways[k][s];
            if (s >= w) atLeast += ways[k][s];
        }
        // Both tails include w itself, so doubling the smaller can pass 1 and is capped. For n = 5
        // and hits at 1 and 2, w is 3, one of the 10 subsets reaches that low and p = 2 * 1 / 10 =
        // 0.2.
        return std::min(1.0, 2 * std::min(atMost, atLeast) / total);
    }
    const double mean = k * (n + 1) / 2.0;
    const double sd = std::sqrt(static_cast<double>(k) * (n - k) * (n + 1) / 12.0);
    // The half step allows for w being a whole number; the floor at 0 makes a w within half a step
    // of the mean give p = 1.
    const double distance = std::max(0.0, std::abs(w - mean) - 0.5);
    return NormalTwoSidedP(distance / sd);
}

FairDrawSource::FairDrawSource(std::uint64_t seed) : m_engine(seed) {
    std::iota(m_pool.begin(), m_pool.end(), 1);
}

std::uint32_t FairDrawSource::Below(std::uint32_t range) {
    // Lemire's multiply-and-shift with its rejection: exactly uniform, and the rejection is so
    // rare that the branch costs nothing.
    const auto next = [this] {
        // One 64-bit word serves two requests, low half first. The spare half outlives the call,
        // while Uniform and TierCounts take fresh words and leave it waiting, so changing this
        // changes the figures for a given seed.
        if (!m_halfLeft) {
            m_word = m_engine();
            m_halfLeft = true;
            return static_cast<std::uint32_t>(m_word);
        }
        m_halfLeft = false;
        return static_cast<std::uint32_t>(m_word >> 32);
    };
    std::uint64_t product = static_cast<std::uint64_t>(next()) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        // The unsigned negation makes this 2^32 mod range, which is 11 for a range of 35. The
        // outer test avoids the division in nearly all calls, since the threshold is below range.
        const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(next()) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

std::uint64_t FairDrawSource::DrawMask() {
    // The first five steps of a Fisher-Yates shuffle of the pool: uniform whatever order the
    // pool was left in by the draw before, so it is never reset.
    std::uint64_t mask = 0;
    for (int i = 0; i < kDrawSize; ++i) {
        const int j = i + static_cast<int>(Below(static_cast<std::uint32_t>(kPoolSize - i)));
        std::swap(m_pool[i], m_pool[j]);
        mask |= std::uint64_t{1} << m_pool[i];
    }
    return mask;
}

std::array<int, kDrawSize + 1> FairDrawSource::TierCounts(int tickets) {
    // A multinomial sample as a chain of binomials: each tier takes its share of what is left.
    const auto probabilities = MatchProbabilities();
    std::array<int, kDrawSize + 1> counts{};
    int left = tickets;
    double rest = 1.0;
    for (int m = 0; m < kDrawSize && left > 0; ++m) {
        // The share is conditional on missing the lower tiers: tier 1 takes 0.422 / 0.561, about
        // 0.752, of what tier 0 left. The clamp catches rounding in rest that would push a share
        // past 1.
        const double share = std::clamp(probabilities[m] / rest, 0.0, 1.0);
        boost::random::binomial_distribution<int, double> tier(left, share);
        counts[m] = tier(m_engine);
        left -= counts[m];
        rest -= probabilities[m];
    }
    // The top tier takes the remainder, so the counts add up to tickets exactly.
    counts[kDrawSize] = left;
    return counts;
}

}  // namespace kelvara::chance
