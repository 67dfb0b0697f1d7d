// The skipping habit table view: its fixed grid, the cells of the tested number's skips, the
// tested number and the legend, and the partial redraw after a change of number or span,
// read from the window's pixels.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../analysis/synthetic_draws.h"
#include "drawn_text_check.h"
#include "shell_fixture.h"
#include "views/command_ids.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

const QRgb kGrey = qRgb(192, 192, 192);

// 300 draws, 35 in draws 20, 150, 151, 250, 260, 270..281 and 298. Over the last 200
// (draws 100..299): 150 skips 129 (cell 99), 151 skips 0, 250 skips 98, 260 and 270 skip 9,
// 271..281 skip 0, 298 skips 16, and the current skip after 298 is 1: cell 0 = 12, cells 1,
// 16, 98 and 99 = 1, cell 9 = 2. Every draw adds the lead-in of 20 (cell 20 = 1). The last
// 10 (draws 290..299) hold 298 only: cells 16 and 1.
DrawHistory SkipFixture() {
    std::set<int> marked = {20, 150, 151, 250, 260, 298};
    for (int i = 270; i <= 281; ++i) marked.insert(i);
    return DrawHistory::FromArchive(MarkedArchive(300, marked));
}

// The top-left point of the cell for a skip of g draws (99: 99 or more).
int CellX(int g) {
    return 40 * (g % 10) + 147;
}
int CellY(int g) {
    return 30 * (g / 10) + 70;
}

// The cell shows the count right-aligned in three characters.
::testing::AssertionResult ShowsCount(const QImage& image, int g, int count) {
    std::string text = std::to_string(count);
    text.insert(0, 3 - text.size(), ' ');
    return ShowsText(image, CellX(g), CellY(g), text, palette::kPurple);
}

// Nothing in the cell between its grid lines.
::testing::AssertionResult CellIsBlank(const QImage& image, int g) {
    return IsBlank(image, CellX(g) - 6, CellY(g) - 5, CellX(g) + 30, CellY(g) + 21);
}

const char* const kLegends[] = {
    "",
    "        Past 200 Draws                      ",
    "        Past 100 Draws                      ",
    "         Past 50 Draws                       ",
    "         Past 25 Draws                       ",
    "         Past 10 Draws                       ",
    "  Draws since November 18, 1994",
};

class SkipTableViewTest : public ShellTest {
  protected:
    AnalyzerWindow& Open(int testedNumber) {
        Model().SetTestedNumber(testedNumber);
        AnalyzerWindow& view = OpenByButtons(ViewState::SkipTable);
        Painted(view);
        return view;
    }
    QImage& Image(AnalyzerWindow& view) { return view.Window().BackingImage(); }

    // Marks in the parts a partial redraw must leave alone: the frame, a grid line, the
    // header band, a row label and the empty area beside the table.
    static void PlantSentinels(QImage& image) {
        for (auto [x, y] : kSentinels) image.setPixel(x, y, qRgb(1, 2, 3));
    }
    static void ExpectSentinels(const QImage& image) {
        for (auto [x, y] : kSentinels) {
            EXPECT_EQ(Pixel(image, x, y), qRgb(1, 2, 3)) << "redrawn at " << x << "," << y;
        }
    }
    static constexpr std::pair<int, int> kSentinels[] = {
        {1, 200}, {160, 93}, {300, 32}, {115, 120}, {20, 200}, {600, 200}, {560, 40}};

    // The tested number right-aligned in two characters, then two blanks.
    static ::testing::AssertionResult ShowsTestedNumber(const QImage& image, int number) {
        const std::string text = (number < 10 ? " " : "") + std::to_string(number) + "  ";
        return ShowsText(image, 610, 7, text, palette::kYellow);
    }
};

TEST_F(SkipTableViewTest, PaintsTheFixedGridHeadersAndLabels) {
    Model().SetDrawsToTest(6);  // left by an earlier visit
    const QImage& image = Image(Open(7));
    EXPECT_EQ(Model().DrawsToTest(), 1);
    EXPECT_TRUE(ShowsText(image, 240, 7, kLegends[1], palette::kBlue)) << "opens on 200 draws";
    EXPECT_EQ(Pixel(image, 1, 200), ToQRgb(palette::kRed));
    for (int i = 0; i <= 9; ++i) {
        EXPECT_TRUE(ShowsText(image, 40 * i + 156, 40, std::to_string(i), palette::kBlack));
    }
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(ShowsText(image, 111, 30 * i + 70, std::to_string(10 * i), palette::kBlack));
    }
    EXPECT_TRUE(IsBlank(image, 105, 66, 135, 88)) << "the first row has no label";
    // The inner grid in blue: rows at y 30i + 63, columns at x 40i + 139.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(Pixel(image, 120, 30 * i + 63), ToQRgb(palette::kBlue)) << "row line " << i;
        EXPECT_EQ(Pixel(image, 40 * i + 139, 48), ToQRgb(palette::kBlue)) << "column line " << i;
        EXPECT_EQ(Pixel(image, 40 * i + 139, 350), ToQRgb(palette::kBlue)) << "column line " << i;
    }
    // The outer lines in red close the header band, the label column and the table.
    for (auto [x, y] : {std::pair{300, 32},
                        {300, 62},
                        {300, 363},
                        {98, 200},
                        {138, 200},
                        {539, 200},
                        {98, 32},
                        {539, 363}}) {
        EXPECT_EQ(Pixel(image, x, y), ToQRgb(palette::kRed)) << x << "," << y;
    }
    EXPECT_EQ(Pixel(image, 300, 367), kGrey) << "below the table";
    EXPECT_TRUE(ShowsText(image, 500, 7, "Tested Number:", palette::kNavy));
    EXPECT_TRUE(ShowsTestedNumber(image, 7));
}

TEST_F(SkipTableViewTest, ShowsEachSkipInItsCellAndLeavesCellsOfZeroBlank) {
    Restart(SkipFixture());
    AnalyzerWindow& view = Open(35);
    const QImage& image = Image(view);
    EXPECT_TRUE(ShowsText(image, 240, 7, kLegends[1], palette::kBlue));
    const std::vector<std::pair<int, int>> counts = {{0, 12}, {1, 1},  {9, 2},
                                                     {16, 1}, {98, 1}, {99, 1}};
    for (auto [g, count] : counts) EXPECT_TRUE(ShowsCount(image, g, count)) << "cell " << g;
    for (int g : {2, 10, 20, 50, 89, 97}) EXPECT_TRUE(CellIsBlank(image, g)) << "cell " << g;

    // Every draw adds the lead-in of 20 draws.
    Choose(view, kDrawsToTestItems.IdOf(6));
    EXPECT_TRUE(ShowsCount(image, 20, 1));
    EXPECT_TRUE(ShowsCount(image, 0, 12));

    // The last 10 draws: the cells that held counts are empty again, to the last pixel.
    Choose(view, kDrawsToTestItems.IdOf(5));
    EXPECT_TRUE(ShowsCount(image, 16, 1));
    EXPECT_TRUE(ShowsCount(image, 1, 1));
    for (int g : {0, 9, 20, 98, 99}) EXPECT_TRUE(CellIsBlank(image, g)) << "cell " << g;

    // Another number empties them too.
    Click(view, kNumberUpButton);  // 35 becomes 1
    ASSERT_EQ(Model().TestedNumber(), 1);
    Choose(view, kNumberToTestItems.IdOf(35));
    Choose(view, kDrawsToTestItems.IdOf(1));
    EXPECT_TRUE(ShowsCount(image, 0, 12));
}

struct ChangeCase {
    const char* name;
    int startNumber;
    int command;  // a button or menu item of the view
    bool isButton;
    int number;
    int span;
    friend void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }
};

class SkipTableChangeTest : public SkipTableViewTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SkipTableChangeTest, RedrawsOnlyTheCellsTheTestedNumberAndTheLegend) {
    const ChangeCase& c = GetParam();
    AnalyzerWindow& view = Open(c.startNumber);
    PlantSentinels(Image(view));
    m_received.clear();

    if (c.isButton) {
        Click(view, c.command);
    } else {
        Choose(view, c.command);
    }
    EXPECT_EQ(Model().TestedNumber(), c.number);
    EXPECT_EQ(Model().DrawsToTest(), c.span);
    // Drawn at once, through the private command, before any paint.
    const bool redrawn = std::any_of(m_received.begin(), m_received.end(), [](auto& r) {
        return r.window == ViewState::SkipTable && r.id == CmSkipTableRedraw;
    });
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(ShowsTestedNumber(Image(view), c.number));
    EXPECT_TRUE(ShowsText(Image(view), 240, 7, kLegends[c.span], palette::kBlue));
    // Nor is a repaint left waiting.
    ExpectSentinels(Painted(view));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SkipTableChangeTest,
    ::testing::Values(ChangeCase{"NumberUpFrom35To1", 35, kNumberUpButton, true, 1, 1},
                      ChangeCase{"NumberUpStepsByOne", 7, kNumberUpButton, true, 8, 1},
                      ChangeCase{"NumberDnFrom1To35", 1, kNumberDownButton, true, 35, 1},
                      ChangeCase{"NumberToTest35", 4, kNumberToTestItems.IdOf(35), false, 35, 1},
                      ChangeCase{"NumberToTest9", 30, kNumberToTestItems.IdOf(9), false, 9, 1},
                      ChangeCase{"DrawsToTestEvery", 7, kDrawsToTestItems.IdOf(6), false, 7, 6},
                      ChangeCase{"DrawsToTest25", 7, kDrawsToTestItems.IdOf(4), false, 7, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkipTableViewTest, EveryLegendCoversTheOthersAndLeavesTheTestedNumberLabel) {
    AnalyzerWindow& view = Open(12);
    int widest = 0;
    for (int span = 1; span <= 6; ++span) widest = std::max(widest, TextWidthOf(kLegends[span]));
    ASSERT_LE(240 + widest, 500) << "the legend would blank \"Tested Number:\"";
    for (int from = 1; from <= 6; ++from) {
        for (int to = 1; to <= 6; ++to) {
            Choose(view, kDrawsToTestItems.IdOf(from));
            Choose(view, kDrawsToTestItems.IdOf(to));
            EXPECT_TRUE(ShowsText(Image(view), 240, 7, kLegends[to], palette::kBlue, widest))
                << from << " to " << to;
        }
    }
    EXPECT_TRUE(ShowsText(Image(view), 500, 7, "Tested Number:", palette::kNavy));
}

TEST_F(SkipTableViewTest, EveryDrawShowsTheDrawCountUntilAnotherSpan) {
    AnalyzerWindow& view = Open(7);
    EXPECT_TRUE(IsBlank(Image(view), 200, 7, 240, 7 + FontHeightOf())) << "no count for 200";
    Choose(view, kDrawsToTestItems.IdOf(6));
    // The built-in history holds 436 draws; the count ends before the legend.
    EXPECT_TRUE(ShowsText(Image(view), 200, 7, "436", palette::kYellow, 40));
    EXPECT_TRUE(ShowsText(Image(view), 240, 7, kLegends[6], palette::kBlue));
    Choose(view, kDrawsToTestItems.IdOf(5));
    EXPECT_TRUE(IsBlank(Image(view), 200, 7, 240, 7 + FontHeightOf()));
    EXPECT_TRUE(ShowsText(Image(view), 240, 7, kLegends[5], palette::kBlue));
}

TEST_F(SkipTableViewTest, ALongHistoryCountsEveryDrawForEveryDrawOnly) {
    // 28,000 draws, 35 in draws 5 and 27990: every draw counts the lead-in of 5 and the skip
    // of 27984 (cell 99); the last 200 the skip only; both the current skip of 9.
    Restart(DrawHistory::FromArchive(MarkedArchive(28000, {5, 27990})));
    AnalyzerWindow& view = Open(35);
    EXPECT_TRUE(ShowsCount(Image(view), 99, 1));
    EXPECT_TRUE(ShowsCount(Image(view), 9, 1));
    EXPECT_TRUE(CellIsBlank(Image(view), 5));
    Choose(view, kDrawsToTestItems.IdOf(6));
    EXPECT_TRUE(ShowsCount(Image(view), 5, 1));
    EXPECT_TRUE(ShowsCount(Image(view), 99, 1));
    EXPECT_TRUE(ShowsCount(Image(view), 9, 1));
    EXPECT_TRUE(ShowsText(Image(view), 200, 7, "28000", palette::kYellow, 40));
    EXPECT_TRUE(ShowsText(Image(view), 240, 7, kLegends[6], palette::kBlue));
}

TEST_F(SkipTableViewTest, IgnoresClicks) {
    AnalyzerWindow& view = Open(7);
    const QImage before = Image(view).copy();
    LeftClickAt(view, 160, 80);
    EXPECT_EQ(Model().TestedNumber(), 7);
    EXPECT_TRUE(Painted(view) == before);
}

}  // namespace
}  // namespace kelvara::test_support
