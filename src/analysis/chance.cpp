#include "analysis/chance.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/binomial.hpp>
#include <boost/random/binomial_distribution.hpp>
#include <cassert>
#include <cmath>
#include <numeric>

#include "analysis/chance_spread.h"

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

BinomialTable::BinomialTable(int n, double p)
    : m_n(std::max(0, n)),
      m_mean(m_n * p),
      m_pmf(m_n + 1, 0.0),
      m_lower(m_n + 1),
      m_upper(m_n + 2) {
    if (m_n == 0 || p <= 0 || p >= 1) {
        // A certain outcome.
        const int sure = p >= 1 ? m_n : 0;
        m_pmf[sure] = 1;
    } else {
        const binomial_distribution<double> dist(m_n, p);
        const int mode = std::min(m_n, static_cast<int>(std::floor((m_n + 1) * p)));
        m_pmf[mode] = pdf(dist, mode);
        const double odds = p / (1 - p);
        for (int k = mode; k < m_n; ++k) {
            m_pmf[k + 1] = m_pmf[k] * (static_cast<double>(m_n - k) / (k + 1)) * odds;
        }
        for (int k = mode; k > 0; --k) {
            m_pmf[k - 1] = m_pmf[k] * (static_cast<double>(k) / (m_n - k + 1)) / odds;
        }
    }
    double sum = 0;
    for (int k = 0; k <= m_n; ++k) m_lower[k] = sum += m_pmf[k];
    sum = 0;
    m_upper[m_n + 1] = 0;
    for (int k = m_n; k >= 0; --k) m_upper[k] = sum += m_pmf[k];
}

double BinomialTable::Probability(int k) const {
    return k < 0 || k > m_n ? 0.0 : m_pmf[k];
}

double BinomialTable::LowerTail(int k) const {
    if (k < 0) return 0.0;
    return k >= m_n ? 1.0 : std::min(1.0, m_lower[k]);
}

double BinomialTable::UpperTail(int k) const {
    if (k <= 0) return 1.0;
    return k > m_n ? 0.0 : std::min(1.0, m_upper[k]);
}

double BinomialTable::TwoSidedP(int k) const {
    if (m_n == 0 || k == m_mean) return 1.0;
    if (k < 0 || k > m_n) return 0.0;
    const double d = m_pmf[k] * (1 + kTieTolerance);
    // Past the mean the probabilities fall, before it they rise: the far side's outcomes no
    // more likely than k form one tail, found by bisection.
    if (k < m_mean) {
        int lo = static_cast<int>(std::ceil(m_mean));
        int hi = m_n + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (m_pmf[mid] <= d) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return std::min(1.0, LowerTail(k) + UpperTail(lo));
    }
    int lo = -1;
    int hi = static_cast<int>(std::floor(m_mean));
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (m_pmf[mid] <= d) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return std::min(1.0, UpperTail(k) + LowerTail(lo));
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
    if (trials <= 0 || cells < 2 || perDraw >= cells) return std::nullopt;
    const double expected = static_cast<double>(trials) * perDraw / cells;
    double x = 0;
    for (int c : counts) x += (c - expected) * (c - expected) / expected;
    // Drawing without replacement makes the counts less spread than independent cells.
    x *= static_cast<double>(cells - 1) / (cells - perDraw);
    ChiSquareResult result;
    result.chiSquare = x;
    result.df = cells - 1;
    if (HasSpreadModel(cells, perDraw)) {
        long squares = 0;
        for (int c : counts) squares += static_cast<long>(c) * c;
        const SpreadP p = SquaredCountP(squares, trials, cells, perDraw);
        result.pValue = p.p;
        result.pBelow = p.below;
    } else {
        result.pValue = ChiSquareUpperTail(x, result.df);
    }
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

CountFigures JudgeCount(int k, const BinomialTable& table, double p) {
    const int n = table.Trials();
    CountFigures f;
    f.expected = n * p;
    f.sd = std::sqrt(n * p * (1 - p));
    if (f.sd > 0) f.z = (k - f.expected) / f.sd;
    f.p = table.TwoSidedP(k);
    return f;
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
    // Computed once: the multinomial sampler and every backtest ask for them again and again.
    static const std::array<double, kDrawSize + 1> probabilities = [] {
        const boost::math::hypergeometric_distribution<double> dist(kDrawSize, kDrawSize,
                                                                    kPoolSize);
        std::array<double, kDrawSize + 1> result{};
        for (int m = 0; m <= kDrawSize; ++m) result[m] = pdf(dist, static_cast<unsigned>(m));
        return result;
    }();
    return probabilities;
}

double MatchVariance() {
    return boost::math::variance(
        boost::math::hypergeometric_distribution<double>(kDrawSize, kDrawSize, kPoolSize));
}

std::vector<double> MatchSumProbabilities(int count) {
    if (count <= 0) return {1.0};
    const auto a = MatchProbabilities();
    const int top = kDrawSize * count;
    std::vector<double> b(top + 1, 0.0);
    // The coefficients b_k of P(x)^m, P(x) = sum a_i x^i, satisfy
    //   k a_0 b_k = sum_{i=1..5} ((m + 1) i - k) a_i b_(k-i),
    // with every term positive up to k = m + 1, past the mode; beyond it the few negative
    // terms only touch totals many standard deviations out. b_0 = a_0^m underflows for long
    // runs, so the values start at 1 and are scaled down whenever they grow large; the run
    // stops once past the mode the values fall below 1e-300 of the largest.
    const double m1 = count + 1.0;
    b[0] = 1.0;
    double largest = 1.0;
    constexpr double kRescaleAbove = 1e250;
    for (int k = 1; k <= top; ++k) {
        double sum = 0;
        for (int i = 1; i <= std::min(kDrawSize, k); ++i) sum += (m1 * i - k) * a[i] * b[k - i];
        const double value = std::max(0.0, sum / (k * a[0]));
        b[k] = value;
        if (value > kRescaleAbove) {
            for (int j = 0; j <= k; ++j) b[j] *= 1 / kRescaleAbove;
            largest *= 1 / kRescaleAbove;
        }
        largest = std::max(largest, b[k]);
        if (k > m1 && b[k] < largest * 1e-300) break;
    }
    double total = 0;
    for (double v : b) total += v;
    for (double& v : b) v /= total;
    return b;
}

double MatchMeanP(long totalMatches, int count) {
    if (count <= 0) return 1.0;
    const std::vector<double> sum = MatchSumProbabilities(count);
    return TwoSidedFromProbabilities(sum, static_cast<int>(totalMatches));
}

AcceptedRange AcceptedTotals(std::span<const double> probabilities, double level) {
    // The outcomes are dropped from the outside in, the less likely tail first, while what is
    // dropped stays below the level: the two-sided p of an outcome is the mass of every
    // outcome no more likely than it.
    AcceptedRange range;
    const int size = static_cast<int>(probabilities.size());
    int lo = 0;
    int hi = size - 1;
    double dropped = 0;
    while (lo < hi) {
        const bool lowFirst = probabilities[lo] <= probabilities[hi];
        const double next = lowFirst ? probabilities[lo] : probabilities[hi];
        // The p of the outcome about to go: everything already gone plus every outcome
        // left that is no more likely (on a rise-and-fall distribution, ties on both ends).
        double p = dropped + next;
        if (!lowFirst && probabilities[lo] <= next * (1 + kTieTolerance)) p += probabilities[lo];
        if (lowFirst && probabilities[hi] <= next * (1 + kTieTolerance)) p += probabilities[hi];
        if (p >= level) break;
        dropped += next;
        if (lowFirst) {
            ++lo;
        } else {
            --hi;
        }
    }
    range.lowest = lo;
    range.highest = hi;
    return range;
}

double RankSumTwoSidedP(std::span<const int> hitPositions, int n) {
    const int hits = static_cast<int>(hitPositions.size());
    if (hits == 0 || hits >= n) return 1.0;
    const long w = std::accumulate(hitPositions.begin(), hitPositions.end(), 0L);
    const long u = w - static_cast<long>(hits) * (hits + 1) / 2;
    const long cells = static_cast<long>(hits) * (n - hits);
    if (n <= kExactRankSumLimit) {
        // [n over k] = [n over n-k]: the fewer factors, the fewer steps.
        const int k = std::min(hits, n - hits);
        const int l = n - k;
        // The distribution is symmetric about kl/2: twice the lower tail up to the nearer end.
        const long nearer = std::min(u, cells - u);
        std::vector<double> c(nearer + 1, 0.0);
        c[0] = 1;
        for (int i = 1; i <= k; ++i) {
            for (long j = i; j <= nearer; ++j) c[j] += c[j - i];
            const long a = l + i;
            for (long j = nearer; j >= a; --j) c[j] -= c[j - a];
        }
        double tail = 0;
        for (double v : c) tail += v;
        const double subsets = boost::math::binomial_coefficient<double>(n, k);
        return std::min(1.0, 2 * tail / subsets);
    }
    const double mean = hits * (n + 1) / 2.0;
    const double sd = std::sqrt(static_cast<double>(hits) * (n - hits) * (n + 1) / 12.0);
    const double distance = std::max(0.0, std::abs(w - mean) - 0.5);
    return NormalTwoSidedP(distance / sd);
}

double SomeNumberMissingP(int draws) {
    // Fewer than seven draws hold fewer than 35 numbers.
    if (static_cast<long>(draws) * kDrawSize < kPoolSize) return 1.0;
    // unseen[u]: the chance that u numbers are still unseen after the draws read so far.
    std::array<double, kPoolSize + 1> unseen{};
    unseen[kPoolSize] = 1;
    // fresh[u][k]: the chance that a draw brings k of u unseen numbers; the same for every call.
    using Fresh = std::array<std::array<double, kDrawSize + 1>, kPoolSize + 1>;
    static const Fresh fresh = [] {
        Fresh table{};
        for (int u = 1; u <= kPoolSize; ++u) {
            const boost::math::hypergeometric_distribution<double> dist(static_cast<unsigned>(u),
                                                                        kDrawSize, kPoolSize);
            const int fewest = std::max(0, u + kDrawSize - kPoolSize);
            for (int k = fewest; k <= std::min(kDrawSize, u); ++k) {
                table[u][k] = pdf(dist, static_cast<unsigned>(k));
            }
        }
        return table;
    }();
    for (int d = 0; d < draws; ++d) {
        std::array<double, kPoolSize + 1> next{};
        next[0] = unseen[0];
        for (int u = 1; u <= kPoolSize; ++u) {
            if (unseen[u] == 0) continue;
            for (int k = 0; k <= std::min(kDrawSize, u); ++k)
                next[u - k] += unseen[u] * fresh[u][k];
        }
        unseen = next;
    }
    // Summed over the unseen states, not as 1 - P(none unseen), so that a small tail keeps its
    // digits.
    double missing = 0;
    for (int u = 1; u <= kPoolSize; ++u) missing += unseen[u];
    return std::min(1.0, missing);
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
