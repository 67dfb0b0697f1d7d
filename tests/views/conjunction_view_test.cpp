// The conjunction view as painted and clicked: the hit test that remembers a click for the
// paint, the labels, drawn count and "Time"/"Times", the companion bars without a bar for
// the tested number, and the span buttons.
#include <QImage>
#include <string>
#include <vector>

#include "bar_chart_probe.h"
#include "shell_fixture.h"
#include "views/command_ids.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

const DrawRecord kWithout12 = Draw(31, 32, 33, 34, 35);
const DrawRecord kWith12 = Draw(12, 1, 2, 3, 4);

// The drawn count at (558,5), as far as "Drawn:", written after it at (510,5), leaves it
// showing.
::testing::AssertionResult DrawnCountIs(const QImage& image, const std::string& count) {
    return TextAt(image, 558, 5, count, palette::kYellow, 510 + TextWidthOf("Drawn:"));
}

// 12 drawn with 1, 2, 3 and 4 in slots 150..153 and in 195, 197 and 199: three times in the
// last 10 and 25 draws, six in the last 50, seven in the last 100 and 200.
RecentDraws TwelveSevenTimes() {
    RecentDraws recent = RecentEndingWith({}, kWithout12);
    for (int slot : {150, 151, 152, 153, 195, 197, 199}) recent[slot] = kWith12;
    return recent;
}

class ConjunctionTest : public ShellTest {
  protected:
    AnalyzerWindow& Open(const RecentDraws& recent, int tested) {
        AnalyzerWindow& window = OpenByButtons(ViewState::Conjunction);
        Model().UseRecentDraws(recent);
        Model().SetTestedNumber(tested);
        Repainted(window);
        return window;
    }
};

struct ClickCase {
    const char* name;
    int x, y;
    int selects;  // 0: the click is outside and nothing is redrawn
    friend void PrintTo(const ClickCase& row, std::ostream* os) { *os << row.name; }
};

class ConjunctionClickTest : public ConjunctionTest,
                             public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ConjunctionClickTest, ClickChoosesTheNumberOfItsColumnAtTheNextPaint) {
    const ClickCase& row = GetParam();
    AnalyzerWindow& window = Open(TwelveSevenTimes(), 20);
    // A mark that only a repaint removes.
    window.Window().BackingImage().setPixel(300, 200, qRgb(1, 2, 3));

    LeftClickAt(window, row.x, row.y);
    EXPECT_EQ(Model().TestedNumber(), 20) << "the paint makes the choice, not the click";
    const QImage& image = Painted(window);
    if (row.selects == 0) {
        EXPECT_EQ(Model().ConjunctionClickX(), 1000);
        EXPECT_EQ(Model().TestedNumber(), 20);
        EXPECT_EQ(Pixel(image, 300, 200), qRgb(1, 2, 3)) << "nothing was redrawn";
    } else {
        EXPECT_EQ(Model().ConjunctionClickX(), row.x);
        EXPECT_EQ(Model().TestedNumber(), row.selects);
        EXPECT_NE(Pixel(image, 300, 200), qRgb(1, 2, 3));
        EXPECT_TRUE(TextAt(image, 480, 5,
                           (row.selects < 10 ? " " : "") + std::to_string(row.selects),
                           palette::kYellow));
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, ConjunctionClickTest,
                         ::testing::Values(ClickCase{"LeftEdgeOf1", 55, 200, 1},
                                           ClickCase{"RightEdgeOf1", 70, 200, 1},
                                           ClickCase{"LeftEdgeOf2", 71, 200, 2},
                                           ClickCase{"RightEdgeOf35", 614, 200, 35},
                                           ClickCase{"TopRowOn12", 231, 31, 12},
                                           ClickCase{"BottomRowOn12", 246, 392, 12},
                                           ClickCase{"LeftOfTheColumns", 54, 200, 0},
                                           ClickCase{"RightOfTheColumns", 615, 200, 0},
                                           ClickCase{"AmongTheTopTexts", 231, 30, 0},
                                           ClickCase{"BelowTheLabels", 231, 393, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConjunctionTest, ClickOutsideCancelsAPendingClick) {
    AnalyzerWindow& window = Open(TwelveSevenTimes(), 20);
    LeftClickAt(window, 71, 200);
    LeftClickAt(window, 54, 200);
    Painted(window);
    EXPECT_EQ(Model().TestedNumber(), 20);
}

TEST_F(ConjunctionTest, ClickedNumberIsRecountedOverTheNewSpan) {
    AnalyzerWindow& window = Open(TwelveSevenTimes(), 20);
    LeftClickAt(window, 235, 200);
    const QImage& last200 = Painted(window);
    EXPECT_EQ(Model().TestedNumber(), 12);
    EXPECT_TRUE(TextAt(last200, 230, 5, "Past 200 Draws", palette::kDarkRed));
    EXPECT_TRUE(DrawnCountIs(last200, "  7"));

    Click(window, kSpanButtons.IdOf(5));
    const QImage& image = Painted(window);
    EXPECT_EQ(Model().DrawsToTest(), 5);
    EXPECT_EQ(Model().TestedNumber(), 12);
    EXPECT_TRUE(TextAt(image, 230, 5, "Past 10 Draws", palette::kDarkRed));
    EXPECT_TRUE(TextAt(image, 420, 5, "Number:", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 480, 5, "12", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 510, 5, "Drawn:", palette::kPurple));
    EXPECT_TRUE(DrawnCountIs(image, "  3"));
    EXPECT_TRUE(TextAt(image, 590, 5, "Times", palette::kPurple));
    // 12's label in yellow, the others in dark red.
    EXPECT_TRUE(TextAt(image, 237, 363, "1", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 237, 376, "2", palette::kYellow));
    EXPECT_TRUE(TextAt(image, 221, 376, "1", palette::kDarkRed));
    EXPECT_TRUE(TextAt(image, 61, 376, "1", palette::kDarkRed));

    // Companions 1..4 three times each: 317 / 3 gives 105 pixels a count, every count
    // labelled.
    EXPECT_TRUE(TextAt(image, 8, 348, "  0", palette::kPurple));
    for (int v = 1; v <= 3; ++v) {
        EXPECT_TRUE(TextAt(image, 8, 347 - 105 * v, "  " + std::to_string(v), palette::kPurple));
        EXPECT_EQ(Pixel(image, 36, 355 - 105 * v), ToQRgb(palette::kPurple));
    }
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kNavy), 355 - 315) << n;
    EXPECT_EQ(Pixel(image, 44, 40), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 43, 40), ToQRgb(palette::kLightGrey)) << "the guide starts at 44";
    EXPECT_EQ(BarTopRow(image, 20, palette::kNavy), 354);
    // No bar for the tested number.
    EXPECT_EQ(BarTopRow(image, 12, palette::kNavy), 355);
    EXPECT_TRUE(AllGrey(image, BarColumn(12) - 1, 41, BarColumn(12) + 2, 356));
}

TEST_F(ConjunctionTest, NumberDrawnOnceReadsTime) {
    const QImage& image = Repainted(Open(RecentEndingWith({kWith12}, kWithout12), 12));
    EXPECT_TRUE(DrawnCountIs(image, "  1"));
    EXPECT_TRUE(TextAt(image, 590, 5, "Time", palette::kPurple));
    const int after = 590 + TextWidthOf("Time");
    EXPECT_TRUE(AllGrey(image, after, 5, after + TextWidthOf("s"), 19)) << "not \"Times\"";
    // Four numbers one unit (317 pixels) above the rest.
    for (int n = 1; n <= 35; ++n) {
        if (n == 12) continue;
        EXPECT_EQ(BarTopRow(image, n, palette::kNavy), n <= 4 ? 355 - 317 : 354) << n;
    }
}

TEST_F(ConjunctionTest, NumberNotDrawnShowsStubsAndOneLabelledTick) {
    const QImage& image = Repainted(Open(RecentEndingWith({}, kWithout12), 12));
    EXPECT_TRUE(DrawnCountIs(image, "  0"));
    EXPECT_TRUE(TextAt(image, 590, 5, "Times", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 8, 348, "  0", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 8, 347 - 317, "  1", palette::kPurple));
    // The only tick is the labelled one.
    for (int y = 5; y <= 354; ++y) {
        EXPECT_EQ(Pixel(image, 37, y) == ToQRgb(palette::kPurple), y == 38) << y;
    }
    for (int n = 1; n <= 35; ++n) {
        if (n == 12) continue;
        EXPECT_EQ(BarTopRow(image, n, palette::kNavy), 354) << n;
    }
    for (int y = 5; y <= 356; ++y) EXPECT_EQ(MagentaPixels(image, y, 44, 630), 0) << y;
}

// Every companion at the same count would divide the chart's height by zero: the chart
// shows it as a range of one count, every bar a stub.
TEST_F(ConjunctionTest, EqualCompanionCountsDrawEveryBarAsAStub) {
    // 1 drawn 17 times, each time with the next four of 2..35 in turn: every other number
    // twice alongside it.
    std::vector<DrawRecord> draws;
    auto other = [](int i) { return i % 34 + 2; };
    for (int k = 0; k < 17; ++k) {
        draws.push_back(
            Draw(1, other(4 * k), other(4 * k + 1), other(4 * k + 2), other(4 * k + 3)));
    }
    const QImage& image = Repainted(Open(RecentEndingWith(draws, Draw(2, 3, 4, 5, 6)), 1));

    EXPECT_TRUE(DrawnCountIs(image, " 17"));
    EXPECT_TRUE(TextAt(image, 8, 348, "  2", palette::kPurple));
    EXPECT_TRUE(TextAt(image, 8, 347 - 317, "  3", palette::kPurple));
    for (int n = 2; n <= 35; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kNavy), 354) << n;
    for (int y = 5; y <= 356; ++y) EXPECT_EQ(MagentaPixels(image, y, 44, 630), 0) << y;
}

struct SpanCase {
    const char* name;
    int span;
    const char* title;
    const char* drawn;  // how many times 12 was drawn in the span
    friend void PrintTo(const SpanCase& row, std::ostream* os) { *os << row.name; }
};

class ConjunctionSpanTest : public ConjunctionTest,
                            public ::testing::WithParamInterface<SpanCase> {};

TEST_P(ConjunctionSpanTest, SpanButtonSetsDrawsToTestAndRecounts) {
    AnalyzerWindow& window = Open(TwelveSevenTimes(), 12);
    Click(window, kSpanButtons.IdOf(GetParam().span));
    EXPECT_EQ(Model().DrawsToTest(), GetParam().span);
    const QImage& image = Painted(window);
    EXPECT_TRUE(TextAt(image, 230, 5, GetParam().title, palette::kDarkRed));
    EXPECT_TRUE(DrawnCountIs(image, GetParam().drawn));
}

INSTANTIATE_TEST_SUITE_P(Spans, ConjunctionSpanTest,
                         ::testing::Values(SpanCase{"Draws200", 1, "Past 200 Draws", "  7"},
                                           SpanCase{"Draws100", 2, "Past 100 Draws", "  7"},
                                           SpanCase{"Draws50", 3, "Past 50 Draws", "  6"},
                                           SpanCase{"Draws25", 4, "Past 25 Draws", "  3"},
                                           SpanCase{"Draws10", 5, "Past 10 Draws", "  3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long history is counted over its last 200 draws only.
TEST_F(ConjunctionTest, LongHistoryCountsItsLast200Draws) {
    std::vector<DrawRecord> archive(DrawHistory::kMaxDraws - 1, kWith12);
    archive.push_back(Draw(12, 5, 6, 7, 8));
    std::fill(archive.end() - 200, archive.end() - 1, kWithout12);
    Restart(DrawHistory::FromArchive(std::move(archive)));
    AnalyzerWindow& window = OpenByButtons(ViewState::Conjunction);
    Model().SetTestedNumber(12);
    const QImage& image = Repainted(window);
    EXPECT_TRUE(DrawnCountIs(image, "  1"));
    EXPECT_TRUE(TextAt(image, 590, 5, "Time", palette::kPurple));
    EXPECT_EQ(BarTopRow(image, 5, palette::kNavy), 355 - 317);
    EXPECT_EQ(BarTopRow(image, 1, palette::kNavy), 354);
}

}  // namespace
}  // namespace kelvara::test_support
