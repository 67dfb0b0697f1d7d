// The frequency chart as painted: counts from the first draw to the chosen one on a real
// valued scale with its accumulated offsets, the "From:" and "To:" lines, and the chart of
// equal counts.
#include <QImage>
#include <string>
#include <vector>

#include "analysis/frequency_chart.h"
#include "bar_chart_probe.h"
#include "history/draw_calendar.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// Seven draws that hold every number once.
std::vector<DrawRecord> EveryNumberOnce() {
    std::vector<DrawRecord> draws;
    for (int d = 0; d < 7; ++d) {
        const int first = 5 * d + 1;
        draws.push_back(Draw(first, first + 1, first + 2, first + 3, first + 4));
    }
    return draws;
}

class FrequencyChartTest : public ShellTest {
  protected:
    // The chart opened from its date selection view, then repainted at the chosen draw.
    QImage& PaintAt(DrawIndex cursor) {
        AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyChart);
        Model().SelectDraw(ViewState::ChartDateSelection, cursor);
        return Repainted(window);
    }
};

TEST_F(FrequencyChartTest, FirstDrawAloneGivesOneLabelledTick) {
    const QImage& image = PaintAt(0);
    // Counts 0 and 1: 331 pixels a count, every value labelled.
    EXPECT_TRUE(TextAt(image, 3, 355, "   0", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 3, 16, "   1", palette::kPurple));
    for (int y = 5; y <= 354; ++y) {
        EXPECT_EQ(Pixel(image, 37, y) == ToQRgb(palette::kPurple), y == 24) << y;
    }
    EXPECT_EQ(Pixel(image, 35, 24), ToQRgb(palette::kPurple));
    const DrawRecord& first = Model().History().Draw(0);
    for (int n = 1; n <= 35; ++n) {
        EXPECT_EQ(BarTopRow(image, n, palette::kPurple), first.Contains(n) ? 24 : 354) << n;
    }
    EXPECT_EQ(Pixel(image, 41, 24), ToQRgb(palette::kMagenta));
    for (int y = 353; y <= 358; ++y) EXPECT_EQ(MagentaPixels(image, y, 41, 630), 0) << y;

    EXPECT_TRUE(TextAt(image, 50, 5, "Number of Times Numbers Drawn", palette::kNavy));
    EXPECT_TRUE(TextAt(image, 5, 395, "From:", palette::kNavy));
    EXPECT_TRUE(TextAt(image, 22, 415, "To:", palette::kNavy));
    EXPECT_TRUE(TextAt(image, 51, 395, "Friday November 18, 1994", palette::kBlue));
    EXPECT_TRUE(TextAt(image, 51, 415, "Friday November 18, 1994      (1 Draw)", palette::kBlue));
    EXPECT_TRUE(TextAt(image, 157, 376, "7", palette::kYellow));
}

TEST_F(FrequencyChartTest, NewestDrawCountsTheWholeHistory) {
    // The chart's date selection opens on the newest draw.
    const QImage& image = Repainted(OpenByButtons(ViewState::FrequencyChart));
    ASSERT_EQ(Model().CalendarCursor(), 435);
    EXPECT_TRUE(
        TextAt(image, 51, 415, "Wednesday February 26, 1997   (436 Draws)", palette::kBlue));

    const FrequencyChartCounts chart = ComputeFrequencyChart(Model().History().DrawArchive(), 435);
    const int lo = chart.range.lowest;
    const int hi = chart.range.highest;
    ASSERT_GT(hi - lo, 16) << "the case needs a scale below 16 pixels a count";
    const double scale = 331.0 / (hi - lo);
    const int step = static_cast<int>(16.0 / scale) + 1;
    EXPECT_TRUE(TextAt(image, 3, 355,
                       std::string(4 - std::to_string(lo).size(), ' ') + std::to_string(lo),
                       palette::kPurple));
    // The offsets of values lo + k truncate k times the real scale: every step-th value
    // labelled with a long tick, the others a short one. (k below the last, where the sum of
    // the scale may fall either side of a whole pixel.)
    for (int k = 1; k < hi - lo; ++k) {
        const int y = static_cast<int>(k * scale);
        if (y >= 335) break;
        SCOPED_TRACE(k);
        const int v = lo + k;
        EXPECT_EQ(Pixel(image, 37, 355 - y), ToQRgb(palette::kPurple));
        const bool labelled = v % step == 0;
        EXPECT_EQ(Pixel(image, 35, 355 - y) == ToQRgb(palette::kPurple), labelled);
        if (!labelled) continue;
        EXPECT_TRUE(TextAt(image, 3, 347 - y, "  " + std::to_string(v), palette::kPurple));
    }
    for (int n = 1; n <= 35; ++n) {
        SCOPED_TRACE(n);
        const int top = BarTopRow(image, n, palette::kPurple);
        const int count = chart.counts[n];
        if (count == lo) {
            EXPECT_EQ(top, 354);
            EXPECT_NE(Pixel(image, BarColumn(n) - 3, 356), ToQRgb(palette::kMagenta));
        } else if (count == hi) {
            // About 331 pixels: the product of the range and its scale may fall short of it.
            EXPECT_TRUE(top == 24 || top == 25) << top;
        } else {
            EXPECT_EQ(top, 355 - static_cast<int>((count - lo) * scale));
        }
    }
}

// Every number drawn equally often would divide the chart's height by zero: the chart shows
// it as a range of one count, every bar a stub.
TEST_F(FrequencyChartTest, EqualCountsDrawEveryBarAsAStub) {
    std::vector<DrawRecord> archive = EveryNumberOnce();
    archive.resize(200, Draw(1, 2, 3, 4, 5));
    Restart(DrawHistory::FromArchive(std::move(archive)));
    const QImage& image = PaintAt(6);
    EXPECT_TRUE(TextAt(image, 3, 355, "   1", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 3, 16, "   2", palette::kPurple));
    for (int n = 1; n <= 35; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kPurple), 354) << n;
    for (int y = 5; y <= 358; ++y) EXPECT_EQ(MagentaPixels(image, y, 41, 630), 0) << y;
    EXPECT_TRUE(TextAt(image, 51, 415, DrawSpanText(6), palette::kBlue));
}

// Over 28,000 draws the counts run to four figures: 1..5 drawn 4001 times, 6..10 3999 times,
// the others 4000.
TEST_F(FrequencyChartTest, LongestHistoryIsCountedToItsNewestDraw) {
    std::vector<DrawRecord> archive;
    const std::vector<DrawRecord> once = EveryNumberOnce();
    for (int i = 0; i < DrawHistory::kMaxDraws; ++i) archive.push_back(once[i % 7]);
    archive[1] = once[0];
    Restart(DrawHistory::FromArchive(std::move(archive)));
    const QImage& image = PaintAt(DrawHistory::kMaxDraws - 1);

    const std::string to = DrawSpanText(DrawHistory::kMaxDraws - 1);
    EXPECT_TRUE(to.ends_with(" (28000 Draws)")) << to;
    EXPECT_TRUE(TextAt(image, 51, 415, to, palette::kBlue));
    // 331 / 2 = 165.5 pixels a count.
    EXPECT_TRUE(TextAt(image, 3, 355, "3999", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 3, 347 - 165, "4000", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 3, 347 - 331, "4001", palette::kPurple));
    for (int n = 1; n <= 35; ++n) {
        const int expected = n <= 5 ? 355 - 331 : n <= 10 ? 354 : 355 - 165;
        EXPECT_EQ(BarTopRow(image, n, palette::kPurple), expected) << n;
    }
}

}  // namespace
}  // namespace kelvara::test_support
