// The ranges that chance alone gives the figures the charts draw: for a count, one number's
// exact 95% binomial range and the range that a whole set of numbers stays inside at once in
// at least 95% of fair histories; for a current gap, the same two upper limits. Boost.Math;
// knows nothing of pages or charts.
#pragma once

namespace kelvara::book {

inline constexpr double kBandLevel = 0.05;

// Counts low..high, both included.
struct CountBand {
    int low = 0;
    int high = 0;
    friend bool operator==(const CountBand&, const CountBand&) = default;
};

// The equal-tailed range of Binomial(trials, p) with `level` shared between its tails: the
// largest low with P(X < low) <= level/2 and the smallest high with P(X > high) <= level/2,
// exact. A count of one number chosen in advance lies inside with chance 1 - level or more.
CountBand BinomialRange(int trials, double p, double level = kBandLevel);

// The range that `numbers` counts, each Binomial(trials, p), all stay inside at once in at
// least 1 - level of fair histories, whatever ties them to each other: each tail at
// level / (2 numbers) (Bonferroni). For 200 draws and 35 numbers: 14 to 45.
CountBand SimultaneousRange(int trials, double p, int numbers, double level = kBandLevel);

// The longest current gap (draws since a number was last drawn, P(gap >= g) = (1-p)^g for a
// number drawn with chance p) that one number reaches with chance above `level`: it stays at
// or below this in at least 1 - level of fair histories. For p = 1/7: 19.
int GapLimit(double p, double level = kBandLevel);
// The same for all of `numbers` gaps at once (Bonferroni): for 35 numbers, 42.
int SimultaneousGapLimit(double p, int numbers, double level = kBandLevel);

}  // namespace kelvara::book
