// The regression chart as the user sees it: the hit lines on the time axis, the five result
// rows with their texts at their widths, the five regression lines, and the number buttons
// and menu that change the tested number.
#include <QImage>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../analysis/synthetic_draws.h"
#include "drawn_text_check.h"
#include "platform/device_context.h"
#include "shell_fixture.h"
#include "views/command_ids.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

const QRgb kPurple = qRgb(127, 0, 127);
const QRgb kLightGrey = qRgb(192, 192, 192);

// The five spans: length, first slot, row colour, row y, line base y.
struct Span {
    int n;
    int firstSlot;
    platform::Rgb colour;
    int rowY;
    int baseY;
};
const Span kSpans[] = {
    {200, 1, {0, 0, 255}, 18, 297},      {100, 101, {0, 127, 0}, 33, 263},
    {50, 151, {127, 127, 127}, 48, 229}, {25, 176, {255, 0, 0}, 63, 195},
    {10, 191, {255, 0, 255}, 78, 161},
};

int SlotX(int slot) {
    return 3 * slot + 18;
}

// The x of every purple pixel of a row across the client area.
std::vector<int> PurpleColumns(const QImage& image, int y) {
    std::vector<int> columns;
    for (int x = 3; x < 637; ++x) {
        if (Pixel(image, x, y) == kPurple) columns.push_back(x);
    }
    return columns;
}

// The hit lines crossing a row: each run of purple columns, no wider than a width-2 pen,
// must hold the x of its draw.
::testing::AssertionResult HitLinesAt(const QImage& image, int y, const std::vector<int>& xs) {
    std::vector<std::pair<int, int>> runs;
    for (int x : PurpleColumns(image, y)) {
        if (!runs.empty() && runs.back().second == x - 1) {
            runs.back().second = x;
        } else {
            runs.push_back({x, x});
        }
    }
    if (runs.size() != xs.size()) {
        return ::testing::AssertionFailure()
               << runs.size() << " hit lines at y " << y << ", expected " << xs.size();
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const auto [first, last] = runs[i];
        if (xs[i] < first || xs[i] > last || last - first >= 2) {
            return ::testing::AssertionFailure() << "hit line " << i << " covers " << first << ".."
                                                 << last << ", expected x " << xs[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class RegressionChartTest : public ShellTest {
  protected:
    // The view open on these last 200 draws, testing kMarked.
    QImage& PaintedOn(const RecentDraws& recent) {
        AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
        Model().UseRecentDraws(recent);
        Model().SetTestedNumber(kMarked);
        return Repainted(window);
    }
};

TEST_F(RegressionChartTest, NumberOnlyInTheNewestDrawHasOneHitLineAtThePresent) {
    const QImage& image = PaintedOn(MarkedRecentDraws({200}));
    // A width-2 line at x = 618 from y = 365 up to 95.
    for (int y : {96, 120, 200, 300, 365}) {
        EXPECT_EQ(Pixel(image, 618, y), kPurple) << "y " << y;
    }
    EXPECT_NE(Pixel(image, 618, 94), kPurple);
    EXPECT_NE(Pixel(image, 618, 366), kPurple);
    // Above the regression lines and below the rows only the hit lines are drawn.
    for (int y : {100, 120, 150}) EXPECT_TRUE(HitLinesAt(image, y, {618}));
}

TEST_F(RegressionChartTest, NumberOnlyInTheNewestDrawRaisesEveryLineTowardsThePresent) {
    const QImage& image = PaintedOn(MarkedRecentDraws({200}));
    for (const Span& span : kSpans) {
        // One hit at position n: a = -2/n, e = a + 6/(n + 1).
        const double a = -2.0 / span.n;
        const double e = a + 6.0 / (span.n + 1);
        const int leftY = span.baseY + static_cast<int>(270 * e) - static_cast<int>(270 * a);
        SCOPED_TRACE(span.n);
        EXPECT_GT(leftY, span.baseY);
        EXPECT_EQ(Pixel(image, SlotX(span.firstSlot), leftY), ToQRgb(span.colour));
        EXPECT_EQ(Pixel(image, 616, span.baseY), ToQRgb(span.colour));
    }
    // The 10-draw line: a = -0.2, e = 0.34545, so it starts 54 + 93 pixels below its base.
    EXPECT_EQ(Pixel(image, 591, 308), ToQRgb(kSpans[4].colour));
}

TEST_F(RegressionChartTest, NumberOnlyInTheNewestDrawShowsItsResultsInTheRowsColours) {
    const QImage& image = PaintedOn(MarkedRecentDraws({200}));
    const platform::Rgb magenta = kSpans[4].colour;
    EXPECT_TRUE(ShowsText(image, 10, 78, "Past 10 Draws", magenta));
    EXPECT_TRUE(ShowsText(image, 205, 78, "  54.55", magenta));
    EXPECT_TRUE(ShowsText(image, 310, 78, "  0.5222", magenta));
    EXPECT_TRUE(ShowsText(image, 370, 78, "{27.273%}", magenta));
    EXPECT_TRUE(ShowsText(image, 510, 78, "10.00%", magenta));
    EXPECT_TRUE(ShowsText(image, 570, 78, "{14.29%}", magenta));
    // Half a point in the 200 draws.
    EXPECT_TRUE(ShowsText(image, 510, 18, " 0.50%", kSpans[0].colour));
    EXPECT_TRUE(ShowsText(image, 10, 18, "Past 200 Draws", kSpans[0].colour));
}

TEST_F(RegressionChartTest, AbsentNumberHasNoHitLinesAndLevelLinesAtTheBaseHeights) {
    const QImage& image = PaintedOn(MarkedRecentDraws({}));
    for (int y = 95; y <= 365; y += 5) EXPECT_TRUE(PurpleColumns(image, y).empty()) << "y " << y;
    for (const Span& span : kSpans) {
        SCOPED_TRACE(span.n);
        const QRgb colour = ToQRgb(span.colour);
        const int left = SlotX(span.firstSlot);
        for (int x : {left, (left + 616) / 2, 616}) {
            EXPECT_EQ(Pixel(image, x, span.baseY), colour) << "x " << x;
            EXPECT_NE(Pixel(image, x, span.baseY - 3), colour) << "x " << x;
            EXPECT_NE(Pixel(image, x, span.baseY + 3), colour) << "x " << x;
        }
        EXPECT_TRUE(ShowsText(image, 205, span.rowY, "   0.00", span.colour));
        EXPECT_TRUE(ShowsText(image, 310, span.rowY, "  --.---", span.colour));
        EXPECT_TRUE(ShowsText(image, 370, span.rowY, "{--.---%}", span.colour));
        EXPECT_TRUE(ShowsText(image, 510, span.rowY, " 0.00%", span.colour));
    }
}

TEST_F(RegressionChartTest, FrequencyTextIsCutToSixCharacters) {
    // In every one of the ten newest draws: "100.00%" has seven characters.
    std::set<int> slots;
    for (int s = 191; s <= 200; ++s) slots.insert(s);
    const QImage& image = PaintedOn(MarkedRecentDraws(slots));
    const platform::Rgb magenta = kSpans[4].colour;
    EXPECT_TRUE(ShowsText(image, 510, 78, "100.00", magenta));
    platform::DeviceContext measure(const_cast<QImage&>(image));
    const int cut = 510 + measure.TextWidth("100.00");
    const int whole = 510 + measure.TextWidth("100.00%");
    for (int x = cut; x < whole && x < 570; ++x) {
        for (int y = 78; y < 78 + measure.FontHeight(); ++y) {
            EXPECT_EQ(Pixel(image, x, y), kLightGrey) << "the cut '%' shows at " << x << "," << y;
        }
    }
}

TEST_F(RegressionChartTest, HistoryLongerThan200DrawsShowsOnlyItsLast200) {
    // Draws 800..999 are the last 200: draw 799 is not shown, 800 is slot 1, 999 slot 200.
    Restart(DrawHistory::FromArchive(MarkedArchive(1000, {799, 800, 999})));
    AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
    Model().SetTestedNumber(kMarked);
    const QImage& image = Repainted(window);
    EXPECT_TRUE(HitLinesAt(image, 120, {21, 618}));
}

TEST_F(RegressionChartTest, LongestHistoryDrawsItsNewestDraw) {
    Restart(DrawHistory::FromArchive(MarkedArchive(28000, {27999})));
    AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
    Model().SetTestedNumber(kMarked);
    const QImage& image = Repainted(window);
    EXPECT_TRUE(HitLinesAt(image, 120, {618}));
    EXPECT_TRUE(ShowsText(image, 610, 3, "35", palette::kYellow));
}

TEST_F(RegressionChartTest, BuiltInHistoryHasAHitLineForEveryDrawOfTheNumberInItsLast200) {
    AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
    Choose(window, kNumberToTestItems.IdOf(7));
    const QImage& image = Painted(window);
    const std::vector<DrawRecord>& archive = Model().History().DrawArchive();
    const int first = static_cast<int>(archive.size()) - 200;
    int hits = 0;
    for (int s = 1; s <= 200; ++s) {
        const bool drawn = archive[first + s - 1].Contains(7);
        hits += drawn ? 1 : 0;
        EXPECT_EQ(Pixel(image, SlotX(s), 120) == kPurple, drawn) << "slot " << s;
    }
    EXPECT_GT(hits, 0);
    EXPECT_TRUE(ShowsText(image, 610, 3, " 7", palette::kYellow));
}

TEST_F(RegressionChartTest, ASteepLineLeavesTheChartUnclipped) {
    // 35 in the newest three of the 10 draws (x = 8, 9, 10): b = 10.5 / 82.5, a = -0.4,
    // e = a + 10b = 0.8727, so y0 = -108, y1 = 235 and the magenta line runs from
    // (591, 161 + 235 + 108 = 504), below the client area, up to (617,161): it crosses the
    // button row and the frame's bottom, near x = 591 + 26 (504 - y) / 343.
    const QImage& image = PaintedOn(MarkedRecentDraws({198, 199, 200}));
    const QRgb magenta = ToQRgb(kSpans[4].colour);
    for (const QPoint p : {QPoint(599, 400), QPoint(597, 420), QPoint(596, 439)}) {
        EXPECT_EQ(Pixel(image, p.x(), p.y()), magenta) << p.x() << "," << p.y();
    }
    // Over the result rows, where it meets its base.
    EXPECT_EQ(Pixel(image, 616, 161), magenta);
}

TEST_F(RegressionChartTest, NoPixelOfASteepLineSurvivesANumberChange) {
    // 35 in the newest three draws: the 10-draw line rises about 310 pixels over its 26, so
    // its left end lies below the chart, under the buttons.
    AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
    Model().UseRecentDraws(MarkedRecentDraws({198, 199, 200}));
    Model().SetTestedNumber(kMarked);
    Repainted(window);
    Click(window, kNumberUpButton);
    const QImage afterChange = Painted(window).copy();
    // The same number drawn on a fresh client area: every pixel must agree.
    const QImage& fresh = Repainted(window);
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            ASSERT_EQ(Pixel(afterChange, x, y), Pixel(fresh, x, y)) << "(" << x << "," << y << ")";
        }
    }
}

struct NumberCase {
    const char* name;
    int from;
    int command;  // a button id or a "Number to Test" item
    bool isMenu;
    int shown;
    friend void PrintTo(const NumberCase& row, std::ostream* os) { *os << row.name; }
};

class RegressionNumberTest : public RegressionChartTest,
                             public ::testing::WithParamInterface<NumberCase> {};

TEST_P(RegressionNumberTest, ShowsTheNewNumberAndItsHits) {
    const NumberCase& row = GetParam();
    AnalyzerWindow& window = OpenByButtons(ViewState::RegressionChart);
    // kMarked (35) only in the newest draw; the fillers never hold it.
    Model().UseRecentDraws(MarkedRecentDraws({200}));
    Model().SetTestedNumber(row.from);
    Repainted(window);
    if (row.isMenu) {
        Choose(window, row.command);
    } else {
        Click(window, row.command);
    }
    EXPECT_EQ(Model().TestedNumber(), row.shown);
    const QImage& image = Painted(window);
    char text[3];
    std::snprintf(text, sizeof text, "%2d", row.shown);
    EXPECT_TRUE(ShowsText(image, 610, 3, text, palette::kYellow));
    // The whole plot followed: the hit line of the newest draw is there for 35 only.
    EXPECT_EQ(Pixel(image, 618, 120) == kPurple, row.shown == kMarked);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RegressionNumberTest,
    ::testing::Values(NumberCase{"DownFromOneWrapsTo35", 1, kNumberDownButton, false, 35},
                      NumberCase{"UpFrom35WrapsToOne", 35, kNumberUpButton, false, 1},
                      NumberCase{"DownSteps", 12, kNumberDownButton, false, 11},
                      NumberCase{"UpStepsTo35", 34, kNumberUpButton, false, 35},
                      NumberCase{"MenuSets7", 35, kNumberToTestItems.IdOf(7), true, 7},
                      NumberCase{"MenuSets35", 1, kNumberToTestItems.IdOf(35), true, 35}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara::test_support
