// The model of a fair draw (five distinct numbers taken uniformly from 35, each draw
// independent of the others) and the tails and tests that judge a history against it.
// Pure: the standard library and Boost.Math only; knows nothing of reports or output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvara::chance {

inline constexpr int kPoolSize = 35;
inline constexpr int kDrawSize = 5;
// A number is in a fair draw with this probability.
inline constexpr double kHitProbability = 1.0 / 7.0;
// The mean matches of a ticket with a fair draw: 5 x 5 / 35.
inline constexpr double kExpectedMatches = 5.0 / 7.0;
inline constexpr int kSimulations = 10000;
inline constexpr std::uint64_t kDefaultSeed = 20261223;

// Counts tied closer than this are equally likely: the two-sided exact tests sum every
// outcome no more likely than the observed one, and rounding must not split a tie.
inline constexpr double kTieTolerance = 1e-7;

// Exact two-sided binomial test of k successes in n trials of probability p: the sum of the
// probabilities of every outcome no more likely than k. 1 for n = 0.
double BinomialTwoSidedP(int k, int n, double p);

// Binomial(n, p) tabulated once, for many counts judged against the same n: each tail and
// two-sided p is then a look-up. The probabilities run outward from the mode by their ratio,
// so far tails keep their relative accuracy (about n x 1e-16).
class BinomialTable {
  public:
    BinomialTable(int n, double p);
    int Trials() const { return m_n; }
    double Probability(int k) const;
    double LowerTail(int k) const;  // P(X <= k)
    double UpperTail(int k) const;  // P(X >= k)
    // As BinomialTwoSidedP.
    double TwoSidedP(int k) const;

  private:
    int m_n;
    double m_mean;
    std::vector<double> m_pmf;
    std::vector<double> m_lower;  // m_lower[k] = P(X <= k)
    std::vector<double> m_upper;  // m_upper[k] = P(X >= k)
};

// P(X >= k) and P(X <= k) for X ~ Binomial(n, p), exact.
double BinomialUpperTail(int k, int n, double p);
double BinomialLowerTail(int k, int n, double p);

// Two-sided p of an observed outcome of a discrete distribution given by its probabilities
// (index = outcome), summed as BinomialTwoSidedP sums them.
double TwoSidedFromProbabilities(std::span<const double> probabilities, int observed);

// The upper tail of chi-square with df degrees of freedom at x; 1 for x <= 0.
double ChiSquareUpperTail(double x, double df);
// Two-sided normal tail of a z value.
double NormalTwoSidedP(double z);

// Pearson's X^2 over counts of `cells` numbers, each drawn with `perDraw` of them per draw
// (without replacement) over `trials` draws, corrected by (N-1)/(N-k) so that its mean is N-1,
// the degrees of freedom of the chi-square it approaches. Its p for the five numbers of 35 and
// for the four companions among 34 is that of the fair draw itself (chance_spread.h: exact up
// to 12 draws, an expansion in 1/D beyond, or a bound where the expansion is not known to
// hold); for other cells the chi-square tail. Empty when nothing was drawn.
struct ChiSquareResult {
    double chiSquare = 0;
    int df = 0;
    double pValue = 1;
    bool pBelow = false;  // pValue is a bound: the chance is below it
};
std::optional<ChiSquareResult> CorrectedChiSquare(std::span<const int> counts, int perDraw,
                                                  int trials);

// Holm's step-down adjustment of p-values for their number; same order as given.
std::vector<double> HolmAdjust(std::span<const double> pValues);

// The figures of one number's count k over n draws against Binomial(n, p).
struct CountFigures {
    double expected = 0;
    double sd = 0;
    std::optional<double> z;  // none when sd is 0
    double p = 1;             // exact two-sided
};
CountFigures JudgeCount(int k, int n, double p);
CountFigures JudgeCount(int k, const BinomialTable& table, double p);

// P(|X - np| >= 2 sd) for X ~ Binomial(n, p), exact.
double BeyondTwoSdProbability(int n, double p);

// The probabilities of a ticket matching 0..5 numbers of a fair draw: Hypergeometric(35, 5, 5).
std::array<double, kDrawSize + 1> MatchProbabilities();
double MatchVariance();

// The distribution of the sum of `count` independent ticket matches, each with the
// probabilities above; index = the total. Exact for every count: the coefficients of the
// count-th power of the match polynomial by J. C. P. Miller's recurrence, about 25 x count
// steps. Totals whose probability is below 1e-300 of the largest are 0.
std::vector<double> MatchSumProbabilities(int count);

// The two-sided p of a total of `count` independent matches (as TwoSidedFromProbabilities),
// exact for every count.
double MatchMeanP(long totalMatches, int count);

// The totals whose two-sided p is at least `level`: for a distribution that rises to one mode
// and falls, one run of outcomes [lowest, highest]. A total outside it has p below `level`.
struct AcceptedRange {
    long lowest = 0;
    long highest = 0;
};
AcceptedRange AcceptedTotals(std::span<const double> probabilities, double level);

// Wilcoxon rank-sum test of the k positions (1..n, distinct) that hold a hit against a
// uniform k-subset of 1..n, two-sided (twice the nearer tail, at most 1); 1 when k is 0 or n.
// Exact for n up to kExactRankSumLimit: the rank sum's distribution is that of the Gaussian
// binomial coefficient [n over k], whose lower half is built factor by factor (a division
// by 1 - q^i, then a product with 1 - q^(n-k+i)) without loss; the normal tail with a
// continuity correction above.
inline constexpr int kExactRankSumLimit = 1000;
double RankSumTwoSidedP(std::span<const int> hitPositions, int n);

// The chance that some number is missing from `draws` fair draws: read backwards, a history
// matters only through how many numbers are still unseen, and with u unseen the next draw
// brings Hypergeometric(35, u, 5) new ones. A Markov chain over u, exact; 1 for draws below 7.
double SomeNumberMissingP(int draws);

// SplitMix64 (Steele, Lea and Flood): a 64-bit generator whose every output follows from its
// few lines, so every platform gives the same figures; good enough for simulation. A
// UniformRandomBitGenerator.
class SplitMix64 {
  public:
    using result_type = std::uint64_t;
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t m_state;
};

// The seeded generator of every simulation: the same seed gives the same figures on every
// platform (the generator is fixed above, Boost.Random's distributions by Boost).
class FairDrawSource {
  public:
    explicit FairDrawSource(std::uint64_t seed);
    // Uniform in [0, 1), 53 bits.
    double Uniform() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    // Five distinct numbers 1..35 as bits 1..35 of a mask.
    std::uint64_t DrawMask();
    // The number of tickets out of `tickets` that fall in each tier, a multinomial sample.
    std::array<int, kDrawSize + 1> TierCounts(int tickets);

  private:
    std::uint32_t Below(std::uint32_t range);  // uniform in 0..range-1

    SplitMix64 m_engine;
    std::array<std::uint8_t, kPoolSize> m_pool{};
    std::uint64_t m_word = 0;
    bool m_halfLeft = false;
};

}  // namespace kelvara::chance
