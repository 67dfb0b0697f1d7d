#include "analysis/overdue_rating.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using test_support::kMarked;
using test_support::MarkedRecentDraws;

// The weight of one appearance in slot s, worked out from the window table by hand.
double SlotWeight(int s) {
    if (s <= 100) return 0.01;
    if (s <= 150) return 0.04;
    if (s <= 175) return 0.12;
    if (s <= 190) return 1.0 / 3.0;
    return 0.5;
}

std::array<double, 36> WeightedFrequency(const RecentDraws& recent) {
    std::array<double, 36> w{};
    for (int s = 1; s <= 200; ++s) {
        for (auto n : recent[s].numbers) w[n] += SlotWeight(s);
    }
    return w;
}

// Scores are max W - W[n] and the range is max W - min W, whatever the draws.
void ExpectScoresFromWeights(const RecentDraws& recent) {
    const auto w = WeightedFrequency(recent);
    const double maxW = *std::max_element(w.begin() + 1, w.end());
    const double minW = *std::min_element(w.begin() + 1, w.end());
    const OverdueResult result = ComputeOverdueScores(recent);
    EXPECT_NEAR(result.overdueRange, maxW - minW, 1e-9);
    EXPECT_GT(result.overdueRange, 0.0);
    for (int n = 1; n <= 35; ++n) {
        EXPECT_NEAR(result.overdueScores[n], maxW - w[n], 1e-9) << n;
        EXPECT_GE(result.overdueScores[n], 0.0) << n;
        EXPECT_LE(result.overdueScores[n], result.overdueRange) << n;
    }
}

TEST(OverdueRating, BuiltInScoresFollowTheWeights) {
    ExpectScoresFromWeights(BuildRecentDraws(BuiltInHistory()));
}

TEST(OverdueRating, HottestScoresExactlyZero) {
    for (const RecentDraws& recent :
         {BuildRecentDraws(BuiltInHistory()), MarkedRecentDraws({3, 120, 199})}) {
        const auto w = WeightedFrequency(recent);
        const double maxW = *std::max_element(w.begin() + 1, w.end());
        const OverdueResult result = ComputeOverdueScores(recent);
        for (int n = 1; n <= 35; ++n) {
            if (std::abs(w[n] - maxW) < 1e-12) {
                EXPECT_EQ(result.overdueScores[n], 0.0) << n;
            }
        }
        EXPECT_EQ(*std::min_element(result.overdueScores.begin() + 1, result.overdueScores.end()),
                  0.0);
    }
}

TEST(OverdueRating, NeverDrawnScoresTheRange) {
    // The fillers use 1..34 only, so 35 is in none of the 200 draws.
    const OverdueResult result = ComputeOverdueScores(MarkedRecentDraws({}));
    EXPECT_EQ(result.overdueScores[kMarked], result.overdueRange);
    ExpectScoresFromWeights(MarkedRecentDraws({}));
}

struct SlotCase {
    const char* name;
    int slot;
    double weight;
    friend void PrintTo(const SlotCase& row, std::ostream* os) { *os << row.name; }
};

class OverdueSlotWeight : public testing::TestWithParam<SlotCase> {};

// 35 appears only in the given slot. Scores are max W - W[n], so the gap between two
// numbers' scores is the gap between their W, whatever max W did.
TEST_P(OverdueSlotWeight, OneAppearanceCountsItsWindowWeight) {
    const int slot = GetParam().slot;
    // A filler number whose W the mark leaves alone: not in that slot's filler draw.
    int reference = 1;
    while (test_support::Filler(slot).Contains(reference)) ++reference;
    const OverdueResult without = ComputeOverdueScores(MarkedRecentDraws({}));
    const OverdueResult with = ComputeOverdueScores(MarkedRecentDraws({slot}));
    const double gapWithout = without.overdueScores[kMarked] - without.overdueScores[reference];
    const double gapWith = with.overdueScores[kMarked] - with.overdueScores[reference];
    EXPECT_NEAR(gapWithout - gapWith, GetParam().weight, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    OverdueRating, OverdueSlotWeight,
    testing::Values(SlotCase{"oldest_slot_1", 1, 0.01}, SlotCase{"slot_100", 100, 0.01},
                    SlotCase{"slot_101", 101, 0.04}, SlotCase{"slot_175", 175, 0.12},
                    SlotCase{"slot_176", 176, 1.0 / 3.0}, SlotCase{"slot_190", 190, 1.0 / 3.0},
                    SlotCase{"slot_191", 191, 0.5}, SlotCase{"newest_slot_200", 200, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
