/*
 * Checks how often each number comes up between two slots of the recent draws, and the lowest and
 * highest of such counts. The first tests count the built-in history up to slot 200, the newest.
 * The table at the end feeds CountRange hand-made counts, with or without one number left out.
 */
#include "analysis/frequency_counts.h"

#include <gtest/gtest.h>

#include <numeric>

#include "history/builtin_history.h"

namespace kelvara {
namespace {

TEST(CountNumbers, EachSpanCountsFiveNumbersPerDraw) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    for (int span = 1; span <= 5; ++span) {
        // Span 5 runs from slot 191 to 200: 10 draws of five numbers, so its counts add up to 50.
        const NumberCounts counts = CountNumbers(recent, SpanFirstSlot[span], 200);
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 5 * SpanLength[span])
            << "span " << span;
        EXPECT_EQ(counts[0], 0);
    }
}

TEST(CountNumbers, SpanSixIsEmpty) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    const NumberCounts counts = CountNumbers(recent, SpanFirstSlot[6], 200);
    EXPECT_EQ(counts, NumberCounts{});
    // With nothing counted the highest is given as 1, not 0.
    EXPECT_EQ(CountRange(counts, 0), (CountRangeResult{0, 1}));
}

TEST(CountNumbers, BuiltInRanges) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    EXPECT_EQ(CountRange(CountNumbers(recent, 1, 200), 0), (CountRangeResult{18, 40}));
    EXPECT_EQ(CountRange(CountNumbers(recent, 191, 200), 0), (CountRangeResult{0, 4}));
    EXPECT_EQ(CountNumbers(recent, 1, 200)[1], 35);
}

// Index 0 stays 0. The all_three case expects {3, 3}, so a CountRange that read index 0 would fail
// it.
NumberCounts AllEqual(int value) {
    NumberCounts counts{};
    for (int n = 1; n <= 35; ++n) counts[n] = value;
    return counts;
}

struct RangeCase {
    const char* name;
    NumberCounts counts;
    // 0 leaves nothing out, since the numbers start at 1.
    int leftOut;
    CountRangeResult expected;
    friend void PrintTo(const RangeCase& row, std::ostream* os) { *os << row.name; }
};

// Number 12 alone has the highest count and 3 alone the lowest. Without 12 the highest falls from
// 30 to 9, the count of 20; without 3 the lowest rises from 0 to 5.
NumberCounts WithPeak() {
    NumberCounts counts = AllEqual(5);
    counts[12] = 30;
    counts[20] = 9;
    counts[3] = 0;
    return counts;
}

class CountRangeCases : public testing::TestWithParam<RangeCase> {};

TEST_P(CountRangeCases, LowestAndHighest) {
    EXPECT_EQ(CountRange(GetParam().counts, GetParam().leftOut), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CountRange, CountRangeCases,
                         testing::Values(RangeCase{"all_zero", AllEqual(0), 0, {0, 1}},
                                         RangeCase{"all_three", AllEqual(3), 0, {3, 3}},
                                         RangeCase{"peak_included", WithPeak(), 0, {0, 30}},
                                         RangeCase{"peak_left_out", WithPeak(), 12, {0, 9}},
                                         RangeCase{"never_drawn_left_out", WithPeak(), 3, {5, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
