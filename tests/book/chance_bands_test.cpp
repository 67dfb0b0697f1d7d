// The chance bands the charts draw: against values computed once with SciPy, and by
// calibration on seeded fair histories (the share of them that stays inside is the claim).
#include "book/chance_bands.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "analysis/chance.h"

namespace kelvara::book {
namespace {

struct BandCase {
    const char* name;
    int trials;
    double p;
    int numbers;
    CountBand one;
    CountBand all;
};

void PrintTo(const BandCase& row, std::ostream* out) {
    *out << row.name;
}

class BandsAgainstSciPy : public testing::TestWithParam<BandCase> {};

// Computed once with SciPy 1.10.1 (Debian's python3-scipy): for scipy.stats.binom(n, p), low
// is the largest k with cdf(k - 1) <= t and high the smallest k with sf(k) <= t, with
// t = 0.025 for one number and t = 0.025 / numbers for all of them.
TEST_P(BandsAgainstSciPy, AreTheExactTails) {
    const BandCase& row = GetParam();
    EXPECT_EQ(BinomialRange(row.trials, row.p), row.one);
    EXPECT_EQ(SimultaneousRange(row.trials, row.p, row.numbers), row.all);
}

constexpr double kNumber = 1.0 / 7.0;
constexpr double kCompanion = 4.0 / 34.0;

INSTANTIATE_TEST_SUITE_P(
    Spans, BandsAgainstSciPy,
    testing::Values(BandCase{"Last200", 200, kNumber, 35, {19, 39}, {14, 45}},
                    BandCase{"Last100", 100, kNumber, 35, {8, 21}, {4, 26}},
                    BandCase{"Last50", 50, kNumber, 35, {3, 12}, {1, 16}},
                    BandCase{"Last25", 25, kNumber, 35, {1, 7}, {0, 10}},
                    BandCase{"Last10", 10, kNumber, 35, {0, 4}, {0, 6}},
                    BandCase{"BuiltInHistory", 436, kNumber, 35, {48, 77}, {40, 87}},
                    BandCase{"Draws300", 300, kNumber, 35, {31, 55}, {25, 63}},
                    BandCase{"Draws28000", 28000, kNumber, 35, {3886, 4115}, {3814, 4188}},
                    BandCase{"Companions40", 40, kCompanion, 34, {1, 9}, {0, 12}},
                    BandCase{"Companions3", 3, kCompanion, 34, {0, 2}, {0, 3}},
                    BandCase{"Companions1", 1, kCompanion, 34, {0, 1}, {0, 1}},
                    BandCase{"NotDrawn", 0, kCompanion, 34, {0, 0}, {0, 0}}),
    [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// (6/7)^(g + 1) <= 0.05 first at g = 19, and <= 0.05 / 35 first at g = 42 (SciPy:
// geom(1/7).sf(20) = 0.0458).
TEST(GapLimits, AreTheGeometricTails) {
    EXPECT_EQ(GapLimit(kNumber), 19);
    EXPECT_EQ(SimultaneousGapLimit(kNumber, 35), 42);
}

// On seeded fair histories of 200 draws, a number chosen in advance stays inside its band and
// all 35 stay inside theirs in at least 95% of them (the claim), and not in far more (a band
// needlessly wide hides what it should show). 20,000 histories: a standard error of 0.15%.
TEST(BandsCalibration, HoldTheirLevelOnFairHistories) {
    constexpr int kHistories = 20000;
    constexpr int kDraws = 200;
    const CountBand one = BinomialRange(kDraws, kNumber);
    const CountBand all = SimultaneousRange(kDraws, kNumber, 35);
    int oneInside = 0;
    int allInside = 0;
    chance::FairDrawSource source(20261223);
    for (int h = 0; h < kHistories; ++h) {
        std::array<int, 36> counts{};
        for (int d = 0; d < kDraws; ++d) {
            std::uint64_t mask = source.DrawMask();
            while (mask != 0) {
                ++counts[std::countr_zero(mask)];
                mask &= mask - 1;
            }
        }
        oneInside += counts[1] >= one.low && counts[1] <= one.high ? 1 : 0;
        bool inside = true;
        for (int n = 1; n <= 35; ++n)
            inside = inside && counts[n] >= all.low && counts[n] <= all.high;
        allInside += inside ? 1 : 0;
    }
    const double oneShare = static_cast<double>(oneInside) / kHistories;
    const double allShare = static_cast<double>(allInside) / kHistories;
    // Exactly: P(19 <= X <= 39) = 0.9667 for one number; Bonferroni's bound puts all 35 at
    // 0.9614 or more.
    EXPECT_GT(oneShare, 0.962);
    EXPECT_LT(oneShare, 0.972);
    EXPECT_GT(allShare, 0.9614 - 0.005);
    EXPECT_LT(allShare, 0.975);
}

TEST(GapLimitsCalibration, HoldTheirLevelOnFairHistories) {
    constexpr int kHistories = 20000;
    constexpr int kDraws = 200;
    const int one = GapLimit(kNumber);
    const int all = SimultaneousGapLimit(kNumber, 35);
    int oneInside = 0;
    int allInside = 0;
    chance::FairDrawSource source(4242);
    for (int h = 0; h < kHistories; ++h) {
        std::array<int, 36> last{};
        last.fill(-1);
        for (int d = 0; d < kDraws; ++d) {
            std::uint64_t mask = source.DrawMask();
            while (mask != 0) {
                last[std::countr_zero(mask)] = d;
                mask &= mask - 1;
            }
        }
        // The draws since each number's last appearance; a number never drawn has them all.
        const auto gap = [&](int n) { return kDraws - 1 - last[n]; };
        oneInside += gap(1) <= one ? 1 : 0;
        bool inside = true;
        for (int n = 1; n <= 35; ++n) inside = inside && gap(n) <= all;
        allInside += inside ? 1 : 0;
    }
    // One number: 1 - (6/7)^20 = 0.9542; all 35: at least 1 - 35 (6/7)^43 = 0.962.
    EXPECT_NEAR(static_cast<double>(oneInside) / kHistories, 1 - std::pow(6.0 / 7.0, 20), 0.005);
    const double allShare = static_cast<double>(allInside) / kHistories;
    EXPECT_GT(allShare, 1 - 35 * std::pow(6.0 / 7.0, 43) - 0.005);
    EXPECT_LT(allShare, 0.975);
}

}  // namespace
}  // namespace kelvara::book
