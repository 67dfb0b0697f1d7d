// The frequency analyzer as painted: its count scale and labels, the bars from the lowest
// count with their stubs and dotted guide lines, and the span buttons.
#include <QImage>
#include <numeric>
#include <string>
#include <vector>

#include "bar_chart_probe.h"
#include "shell_fixture.h"
#include "views/command_ids.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// Number 7 drawn 40 times, 20 drawn 18 times, the others 28 or 29 times: 200 draws.
Counts From18To40() {
    Counts counts{};
    for (int n = 1; n <= 35; ++n) counts[n] = n <= 19 ? 29 : 28;
    counts[7] = 40;
    counts[20] = 18;
    return counts;
}

// Over 10 draws: number 1 drawn 4 times, 34 and 35 never, the others once or twice.
Counts From0To4() {
    Counts counts{};
    for (int n = 2; n <= 33; ++n) counts[n] = n <= 15 ? 2 : 1;
    counts[1] = 4;
    return counts;
}

class FrequencyAnalyzerTest : public ShellTest {
  protected:
    QImage& PaintWith(const RecentDraws& recent) {
        AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyAnalyzer);
        Model().UseRecentDraws(recent);
        return Repainted(window);
    }
};

TEST_F(FrequencyAnalyzerTest, CountsFrom18To40GiveScale15AndLabelStep2) {
    const Counts counts = From18To40();
    ASSERT_EQ(std::accumulate(counts.begin() + 1, counts.end(), 0), 1000);
    const QImage& image = PaintWith(RecentEndingWith(DrawsWithCounts(counts)));

    EXPECT_TRUE(TextAt(image, 500, 5, "Past 200 Draws", palette::kDarkRed));
    EXPECT_TRUE(TextAt(image, 8, 350, " 18", palette::kNavy));
    // Values 19..40 at 15 pixels a count: the even ones labelled with a long tick, the odd
    // ones a short tick only.
    for (int v = 19; v <= 40; ++v) {
        const int h = (v - 18) * 15;
        const int y = 355 - h;
        SCOPED_TRACE(v);
        EXPECT_EQ(Pixel(image, 37, y), ToQRgb(palette::kPurple));
        EXPECT_EQ(Pixel(image, 38, y), ToQRgb(palette::kPurple));
        if (v % 2 == 0) {
            EXPECT_TRUE(
                TextAt(image, 8, 347 - h, std::to_string(v).insert(0, " "), palette::kNavy));
            EXPECT_EQ(Pixel(image, 35, y), ToQRgb(palette::kPurple));
        } else {
            EXPECT_EQ(Pixel(image, 35, y), ToQRgb(palette::kLightGrey));
            EXPECT_EQ(Pixel(image, 36, y), ToQRgb(palette::kLightGrey));
        }
    }
    // The next step (41 at h = 345) is past the last tick.
    EXPECT_EQ(Pixel(image, 37, 10), ToQRgb(palette::kLightGrey));

    // The bar of 7 (40 times) reaches y = 25, its dotted guide line from x = 41.
    EXPECT_EQ(BarTopRow(image, 7, palette::kPurple), 25);
    EXPECT_EQ(Pixel(image, 41, 25), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 42, 25), ToQRgb(palette::kLightGrey));
    EXPECT_EQ(Pixel(image, 159, 25), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 162, 24), ToQRgb(palette::kLightGrey));
    // A number drawn 29 times: 11 counts above the lowest.
    EXPECT_EQ(BarTopRow(image, 1, palette::kPurple), 355 - 11 * 15);
    // 20, at the lowest count, is a stub on the axis; no guide line runs along the axis.
    EXPECT_EQ(BarTopRow(image, 20, palette::kPurple), 354);
    EXPECT_EQ(MagentaPixels(image, 356, 41, 630), 0);
    EXPECT_EQ(MagentaPixels(image, 355, 41, 630), 0);

    // The labels in yellow, each number a column of two characters.
    EXPECT_TRUE(TextAt(image, 157, 363, " ", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 157, 376, "7", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 605, 363, "3", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 605, 376, "5", palette::kYellow));
}

TEST_F(FrequencyAnalyzerTest, CountsFrom0To4OverTenDrawsLabelEveryCount) {
    AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyAnalyzer);
    Model().UseRecentDraws(RecentEndingWith(DrawsWithCounts(From0To4())));
    Click(window, kSpanButtons.IdOf(5));
    const QImage& image = Painted(window);

    EXPECT_EQ(Model().DrawsToTest(), 5);
    EXPECT_TRUE(TextAt(image, 500, 5, "Past 10 Draws", palette::kDarkRed));
    EXPECT_TRUE(TextAt(image, 8, 350, "  0", palette::kNavy));
    // 331 / 4 gives 82 pixels a count.
    for (int v = 1; v <= 4; ++v) {
        const int h = 82 * v;
        SCOPED_TRACE(v);
        EXPECT_TRUE(TextAt(image, 8, 347 - h, "  " + std::to_string(v), palette::kNavy));
        EXPECT_EQ(Pixel(image, 35, 355 - h), ToQRgb(palette::kPurple));
    }
    EXPECT_EQ(BarTopRow(image, 1, palette::kPurple), 355 - 4 * 82);
    EXPECT_EQ(BarTopRow(image, 2, palette::kPurple), 355 - 2 * 82);
    EXPECT_EQ(BarTopRow(image, 20, palette::kPurple), 355 - 82);
    // Both numbers at the lowest count are stubs without guide lines.
    EXPECT_EQ(BarTopRow(image, 34, palette::kPurple), 354);
    EXPECT_EQ(BarTopRow(image, 35, palette::kPurple), 354);
    EXPECT_EQ(MagentaPixels(image, 356, 41, 630), 0);
    // A lower number's bar stays over the guide lines of higher numbers that cross it.
    EXPECT_EQ(Pixel(image, BarColumn(1), 355 - 82), ToQRgb(palette::kPurple));
}

// Every counted number at the same count would divide the chart's height by zero: the
// chart shows it as a range of one count, every bar a stub.
TEST_F(FrequencyAnalyzerTest, EqualCountsDrawEveryBarAsAStub) {
    // Seven draws hold every number once; three records of the span hold no number.
    std::vector<DrawRecord> tenDraws;
    for (int d = 0; d < 7; ++d)
        tenDraws.push_back(Draw(5 * d + 1, 5 * d + 2, 5 * d + 3, 5 * d + 4, 5 * d + 5));
    for (int d = 0; d < 3; ++d) tenDraws.push_back(DrawRecord{});
    AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyAnalyzer);
    Model().UseRecentDraws(RecentEndingWith(tenDraws));
    Click(window, kSpanButtons.IdOf(5));
    const QImage& image = Painted(window);

    EXPECT_TRUE(TextAt(image, 8, 350, "  1", palette::kNavy));
    EXPECT_TRUE(TextAt(image, 8, 347 - 331, "  2", palette::kNavy));
    for (int n = 1; n <= 35; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kPurple), 354) << n;
    for (int y = 5; y <= 356; ++y) EXPECT_EQ(MagentaPixels(image, y, 41, 630), 0) << y;
}

struct SpanCase {
    const char* name;
    int span;
    const char* title;
    friend void PrintTo(const SpanCase& row, std::ostream* os) { *os << row.name; }
};

class FrequencySpanTest : public FrequencyAnalyzerTest,
                          public ::testing::WithParamInterface<SpanCase> {};

TEST_P(FrequencySpanTest, SpanButtonSetsDrawsToTestAndRepaints) {
    AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyAnalyzer);
    EXPECT_EQ(Model().DrawsToTest(), 1);
    Click(window, kSpanButtons.IdOf(GetParam().span == 1 ? 5 : 1));
    Painted(window);
    Click(window, kSpanButtons.IdOf(GetParam().span));
    EXPECT_EQ(Model().DrawsToTest(), GetParam().span);
    EXPECT_TRUE(TextAt(Painted(window), 500, 5, GetParam().title, palette::kDarkRed));
}

INSTANTIATE_TEST_SUITE_P(Spans, FrequencySpanTest,
                         ::testing::Values(SpanCase{"Draws200", 1, "Past 200 Draws"},
                                           SpanCase{"Draws100", 2, "Past 100 Draws"},
                                           SpanCase{"Draws50", 3, "Past 50 Draws"},
                                           SpanCase{"Draws25", 4, "Past 25 Draws"},
                                           SpanCase{"Draws10", 5, "Past 10 Draws"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long history is charted from its last 200 draws.
TEST_F(FrequencyAnalyzerTest, LongHistoryIsChartedFromItsLast200Draws) {
    std::vector<DrawRecord> archive(DrawHistory::kMaxDraws - 200, Draw(1, 2, 3, 4, 5));
    const std::vector<DrawRecord> last = DrawsWithCounts(From18To40());
    archive.insert(archive.end(), last.begin(), last.end());
    Restart(DrawHistory::FromArchive(std::move(archive)));
    const QImage& image = Repainted(OpenByButtons(ViewState::FrequencyAnalyzer));

    EXPECT_TRUE(TextAt(image, 8, 350, " 18", palette::kNavy));
    EXPECT_TRUE(TextAt(image, 8, 347 - 330, " 40", palette::kNavy));
    EXPECT_EQ(BarTopRow(image, 7, palette::kPurple), 25);
    EXPECT_EQ(BarTopRow(image, 20, palette::kPurple), 354);
}

}  // namespace
}  // namespace kelvara::test_support
