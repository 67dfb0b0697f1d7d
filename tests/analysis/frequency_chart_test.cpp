/*
 * Checks the running count of how often each number was drawn from draw 0 up to a cursor draw, on
 * the built-in history. The expected figures come from known draws or from the difference between
 * two neighbouring counts, so a cursor that is off by one shows up. The lowest and highest count
 * travel with the counts and are checked alongside them.
 */
#include "analysis/frequency_chart.h"

#include <gtest/gtest.h>

#include <numeric>

#include "history/builtin_history.h"

namespace kelvara {
namespace {

TEST(FrequencyChart, FirstDrawOnly) {
    const FrequencyChartCounts chart = ComputeFrequencyChart(BuiltInHistory().DrawArchive(), 0);
    ArchiveCounts expected{};
    for (int n : {3, 16, 18, 28, 35}) expected[n] = 1;
    EXPECT_EQ(chart.counts, expected);
    EXPECT_EQ(chart.range, (CountRangeResult{0, 1}));
}

TEST(FrequencyChart, CursorDrawItselfIsCounted) {
    const DrawHistory history = BuiltInHistory();
    const auto& archive = history.DrawArchive();
    // Starts at 1 because the loop also counts up to cursor - 1; 435 is the newest draw.
    for (DrawIndex cursor : {1, 200, 435}) {
        ArchiveCounts difference = CountArchive(archive, cursor);
        const ArchiveCounts before = CountArchive(archive, cursor - 1);
        for (int n = 0; n <= 35; ++n) difference[n] -= before[n];
        ArchiveCounts expected{};
        for (auto n : archive[cursor].numbers) expected[n] = 1;
        EXPECT_EQ(difference, expected) << cursor;
    }
}

TEST(FrequencyChart, EveryDrawAtTheNewest) {
    const DrawHistory history = BuiltInHistory();
    const auto& archive = history.DrawArchive();
    const FrequencyChartCounts chart = ComputeFrequencyChart(archive, 435);
    // Indices 0 to 435 make 436 draws of five numbers each, 2180 in total.
    EXPECT_EQ(std::accumulate(chart.counts.begin(), chart.counts.end(), 0), 5 * 436);
    EXPECT_EQ(chart.counts[35], 74);
    EXPECT_EQ(chart.counts[7], 56);
    EXPECT_EQ(chart.range, CountRange(chart.counts, 0));
    EXPECT_LT(chart.range.lowest, chart.range.highest);
}

}  // namespace
}  // namespace kelvara
