// What the trend graph draws: its texts, the zero line, the dotted grid with its labels and
// the tested number's trend line from the chosen start, and the number buttons and menu.
#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "analysis/trend_series.h"
#include "drawn_text_check.h"
#include "platform/device_context.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

bool IsRed(const QImage& image, int x, int y) {
    return Pixel(image, x, y) == ToQRgb(palette::kRed);
}

// No red in the columns from `firstX` to the labels, above the buttons and below the texts.
::testing::AssertionResult NoLineFrom(const QImage& image, int firstX) {
    for (int x = firstX; x < 612; ++x) {
        for (int y = 36; y < 394; ++y) {
            if (IsRed(image, x, y)) {
                return ::testing::AssertionFailure() << "red at (" << x << "," << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class TrendGraphTest : public ShellTest {
  protected:
    // The graph opened from the date selection at `start` (0 or the newest draw).
    QImage& OpenGraph(int testedNumber, bool fromNewest = false) {
        Model().SetTestedNumber(testedNumber);
        Click(Main(), 1007);
        AnalyzerWindow& dates = WindowOf(ViewState::TrendDateSelection);
        if (fromNewest) Click(dates, 1026);
        Click(dates, 1020);
        return Repainted(WindowOf(ViewState::TrendGraph));
    }
};

TEST_F(TrendGraphTest, FromTheFirstDrawItShowsTheWholeHistory) {
    const QImage& image = OpenGraph(35);
    EXPECT_TRUE(ShowsText(image, 500, 5, "Tested Number:", palette::kNavy));
    EXPECT_TRUE(ShowsText(image, 94, 5, "From:", palette::kNavy));
    EXPECT_TRUE(ShowsText(image, 111, 20, "To:", palette::kNavy));
    EXPECT_TRUE(ShowsText(image, 10, 5, "436  Draws", palette::kPurple));
    EXPECT_TRUE(ShowsText(image, 140, 5, "Friday November 18, 1994", palette::kPurple));
    EXPECT_TRUE(ShowsText(image, 140, 20, "Wednesday  February 26, 1997", palette::kPurple));
    EXPECT_TRUE(ShowsText(image, 610, 5, "35", palette::kBlue));
}

TEST_F(TrendGraphTest, TheZeroLineAndTheDottedGridWithTheirLabels) {
    const QImage& image = OpenGraph(35);
    // The zero line ends one pixel before (610,220).
    EXPECT_EQ(Pixel(image, 300, 220), ToQRgb(palette::kBlue));
    EXPECT_EQ(Pixel(image, 609, 220), ToQRgb(palette::kBlue));
    EXPECT_EQ(Pixel(image, 610, 220), ToQRgb(palette::kLightGrey));
    EXPECT_TRUE(ShowsText(image, 624, 212, "0", palette::kBlue));
    // Number 35 from the first draw keeps between +1 and +5 units past x = 300, clear of
    // the lines at +9 and -1 .. -9.
    for (int y : {58, 238, 292, 382}) {
        SCOPED_TRACE(y);
        // Every other pixel from x = 8: 500 is one, 501 is not.
        EXPECT_EQ(Pixel(image, 500, y), ToQRgb(palette::kYellow));
        EXPECT_EQ(Pixel(image, 501, y), ToQRgb(palette::kLightGrey));
        EXPECT_EQ(Pixel(image, 8, y), ToQRgb(palette::kYellow));
        EXPECT_EQ(Pixel(image, 608, y), ToQRgb(palette::kYellow));
        EXPECT_EQ(Pixel(image, 610, y), ToQRgb(palette::kLightGrey));
    }
    for (int u = 1; u <= 9; ++u) {
        const std::string unit = " " + std::to_string(u);
        EXPECT_TRUE(ShowsText(image, 613, 212 - 18 * u, "+" + unit, palette::kBlue)) << u;
        EXPECT_TRUE(ShowsText(image, 616, 212 + 18 * u, "-" + unit, palette::kBlue)) << u;
    }
}

struct EndCase {
    const char* name;
    int numberBefore;
    int gesture;  // 0 none, a button 1015/1016 or a "Number to Test" item
    int number;
    int endY;
    friend void PrintTo(const EndCase& row, std::ostream* os) { *os << row.name; }
};

class TrendEndTest : public TrendGraphTest, public ::testing::WithParamInterface<EndCase> {};

// 436 draws from the first: the line's last segment ends at x = 7 + 436 = 443, at
// 220 - 82 for number 35 and 220 + 44 for number 7.
TEST_P(TrendEndTest, TheLineEndsWhereTheSeriesDoes) {
    const EndCase& c = GetParam();
    OpenGraph(c.numberBefore);
    AnalyzerWindow& graph = WindowOf(ViewState::TrendGraph);
    if (c.gesture >= 1000) Click(graph, c.gesture);
    if (c.gesture > 0 && c.gesture < 1000) Choose(graph, c.gesture);
    const QImage& image = Painted(graph);
    EXPECT_EQ(Model().TestedNumber(), c.number);
    // Right-aligned in two places.
    const std::string number = (c.number < 10 ? " " : "") + std::to_string(c.number);
    EXPECT_TRUE(ShowsText(image, 610, 5, number, palette::kBlue));
    EXPECT_TRUE(IsRed(image, 443, c.endY));
    // Only the last segment reaches x = 443, and no further than a pen's width past it.
    EXPECT_FALSE(IsRed(image, 443, c.endY - 12));
    EXPECT_FALSE(IsRed(image, 443, c.endY + 12));
    EXPECT_TRUE(NoLineFrom(image, 446));
}

INSTANTIATE_TEST_SUITE_P(Ends, TrendEndTest,
                         ::testing::Values(EndCase{"Number35", 35, 0, 35, 138},
                                           EndCase{"Number7", 7, 0, 7, 264},
                                           EndCase{"NumberUpTo35", 34, 1016, 35, 138},
                                           EndCase{"NumberDownTo7", 8, 1015, 7, 264},
                                           EndCase{"NumberToTestItem7", 1, 607, 7, 264},
                                           EndCase{"NumberToTestItem35", 12, 635, 35, 138},
                                           EndCase{"TheSameNumberAgain", 7, 607, 7, 264}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrendGraphTest, TheNumberButtonsWrapAround) {
    OpenGraph(35);
    AnalyzerWindow& graph = WindowOf(ViewState::TrendGraph);
    Click(graph, 1016);
    EXPECT_TRUE(ShowsText(Painted(graph), 610, 5, " 1", palette::kBlue));
    Click(graph, 1015);
    EXPECT_TRUE(ShowsText(Painted(graph), 610, 5, "35", palette::kBlue));
}

// From the newest draw: one draw, one segment from (7,220) one pixel right and one down, or
// six up when the draw holds the number.
TEST_F(TrendGraphTest, FromTheNewestDrawOneSegment) {
    const DrawRecord newest = Model().History().DrawArchive()[435];
    int in = newest.numbers[0];
    int out = 1;
    while (newest.Contains(out)) ++out;

    const QImage& down = OpenGraph(out, true);
    EXPECT_TRUE(ShowsText(down, 10, 5, "1 Draw", palette::kPurple));
    EXPECT_TRUE(ShowsText(down, 140, 5, "Wednesday February 26, 1997", palette::kPurple));
    EXPECT_TRUE(ShowsText(down, 140, 20, "Wednesday  February 26, 1997", palette::kPurple));
    EXPECT_TRUE(IsRed(down, 7, 220));
    EXPECT_TRUE(IsRed(down, 8, 221));
    EXPECT_FALSE(IsRed(down, 8, 214));
    EXPECT_TRUE(NoLineFrom(down, 11));

    Choose(WindowOf(ViewState::TrendGraph), 600 + in);
    const QImage& up = Painted(WindowOf(ViewState::TrendGraph));
    EXPECT_TRUE(IsRed(up, 7, 220));
    EXPECT_TRUE(IsRed(up, 8, 214));
    EXPECT_FALSE(IsRed(up, 8, 209));
    EXPECT_TRUE(NoLineFrom(up, 11));
}

// 700 draws, number 35 in every seventh from the first: the series stays level, and only
// 600 draws are drawn.
TEST_F(TrendGraphTest, MoreThan600DrawsShowTheFirst600) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < 700; ++i) {
        DrawRecord record{{1, 2, 3, 4, 5}};
        if (i % 7 == 0) record.numbers[4] = 35;
        archive.push_back(record);
    }
    Restart(DrawHistory::FromArchive(std::move(archive)));
    const QImage& image = OpenGraph(35);
    EXPECT_TRUE(ShowsText(image, 10, 5, "600  Draws", palette::kPurple));
    EXPECT_TRUE(ShowsText(image, 140, 20, TrendEndDateText(599), palette::kPurple));
    // 86 of the first 600 draws hold 35: T(600) = 7 x 86 - 600 = 2.
    EXPECT_TRUE(IsRed(image, 607, 218));
    EXPECT_TRUE(NoLineFrom(image, 610));
}

}  // namespace
}  // namespace kelvara::test_support
