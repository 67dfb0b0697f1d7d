/*
 * Checks the histogram of skips, the numbers of draws that pass between two appearances of a
 * number. Each appearance inside the span adds one to the cell of the skip before it, and the
 * draws since the last appearance add one more unless the newest draw holds the number. Cell 99
 * also takes the longer skips. Marked archives pin down the edges, and the built-in history checks
 * the totals.
 */
#include "analysis/skip_histogram.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "analysis/frequency_counts.h"
#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using test_support::kMarked;
using test_support::MarkedArchive;

struct SkipCase {
    const char* name;
    int drawCount;
    std::set<int> appearances;  // draw indices that hold the tested number
    // 1 to 5 stand for the last 200, 100, 50, 25 and 10 draws, 6 for the whole archive.
    int span;
    std::map<int, int> cells;  // every cell not named is 0
    friend void PrintTo(const SkipCase& row, std::ostream* os) { *os << row.name; }
};

class SkipHistogramCases : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipHistogramCases, Cells) {
    const SkipCase& c = GetParam();
    const SkipHistogram cells =
        ComputeSkipHistogram(MarkedArchive(c.drawCount, c.appearances), kMarked, c.span);
    SkipHistogram expected{};
    for (auto [cell, count] : c.cells) expected[cell] = count;
    EXPECT_EQ(cells, expected);
}

// Trace of skip_reaches_before_span: the span covers draws 290 to 299. Draw 295 follows 250 with
// 295 - 250 - 1 = 44 draws between them, and 299 - 295 = 4 draws have passed since. Draw 250 lies
// before the span, so its own skip is not counted.
INSTANTIATE_TEST_SUITE_P(
    SkipHistogram, SkipHistogramCases,
    testing::Values(
        // 250 after a lead-in of 250, 251 right after it, then 48 draws up to the newest.
        SkipCase{"consecutive_draws", 300, {250, 251}, 1, {{99, 1}, {0, 1}, {48, 1}}},
        SkipCase{"lead_in_of_first_draw_all", 300, {0, 10}, 6, {{0, 1}, {9, 1}, {99, 1}}},
        SkipCase{"appearances_before_span", 300, {0, 10}, 1, {{99, 1}}},
        SkipCase{"skip_98_row_9_column_8", 200, {100, 199}, 1, {{99, 1}, {98, 1}}},
        SkipCase{"skip_99_and_in_newest", 201, {100, 200}, 1, {{99, 2}}},
        SkipCase{"never_drawn", 300, {}, 1, {{99, 1}}},
        SkipCase{"never_drawn_all", 300, {}, 6, {{99, 1}}},
        // An appearance in the span keeps the skip that reaches back before it.
        SkipCase{"skip_reaches_before_span", 300, {250, 295}, 5, {{44, 1}, {4, 1}}},
        SkipCase{"only_the_current_skip", 300, {250}, 5, {{49, 1}}},
        SkipCase{"span_first_draw_counted", 300, {150, 200}, 2, {{49, 1}, {99, 1}}},
        SkipCase{"span_before_first_draw", 300, {150, 199}, 2, {{99, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkipHistogram, BuiltInNumber7OverTenDrawsIsOnlyTheCurrentSkip) {
    const SkipHistogram cells = ComputeSkipHistogram(BuiltInHistory().DrawArchive(), 7, 5);
    SkipHistogram expected{};
    expected[50] = 1;  // last drawn at 385, none of 426..435 holds it
    EXPECT_EQ(cells, expected);
}

TEST(SkipHistogram, CellsSumToAppearancesInSpanAndTheCurrentSkip) {
    const DrawHistory history = BuiltInHistory();
    const auto& archive = history.DrawArchive();
    const int drawCount = history.DrawCount();
    for (int number = 1; number <= 35; ++number) {
        for (int span = 1; span <= kAllDrawsSpan; ++span) {
            // For span 5 this is 436 - 10 = 426. The span of all draws starts at 0 and does not
            // look up SpanLength.
            const int first = span == kAllDrawsSpan ? 0 : drawCount - SpanLength[span];
            // The current skip counts only if the newest draw lacks the number.
            int expected = archive.back().Contains(number) ? 0 : 1;
            for (int i = first; i < drawCount; ++i) expected += archive[i].Contains(number);
            const SkipHistogram cells = ComputeSkipHistogram(archive, number, span);
            EXPECT_EQ(std::accumulate(cells.begin(), cells.end(), 0), expected)
                << "number " << number << " span " << span;
        }
    }
}

}  // namespace
}  // namespace kelvara
