/*
 * Checks the straight line fitted to a number's hits over the newest draws, and the padded texts
 * written from it. Synthetic draws put the marked number in chosen slots, BuildHitSeries turns
 * them into a series indexed by slot, and AnalyseRegressionSpan fits the part of it that ends at
 * slot 200. The fillers never hold the marked number, so the expected lines can be worked out by
 * hand. The built-in history then serves to compare the frequencies with CountNumbers and to test
 * sums that cancel.
 */
#include "analysis/regression.h"

#include <gtest/gtest.h>

#include "analysis/frequency_counts.h"
#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using test_support::kMarked;
using test_support::MarkedRecentDraws;

struct TextCase {
    const char* name;
    std::set<int> hitSlots;  // RecentDraws slots that hold the tested number
    // An index from 1 to kSpanCount and not a number of draws: span 5 covers the ten slots 191 to
    // 200.
    int span;
    const char* frequencyText;
    const char* regressionFactorText;
    const char* correlationText;
    const char* determinationText;
    friend void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }
};

class RegressionTexts : public testing::TestWithParam<TextCase> {};

// The texts are compared with their padding, so a changed column width fails here even when the
// value is right.
TEST_P(RegressionTexts, AsTheChartWritesThem) {
    const TextCase& c = GetParam();
    const HitSeries hits = BuildHitSeries(MarkedRecentDraws(c.hitSlots), kMarked);
    const RegressionResult r = AnalyseRegressionSpan(hits, c.span);
    EXPECT_EQ(r.frequencyText, c.frequencyText);
    EXPECT_EQ(r.regressionFactorText, c.regressionFactorText);
    EXPECT_EQ(r.correlationText, c.correlationText);
    EXPECT_EQ(r.determinationText, c.determinationText);
}

// For the newest slot alone, positions 1 to 10 have mean 5.5 and squared deviations of 82.5, so
// the slope is 4.5/82.5 = 0.054545, written times 1000 as 54.55. The correlation is 4.5 /
// sqrt(82.5 x 0.9) = 0.5222 and its square 27.273%. A hit in the oldest slot mirrors the signs.
// With no hits or only hits the series does not vary, so the correlation is undefined and dashes
// are written.
INSTANTIATE_TEST_SUITE_P(
    Regression, RegressionTexts,
    testing::Values(
        TextCase{"never_drawn_span1", {}, 1, " 0.00%", "   0.00", "  --.---", "{--.---%}"},
        TextCase{"never_drawn_span3", {}, 3, " 0.00%", "   0.00", "  --.---", "{--.---%}"},
        TextCase{"never_drawn_span5", {}, 5, " 0.00%", "   0.00", "  --.---", "{--.---%}"},
        // Drawn before the span only: the span itself never holds it.
        TextCase{
            "drawn_before_span5", {1, 100, 190}, 5, " 0.00%", "   0.00", "  --.---", "{--.---%}"},
        TextCase{"newest_only_span5", {200}, 5, "10.00%", "  54.55", "  0.5222", "{27.273%}"},
        TextCase{"oldest_only_span5", {191}, 5, "10.00%", " -54.55", " -0.5222", "{27.273%}"},
        TextCase{"five_newest_span5",
                 {196, 197, 198, 199, 200},
                 5,
                 "50.00%",
                 " 151.52",
                 "  0.8704",
                 "{75.758%}"},
        TextCase{"every_draw_span5",
                 {191, 192, 193, 194, 195, 196, 197, 198, 199, 200},
                 5,
                 "100.00%",
                 "   0.00",
                 "  --.---",
                 "{--.---%}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Regression, NewestOnlyLine) {
    const HitSeries hits = BuildHitSeries(MarkedRecentDraws({200}), kMarked);
    const RegressionResult r = AnalyseRegressionSpan(hits, 5);
    EXPECT_EQ(r.n, 10);
    EXPECT_EQ(r.firstSlot, 191);
    // Positions count from 1 within the span, whatever its first slot, so their mean over ten
    // draws is 55/10.
    EXPECT_DOUBLE_EQ(r.meanPosition, 5.5);
    EXPECT_DOUBLE_EQ(r.frequency, 0.1);
    EXPECT_DOUBLE_EQ(r.slope, 4.5 / 82.5);
    // The line passes through the mean point: 0.1 - 5.5 x 4.5/82.5 = 0.1 - 0.3 = -0.2.
    EXPECT_DOUBLE_EQ(r.intercept, -0.2);
    // The line's value at the last position: -0.2 + 10 x 0.054545 = 0.34545.
    EXPECT_NEAR(r.endValue, 0.34545, 1e-5);
    ASSERT_TRUE(r.correlation.has_value());
    EXPECT_NEAR(*r.correlation, 0.5222, 1e-4);
}

TEST(Regression, NeverDrawnLineIsFlatAtZero) {
    const HitSeries hits = BuildHitSeries(MarkedRecentDraws({}), kMarked);
    for (int span = 1; span <= kSpanCount; ++span) {
        const RegressionResult r = AnalyseRegressionSpan(hits, span);
        EXPECT_EQ(r.slope, 0.0) << span;
        EXPECT_EQ(r.intercept, 0.0) << span;
        EXPECT_EQ(r.endValue, 0.0) << span;
        // Without any hit the variance is zero, so the correlation must stay empty and not become
        // a division by zero.
        EXPECT_FALSE(r.correlation.has_value()) << span;
    }
}

// Slot 200 belongs to every span, so one more hit there adds exactly one over the span's length.
// The hits in slots 50 and 150 are in both series and cancel in the difference.
TEST(Regression, NewestHitRaisesEverySpan) {
    const HitSeries without = BuildHitSeries(MarkedRecentDraws({50, 150}), kMarked);
    const HitSeries with = BuildHitSeries(MarkedRecentDraws({50, 150, 200}), kMarked);
    for (int span = 1; span <= kSpanCount; ++span) {
        EXPECT_NEAR(AnalyseRegressionSpan(with, span).frequency -
                        AnalyseRegressionSpan(without, span).frequency,
                    1.0 / SpanLength[span], 1e-12)
            << span;
    }
}

// The hit series and the frequency counts must agree on the built-in history.
TEST(Regression, FrequencyIsTheCountOverTheSpan) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    for (int number = 1; number <= 35; ++number) {
        const HitSeries hits = BuildHitSeries(recent, number);
        // Slots start at 1, so element 0 stands for no draw and must not count as a hit.
        EXPECT_EQ(hits[0], 0);
        for (int span = 1; span <= kSpanCount; ++span) {
            // Both ends are included, which makes the counted slots the same ones that the span's
            // line is fitted to.
            const NumberCounts counts = CountNumbers(recent, SpanFirstSlot[span], 200);
            EXPECT_DOUBLE_EQ(AnalyseRegressionSpan(hits, span).frequency,
                             static_cast<double>(counts[number]) / SpanLength[span]);
        }
    }
}

TEST(FixedText, RoundsPadsAndDropsTheSignOfZero) {
    EXPECT_EQ(FixedText(0.5222329, 4, 8), "  0.5222");
    // The value rounds to zero, and the minus sign that plain formatting would keep is dropped.
    EXPECT_EQ(FixedText(-0.00001, 2, 7), "   0.00");
    EXPECT_EQ(FixedText(-0.006, 2, 7), "  -0.01");
    EXPECT_EQ(FixedText(100, 2, 5), "100.00");  // longer than the width: nothing cut
}

// Sums that cancel are 0, not a rounding's remainder: in the built-in history's last 10 draws
// number 3's line runs through the origin (intercept -2.8e-17 as computed) and number 27's is
// flat (slope 5.4e-18).
TEST(Regression, ValuesZeroWithinRoundingAreZero) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    // Compared exactly, since a tolerance would let the tiny remainder pass.
    EXPECT_EQ(AnalyseRegressionSpan(BuildHitSeries(recent, 3), 5).intercept, 0.0);
    // The slope is not zero, so only the intercept cancels: the mean is 0.2, and 5.5 x 0.4/11 is
    // 0.2 too.
    EXPECT_NEAR(AnalyseRegressionSpan(BuildHitSeries(recent, 3), 5).slope, 0.4 / 11, 1e-15);
    EXPECT_EQ(AnalyseRegressionSpan(BuildHitSeries(recent, 27), 5).slope, 0.0);
    // A flat line ends at its mean, here two hits in ten draws.
    EXPECT_EQ(AnalyseRegressionSpan(BuildHitSeries(recent, 27), 5).endValue, 0.2);
}

}  // namespace
}  // namespace kelvara
