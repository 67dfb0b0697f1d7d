/*
 * Checks the counting of the numbers drawn together with a tested number, from the first slot of a
 * span up to slot 200. The built-in history is tested by rules that hold for any draws, such as
 * agreement with the plain number counts and symmetry between two numbers. Small histories with a
 * marked number in chosen slots then give results that are known in full.
 */
#include "analysis/conjunction.h"

#include <gtest/gtest.h>

#include <numeric>

#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using test_support::kMarked;
using test_support::MarkedRecentDraws;

// Index 0 is added too, so a blank number counted by mistake would upset the sums below.
int Sum(const NumberCounts& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0);
}

TEST(Conjunction, BuiltInSumBoundAndDrawnRules) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    for (int span = 1; span <= kSpanCount; ++span) {
        const NumberCounts frequency = CountNumbers(recent, SpanFirstSlot[span], 200);
        for (int t = 1; t <= 35; ++t) {
            const ConjunctionResult r = CountCompanions(recent, t, SpanFirstSlot[span]);
            EXPECT_EQ(r.drawn, frequency[t]) << t << " span " << span;
            // Each draw that holds `t` brings exactly four other numbers.
            EXPECT_EQ(Sum(r.companions), 4 * r.drawn) << t << " span " << span;
            EXPECT_EQ(r.companions[0], 0);
            EXPECT_EQ(r.companions[t], 0);
            for (int n = 1; n <= 35; ++n) EXPECT_LE(r.companions[n], r.drawn);
        }
    }
}

TEST(Conjunction, BuiltInIsSymmetric) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    for (int span = 1; span <= kSpanCount; ++span) {
        for (int t = 1; t <= 35; ++t) {
            const ConjunctionResult rt = CountCompanions(recent, t, SpanFirstSlot[span]);
            // Starting at t + 1 compares each pair once: both counts come from the same draws,
            // those that hold `t` and `u` together.
            for (int u = t + 1; u <= 35; ++u) {
                const ConjunctionResult ru = CountCompanions(recent, u, SpanFirstSlot[span]);
                ASSERT_EQ(rt.companions[u], ru.companions[t]) << t << "," << u << " span " << span;
            }
        }
    }
}

TEST(Conjunction, NotDrawnInSpan) {
    // Slot 150 lies just before the span, so a start that is off by one would count it.
    const ConjunctionResult r = CountCompanions(MarkedRecentDraws({10, 150}), kMarked, 151);
    EXPECT_EQ(r.drawn, 0);
    EXPECT_EQ(r.companions, CompanionCounts{});
    EXPECT_EQ(CountRange(r.companions, kMarked), (CountRangeResult{0, 1}));
}

TEST(Conjunction, DrawnOnceGivesItsFourCompanions) {
    const RecentDraws recent = MarkedRecentDraws({195});
    const ConjunctionResult r = CountCompanions(recent, kMarked, 191);
    EXPECT_EQ(r.drawn, 1);
    CompanionCounts expected{};
    for (auto n : recent[195].numbers) expected[n] = 1;
    // The loop above also set the tested number, which is no companion of itself.
    expected[kMarked] = 0;
    EXPECT_EQ(r.companions, expected);
    EXPECT_EQ(Sum(r.companions), 4);
}

TEST(Conjunction, SpanSixIsEmpty) {
    // Despite the constant's name, this span counts nothing and does not fall back to the whole
    // history.
    const ConjunctionResult r =
        CountCompanions(BuildRecentDraws(BuiltInHistory()), 1, SpanFirstSlot[kAllDrawsSpan]);
    EXPECT_EQ(r.drawn, 0);
    EXPECT_EQ(r.companions, CompanionCounts{});
}

}  // namespace
}  // namespace kelvara
