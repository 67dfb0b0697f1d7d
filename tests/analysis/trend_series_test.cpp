/*
 * Checks the trend line of one number, which starts at a chosen draw and runs towards the newest.
 * A draw that holds the number raises the line by 6 and any other lowers it by 1, so after i draws
 * it stands at 7 x hits - i. At most 600 draws are plotted, counted from the start. Built-in
 * history gives the known end values, and marked archives test the limit.
 */
#include "analysis/trend_series.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using test_support::kMarked;
using test_support::MarkedArchive;

struct TrendCase {
    const char* name;
    DrawIndex start;
    int number;
    // The draws from start to the newest, both included, even when fewer are plotted. The last
    // plotted draw is start + plotted - 1: for start 236 that is 236 + 200 - 1 = 435.
    int span;
    int plotted;
    DrawIndex end;
    int last;  // T(n)
    friend void PrintTo(const TrendCase& row, std::ostream* os) { *os << row.name; }
};

class BuiltInTrend : public testing::TestWithParam<TrendCase> {};

TEST_P(BuiltInTrend, SpanEndAndLastValue) {
    const TrendCase& c = GetParam();
    const TrendSeriesResult trend = TrendSeries(BuiltInHistory().DrawArchive(), c.start, c.number);
    EXPECT_EQ(trend.span, c.span);
    EXPECT_EQ(trend.plotted, c.plotted);
    EXPECT_EQ(trend.end, c.end);
    // Stops the test on a wrong size, because back() on an empty vector is undefined.
    ASSERT_EQ(static_cast<int>(trend.values.size()), c.plotted);
    EXPECT_EQ(trend.values.back(), c.last);
}

// The last values follow from the hits: number 35 is in 74 of the 436 draws, so 7 x 74 - 436 = 82,
// and number 7 is in 56, so 7 x 56 - 436 = -44.
INSTANTIATE_TEST_SUITE_P(TrendSeries, BuiltInTrend,
                         testing::Values(TrendCase{"number35_from_first", 0, 35, 436, 436, 435, 82},
                                         TrendCase{"number7_from_first", 0, 7, 436, 436, 435, -44},
                                         TrendCase{"number1_last_200", 236, 1, 200, 200, 435, 45},
                                         // The newest draw holds 8 17 27 30 35.
                                         TrendCase{"newest_draw_holds_8", 435, 8, 1, 1, 435, 6},
                                         TrendCase{"newest_draw_lacks_1", 435, 1, 1, 1, 435, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrendSeries, ValueIsSevenTimesTheHitsLessTheDraws) {
    const DrawHistory history = BuiltInHistory();
    const auto& archive = history.DrawArchive();
    const TrendSeriesResult trend = TrendSeries(archive, 100, 12);
    int hits = 0;
    for (int i = 1; i <= trend.plotted; ++i) {
        // Value i already includes draw 100 + i - 1, so the hit is added before the comparison.
        hits += archive[100 + i - 1].Contains(12);
        ASSERT_EQ(trend.values[i - 1], 7 * hits - i) << i;
    }
}

TEST(TrendSeries, BuiltInStaysWithinItsKnownBounds) {
    const DrawHistory history = BuiltInHistory();
    const auto& archive = history.DrawArchive();
    // Starting both limits at 0 cannot hide a result, as the expected bounds lie on either side of
    // it.
    int lowest = 0;
    int highest = 0;
    for (int number = 1; number <= 35; ++number) {
        for (DrawIndex start = 0; start < static_cast<int>(archive.size()); ++start) {
            const auto values = TrendSeries(archive, start, number).values;
            lowest = std::min(lowest, *std::min_element(values.begin(), values.end()));
            highest = std::max(highest, *std::max_element(values.begin(), values.end()));
        }
    }
    EXPECT_EQ(lowest, -109);
    EXPECT_EQ(highest, 105);
}

TEST(TrendSeries, MoreThan600DrawsLeavesTheNewerOnesOut) {
    // 35 only in draw 649 (the 600th from start 50) and in 650, which lies beyond.
    const DrawHistory history = DrawHistory::FromArchive(MarkedArchive(700, {649, 650}));
    // From draw 50 there are 700 - 50 = 650 draws, and the 600th is draw 649. The line falls to
    // -599 over 599 misses, then the hit in 649 lifts it to -593. A hit taken from draw 650 would
    // mean that the limit had slipped.
    const TrendSeriesResult trend = TrendSeries(history.DrawArchive(), 50, kMarked);
    EXPECT_EQ(trend.span, 650);
    EXPECT_EQ(trend.plotted, 600);
    EXPECT_EQ(trend.end, 649);
    ASSERT_EQ(trend.values.size(), 600u);
    EXPECT_EQ(trend.values[598], -599);
    EXPECT_EQ(trend.values[599], -599 + 6);
}

TEST(TrendSeries, NeverDrawnFallsOnePerDraw) {
    const DrawHistory history = DrawHistory::FromArchive(MarkedArchive(700, {}));
    const TrendSeriesResult trend = TrendSeries(history.DrawArchive(), 200, kMarked);
    // 500 draws stay below the limit of 600, so span and plotted agree and the line reaches the
    // newest draw, 699.
    EXPECT_EQ(trend.span, 500);
    EXPECT_EQ(trend.plotted, 500);
    EXPECT_EQ(trend.end, 699);
    for (int i = 1; i <= trend.plotted; ++i) ASSERT_EQ(trend.values[i - 1], -i);
}

TEST(TrendEndDateText, TwoBlanksAfterTheWeekday) {
    EXPECT_EQ(TrendEndDateText(435), "Wednesday  February 26, 1997");
    EXPECT_EQ(TrendEndDateText(0), "Friday  November 18, 1994");
}

}  // namespace
}  // namespace kelvara
