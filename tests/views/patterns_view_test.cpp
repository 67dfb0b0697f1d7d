// The patterns view: its map of the last 200 draws, the indicated number, and clicks on a
// number's row, read from the window's pixels.
#include <algorithm>
#include <set>
#include <string>

#include "../analysis/synthetic_draws.h"
#include "drawn_text_check.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kYellowPixel = qRgb(255, 255, 0);
const QRgb kPurplePixel = qRgb(127, 0, 127);

DrawRecord Record(int a, int b, int c, int d, int e) {
    DrawRecord record;
    record.numbers = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                      static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
                      static_cast<std::uint8_t>(e)};
    return record;
}

class PatternsViewTest : public ShellTest {
  protected:
    // Opens the view with the tested number and the last 200 draws of the fixture.
    AnalyzerWindow& Open(int testedNumber, const RecentDraws& recent) {
        Model().SetTestedNumber(testedNumber);
        AnalyzerWindow& view = OpenByButtons(ViewState::Patterns);
        Model().UseRecentDraws(recent);
        Repainted(view);
        return view;
    }

    // The six pixels of a mark, and grey just above and below it.
    static ::testing::AssertionResult ShowsMark(const QImage& image, int x, int top, QRgb colour) {
        for (int y = top; y < top + 6; ++y) {
            if (Pixel(image, x, y) != colour) {
                return ::testing::AssertionFailure()
                       << "(" << x << "," << y << ") is " << std::hex << Pixel(image, x, y);
            }
        }
        if (Pixel(image, x, top - 1) == colour || Pixel(image, x, top + 6) == colour) {
            return ::testing::AssertionFailure() << "the mark at x " << x << " is over six high";
        }
        return ::testing::AssertionSuccess();
    }

    bool Received(int id) const {
        return std::any_of(m_received.begin(), m_received.end(), [id](const ReceivedCommand& c) {
            return c.window == ViewState::Patterns && c.id == id;
        });
    }
};

// Slot 1 holds 6, 7, 8, 9 and 35; slot 100 holds 35; slot 200 holds 1 and 35.
RecentDraws ThreeMarkedSlots() {
    RecentDraws recent = MarkedRecentDraws({1, 100, 200});
    recent[1] = Record(6, 7, 8, 9, 35);
    recent[200] = Record(1, 2, 3, 4, 35);
    return recent;
}

TEST_F(PatternsViewTest, PaintsTicksTextsAndTheMapWithTheIndicatedNumberInYellow) {
    const QImage& image = Open(35, ThreeMarkedSlots()).Window().BackingImage();

    EXPECT_EQ(Pixel(image, 1, 200), ToQRgb(palette::kViolet));
    EXPECT_EQ(Pixel(image, 318, 200), kGrey) << "the inside is not filled";
    // Ticks from y 353 to 358 under slots 1 and 200 (x 20 and 617), none between them.
    for (int x : {20, 617}) {
        EXPECT_EQ(Pixel(image, x, 353), ToQRgb(palette::kDarkRed)) << x;
        EXPECT_EQ(Pixel(image, x, 358), ToQRgb(palette::kDarkRed)) << x;
        EXPECT_EQ(Pixel(image, x, 359), kGrey) << x;
        EXPECT_EQ(Pixel(image, x + 1, 355), kGrey) << x;
    }
    EXPECT_TRUE(ShowsText(image, 19, 368, "<-200 Draws Back", palette::kNavy));
    EXPECT_TRUE(ShowsText(image, 557, 368, "Present->", palette::kNavy));
    EXPECT_TRUE(ShowsText(image, 270, 368, "Past 200 Draws", palette::kBlue));
    // The label up to where the indicated number begins.
    EXPECT_TRUE(ShowsText(image, 480, 10, "Indicated Number:", palette::kDarkRed, 604 - 480));
    EXPECT_TRUE(ShowsText(image, 604, 10, "35 ", palette::kYellow));

    // Number 35 at y 343..348 in slots 1 (x 20), 100 (x 317) and 200 (x 617).
    for (int x : {20, 317, 617}) EXPECT_TRUE(ShowsMark(image, x, 343, kYellowPixel)) << x;
    EXPECT_EQ(Pixel(image, 23, 345), kGrey) << "slot 2 has no 35";
    // The other numbers in purple: 6 at y 82..87 and 9 at 109..114 in slot 1, 1 at 37..42
    // in slot 200.
    EXPECT_TRUE(ShowsMark(image, 20, 82, kPurplePixel));
    EXPECT_TRUE(ShowsMark(image, 20, 109, kPurplePixel));
    EXPECT_TRUE(ShowsMark(image, 617, 37, kPurplePixel));
    EXPECT_EQ(Pixel(image, 21, 84), kGrey) << "a mark is one pixel wide";
    EXPECT_EQ(Pixel(image, 20, 88), kGrey);
    EXPECT_EQ(Pixel(image, 20, 90), kGrey);
}

TEST_F(PatternsViewTest, ARecordWithoutNumbersLeavesNoMark) {
    RecentDraws recent = MarkedRecentDraws({});
    recent[5] = DrawRecord{};  // slot 5, x 32
    const QImage& image = Open(20, recent).Window().BackingImage();
    EXPECT_TRUE(IsBlank(image, 32, 24, 33, 349));
    EXPECT_TRUE(ShowsMark(image, 35, 37, kPurplePixel)) << "the filler of slot 6 holds 1";
}

TEST_F(PatternsViewTest, AnIndicatedNumberAbsentFromTheDrawsShowsNoYellowMark) {
    const QImage& image = Open(35, MarkedRecentDraws({})).Window().BackingImage();
    for (int y = 37; y <= 348; ++y) {
        for (int x = 20; x <= 617; ++x)
            ASSERT_NE(Pixel(image, x, y), kYellowPixel) << x << "," << y;
    }
    EXPECT_TRUE(ShowsMark(image, 20, 82, kPurplePixel)) << "the filler of slot 1 holds 6";
}

struct ClickCase {
    const char* name;
    int y;
    int selected;  // 0: the click is ignored
    friend void PrintTo(const ClickCase& row, std::ostream* os) { *os << row.name; }
};

class PatternsClickTest : public PatternsViewTest,
                          public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PatternsClickTest, SelectsTheNumberOfTheRowAtOnceOrLeavesEverything) {
    const ClickCase& c = GetParam();
    AnalyzerWindow& view = Open(17, ThreeMarkedSlots());
    const QImage before = view.Window().BackingImage().copy();
    m_received.clear();

    LeftClickAt(view, 300, c.y);
    const QImage& image = view.Window().BackingImage();
    if (c.selected == 0) {
        EXPECT_EQ(Model().TestedNumber(), 17);
        EXPECT_FALSE(Received(CmPatternsRedraw));
        EXPECT_TRUE(image == before);
        // Nor later: no repaint was asked for, and one would show the same.
        EXPECT_TRUE(Painted(view) == before);
        return;
    }
    EXPECT_EQ(Model().TestedNumber(), c.selected);
    EXPECT_TRUE(Received(CmPatternsRedraw));
    // Drawn before the click returned, without a paint.
    const std::string text = std::to_string(c.selected) + " ";
    EXPECT_TRUE(ShowsText(image, 604, 10, c.selected < 10 ? " " + text : text, palette::kYellow));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PatternsClickTest,
    ::testing::Values(ClickCase{"FirstPixelOfRow1", 34, 1}, ClickCase{"MarksOfRow1", 42, 1},
                      ClickCase{"AboveMarksOfRow2", 43, 2}, ClickCase{"MarksOfRow20", 213, 20},
                      ClickCase{"LastPixelOfRow35", 348, 35}, ClickCase{"AboveTheMap", 33, 0},
                      ClickCase{"BelowTheMap", 349, 0}, ClickCase{"OnTheTicks", 355, 0},
                      ClickCase{"OnTheBottomTexts", 372, 0},
                      ClickCase{"OnTheIndicatedNumberLine", 15, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternsViewTest, TheMarksOfThePreviousNumberTurnPurple) {
    AnalyzerWindow& view = Open(35, ThreeMarkedSlots());
    LeftClickAt(view, 500, 34);  // number 1
    const QImage& image = view.Window().BackingImage();
    ASSERT_EQ(Model().TestedNumber(), 1);
    for (int x : {20, 317, 617}) EXPECT_TRUE(ShowsMark(image, x, 343, kPurplePixel)) << x;
    EXPECT_TRUE(ShowsMark(image, 617, 37, kYellowPixel));

    // The row of the number already indicated: the same picture again.
    const QImage before = image.copy();
    LeftClickAt(view, 100, 40);
    EXPECT_TRUE(view.Window().BackingImage() == before);
}

TEST_F(PatternsViewTest, TheTextForFiveCoversTheTextForThirtyFive) {
    AnalyzerWindow& view = Open(35, ThreeMarkedSlots());
    ASSERT_TRUE(ShowsText(view.Window().BackingImage(), 604, 10, "35 ", palette::kYellow));
    LeftClickAt(view, 10, 9 * 5 + 25);  // the top of row 5
    ASSERT_EQ(Model().TestedNumber(), 5);
    // Blank, digit, blank over the whole width the earlier text took.
    const int width = std::max(TextWidthOf("35 "), TextWidthOf(" 5 "));
    EXPECT_TRUE(ShowsText(view.Window().BackingImage(), 604, 10, " 5 ", palette::kYellow, width));
}

TEST_F(PatternsViewTest, MapsTheLastTwoHundredOfALongHistory) {
    // 28,000 draws: 35 in the first of the last 200 (slot 1) and the newest (slot 200) only.
    Restart(DrawHistory::FromArchive(MarkedArchive(28000, {27700, 27800, 27999})));
    Model().SetTestedNumber(35);
    const QImage& image = Painted(OpenByButtons(ViewState::Patterns));
    EXPECT_TRUE(ShowsMark(image, 20, 343, kYellowPixel));
    EXPECT_TRUE(ShowsMark(image, 617, 343, kYellowPixel));
    for (int x = 21; x < 617; ++x) ASSERT_NE(Pixel(image, x, 345), kYellowPixel) << x;
    EXPECT_TRUE(ShowsText(image, 604, 10, "35 ", palette::kYellow));
}

}  // namespace
}  // namespace kelvara::test_support
