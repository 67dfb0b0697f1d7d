// What the date selection views draw: the fixed panels and calendar grid, the date, month and
// day cells of the selection with its red mark, the five numbers, and that a move redraws
// only those parts at once.
#include <QColor>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "drawn_text_check.h"
#include "platform/device_context.h"
#include "shell/view_table.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

constexpr ViewState kChart = ViewState::ChartDateSelection;
constexpr ViewState kTrend = ViewState::TrendDateSelection;
constexpr ViewState kEntry = ViewState::EntryDateSelection;

std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// " 26 ": right-aligned in two places with a blank either side.
std::string Cell(int value) {
    char text[16];
    std::snprintf(text, sizeof text, " %2d ", value);
    return text;
}

// The date as drawn at (320,96): blanks added at both ends until 50 characters or more.
std::string DateLine(const std::string& date) {
    std::string text = date;
    while (text.size() < 50) text = " " + text + " ";
    return text;
}

std::string TitleLine(const std::string& title) {
    std::string text = title;
    while (text.size() < 30) text = " " + text + " ";
    return text;
}

// Week row r 1..6, column c 1..7 (Sunday first).
QRgb FrameColour(const QImage& image, int r, int c) {
    return Pixel(image, 40 * c, 36 * r + 55);
}

// One month as the grid shows it: the column of the 1st, its length and the marked day.
struct Month {
    int firstColumn;
    int length;
    int marked;
};

void ExpectMonth(const QImage& image, const Month& month) {
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 7; ++c) {
            const int day = 7 * (r - 1) + c - month.firstColumn + 1;
            const bool inMonth = day >= 1 && day <= month.length;
            SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
            EXPECT_TRUE(ShowsText(image, 40 * c - 12, 36 * r + 60, inMonth ? Cell(day) : Blanks(5),
                                  palette::kBlack));
            const bool marked = inMonth && day == month.marked;
            // Top, left, right and bottom side of the cell's frame.
            for (QPoint p : {QPoint(40 * c, 36 * r + 55), QPoint(40 * c - 15, 36 * r + 67),
                             QPoint(40 * c + 14, 36 * r + 67), QPoint(40 * c, 36 * r + 80)}) {
                EXPECT_EQ(Pixel(image, p.x(), p.y()),
                          ToQRgb(marked ? palette::kRed : palette::kLightGrey));
            }
        }
    }
}

void ExpectNumbers(const QImage& image, const DrawRecord& numbers) {
    for (int j = 1; j <= 5; ++j) {
        EXPECT_TRUE(
            ShowsText(image, 55 * j + 296, 168, Cell(numbers.numbers[j - 1]), palette::kBlue))
            << "box " << j;
    }
}

TEST_F(ShellTest, TheChartKindOpensOnTheNewestDrawInItsMonth) {
    const QImage& image = Repainted(OpenByButtons(kChart));
    EXPECT_TRUE(ShowsText(image, 320, 96, Blanks(12) + "Wednesday February 26, 1997" + Blanks(12),
                          palette::kYellow));
    EXPECT_TRUE(
        ShowsText(image, 82, 24, Blanks(8) + "February  1997" + Blanks(8), palette::kBlack));
    // February 1997 begins on a Saturday.
    ExpectMonth(image, {7, 28, 26});
    ExpectNumbers(image, Model().History().DrawArchive()[435]);
    EXPECT_TRUE(
        ShowsText(image, 330, 276, "Select End-Date for the Chart using Calendar", palette::kNavy));
}

TEST_F(ShellTest, TheGraphKindOpensOnTheFirstDrawInNovember1994) {
    const QImage& image = Repainted(OpenByButtons(kTrend));
    EXPECT_TRUE(ShowsText(image, 320, 96, Blanks(13) + "Friday November 18, 1994" + Blanks(13),
                          palette::kYellow));
    EXPECT_TRUE(
        ShowsText(image, 82, 24, Blanks(8) + "November  1994" + Blanks(8), palette::kBlack));
    // The 1st in the Tuesday column.
    ExpectMonth(image, {3, 30, 18});
    ExpectNumbers(image, Model().History().DrawArchive()[0]);
    EXPECT_TRUE(ShowsText(image, 324, 276, "Select Start-Date for the Graph using Calendar",
                          palette::kNavy));
}

TEST_F(ShellTest, TheFixedPartHasItsPanelsGridHeadersAndBoxes) {
    const QImage& image = Repainted(OpenByButtons(kEntry));
    EXPECT_EQ(Pixel(image, 1, 200), ToQRgb(palette::kRed));
    EXPECT_EQ(Pixel(image, 300, 436 + 2), ToQRgb(palette::kRed));
    EXPECT_EQ(Pixel(image, 5, 200), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 313, 200), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 632, 200), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 160, 434), ToQRgb(palette::kMagenta));
    // The grid: every horizontal line, the two long and the six short vertical lines.
    for (int y = 14; y <= 302; y += 36)
        EXPECT_EQ(Pixel(image, 150, y), ToQRgb(palette::kBlue)) << y;
    for (int x : {20, 300}) EXPECT_EQ(Pixel(image, x, 30), ToQRgb(palette::kBlue)) << x;
    for (int x = 60; x <= 260; x += 40) {
        // Not in the title band (below its text, which ends at y = 24 + 14).
        EXPECT_EQ(Pixel(image, x, 44), ToQRgb(palette::kLightGrey)) << x;
        EXPECT_EQ(Pixel(image, x, 200), ToQRgb(palette::kBlue)) << x;
    }
    const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(ShowsText(image, 40 * i + 27, 60, days[i], palette::kYellow));
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(Pixel(image, 55 * j + 290, 176), ToQRgb(palette::kMagenta)) << j;
        EXPECT_EQ(Pixel(image, 55 * j + 325, 176), ToQRgb(palette::kMagenta)) << j;
        EXPECT_EQ(Pixel(image, 55 * j + 300, 158), ToQRgb(palette::kMagenta)) << j;
        EXPECT_EQ(Pixel(image, 55 * j + 300, 194), ToQRgb(palette::kMagenta)) << j;
    }
    EXPECT_TRUE(ShowsText(image, 342, 60, "Kelvara Numbers Drawn on:", palette::kNavy));
    EXPECT_TRUE(
        ShowsText(image, 350, 276, "Please use Calendar to Select the Date", palette::kNavy));
}

std::vector<int> Repeat(int gesture, int times, std::vector<int> before = {}) {
    before.insert(before.end(), static_cast<std::size_t>(times), gesture);
    return before;
}

struct MoveCase {
    const char* name;
    ViewState kind;
    std::vector<int> gestures;  // buttons 1021..1026, menu items 301..404
    std::string date;
    Month month;
    DrawIndex numbersOf;  // -1: the next draw, five zeros
    friend void PrintTo(const MoveCase& row, std::ostream* os) { *os << row.name; }
};

class DateMoveTest : public ShellTest, public ::testing::WithParamInterface<MoveCase> {};

// The calendar redraw alone shows the new selection: no repaint runs after the gestures.
TEST_P(DateMoveTest, TheMoveRedrawsTheSelectionAtOnce) {
    const MoveCase& c = GetParam();
    AnalyzerWindow& view = OpenByButtons(c.kind);
    Repainted(view);
    for (int gesture : c.gestures) {
        if (gesture < 1000) {
            Choose(view, gesture);
        } else {
            Click(view, gesture);
        }
    }
    const QImage& image = view.Window().BackingImage();
    EXPECT_TRUE(ShowsText(image, 320, 96, DateLine(c.date), palette::kYellow));
    ExpectMonth(image, c.month);
    ExpectNumbers(image,
                  c.numbersOf < 0 ? DrawRecord{} : Model().History().DrawArchive()[c.numbersOf]);
}

// Built-in history: draws 0..435; the entry kind's slot 1 is draw 236, slot 201 the next draw.
// June 1996 begins on a Saturday, February 1997 too, July 1996 on a Monday, November 1994 on a
// Tuesday.
INSTANTIATE_TEST_SUITE_P(
    Moves, DateMoveTest,
    ::testing::Values(MoveCase{"EightBackFromFiveSelectsTheFirst",
                               kChart,
                               Repeat(1023, 1, Repeat(1022, 5, {1025})),
                               "Friday November 18, 1994",
                               {3, 30, 18},
                               0},
                      MoveCase{"ChartOneAheadOfTheNewestStays",
                               kChart,
                               {1022},
                               "Wednesday February 26, 1997",
                               {7, 28, 26},
                               435},
                      MoveCase{"EightAheadFrom430SelectsTheNewest",
                               kTrend,
                               {1026, 1021, 1021, 1021, 1021, 1021, 1024},
                               "Wednesday February 26, 1997",
                               {7, 28, 26},
                               435},
                      MoveCase{"GoForward100From430SelectsTheNewest",
                               kTrend,
                               {1026, 1021, 1021, 1021, 1021, 1021, 401},
                               "Wednesday February 26, 1997",
                               {7, 28, 26},
                               435},
                      MoveCase{"GraphBackMovesStayAtTheFirst",
                               kTrend,
                               {1021, 1023, 301, 302, 303, 304},
                               "Friday November 18, 1994",
                               {3, 30, 18},
                               0},
                      MoveCase{"EntryNextDrawHasNoNumbers",
                               kEntry,
                               {1022},
                               "Thursday February 27, 1997",
                               {7, 28, 27},
                               -1},
                      MoveCase{"EntryNotPastTheNextDraw",
                               kEntry,
                               {1022, 1022},
                               "Thursday February 27, 1997",
                               {7, 28, 27},
                               -1},
                      MoveCase{"EntryLastEnteredIsTheNewest",
                               kEntry,
                               {1022, 1026},
                               "Wednesday February 26, 1997",
                               {7, 28, 26},
                               435},
                      MoveCase{"EntrySlot9",
                               kEntry,
                               Repeat(1021, 7, Repeat(1023, 23)),
                               "Tuesday July  9, 1996",
                               {2, 31, 9},
                               244},
                      MoveCase{"EntryEightBackFromSlot9ReachesSlot1",
                               kEntry,
                               Repeat(1023, 1, Repeat(1021, 7, Repeat(1023, 23))),
                               "Thursday June 27, 1996",
                               {7, 30, 27},
                               236},
                      MoveCase{"EntryEightBackFromSlot5ReachesSlot1",
                               kEntry,
                               Repeat(1023, 1, Repeat(1021, 11, Repeat(1023, 23))),
                               "Thursday June 27, 1996",
                               {7, 30, 27},
                               236},
                      MoveCase{"EntryEightAheadFromSlot193",
                               kEntry,
                               Repeat(1024, 1, Repeat(1021, 7)),
                               "Thursday February 27, 1997",
                               {7, 28, 27},
                               -1},
                      MoveCase{"EntryEightAheadFromSlot197",
                               kEntry,
                               Repeat(1024, 1, Repeat(1021, 3)),
                               "Thursday February 27, 1997",
                               {7, 28, 27},
                               -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, AMoveIntoAnotherMonthRedrawsTheTitleAndEveryCell) {
    AnalyzerWindow& view = OpenByButtons(kChart);
    Repainted(view);
    const QImage& image = view.Window().BackingImage();
    // 100 draws back from draw 435: draw 335, Friday November 1, 1996 (the 1st a Friday).
    Choose(view, 301);
    EXPECT_TRUE(ShowsText(image, 320, 96, DateLine("Friday November  1, 1996"), palette::kYellow));
    EXPECT_TRUE(ShowsText(image, 82, 24, TitleLine("November  1996"), palette::kBlack));
    ExpectMonth(image, {6, 30, 1});
    ExpectNumbers(image, Model().History().DrawArchive()[335]);
    // Back to February 1997: the cell of November 30 and the one marked on the 1st are now
    // outside the month, blank and unframed.
    Choose(view, 401);
    EXPECT_TRUE(ShowsText(image, 82, 24, TitleLine("February  1997"), palette::kBlack));
    ExpectMonth(image, {7, 28, 26});
    EXPECT_TRUE(ShowsText(image, 40 * 7 - 12, 36 * 5 + 60, Blanks(5), palette::kBlack));
    EXPECT_EQ(FrameColour(image, 1, 6), ToQRgb(palette::kLightGrey));
}

TEST_F(ShellTest, AMoveLeavesTheFixedPartAlone) {
    AnalyzerWindow& view = OpenByButtons(kChart);
    QImage& image = Repainted(view);
    // Marks in the frame, the grid, a header, a label and a number box, which no paint draws.
    const QRgb sentinel = qRgb(1, 2, 3);
    const std::vector<QPoint> marks = {{2, 200},  {150, 122}, {30, 65},
                                       {350, 65}, {345, 176}, {400, 280}};
    for (QPoint p : marks) image.setPixel(p, sentinel);
    Click(view, 1021);
    // Any repaint the move asked for runs now.
    Painted(view);
    for (QPoint p : marks) EXPECT_EQ(Pixel(image, p.x(), p.y()), sentinel) << p.x() << "," << p.y();
    EXPECT_TRUE(ShowsText(image, 320, 96, DateLine("Tuesday February 25, 1997"), palette::kYellow));
    ExpectMonth(image, {7, 28, 25});
}

TEST_F(ShellTest, TheButtonsDoNothingWhileTheGraphIsOpen) {
    AnalyzerWindow& view = OpenByButtons(kTrend);
    const QImage before = Repainted(view).copy();
    Click(view, 1020);
    ASSERT_EQ(Model().CurrentView(), ViewState::TrendGraph);
    m_received.clear();
    for (int button : {1021, 1022, 1023, 1024, 1025, 1026}) Click(view, button);
    for (const ReceivedCommand& command : m_received) EXPECT_NE(command.id, CmCalendarRedraw);
    EXPECT_EQ(Model().CalendarCursor(), 0);
    EXPECT_EQ(view.Window().BackingImage(), before);
}

// Uncovered under the draw entry view, the entry kind still shows the working copy's numbers.
TEST_F(ShellTest, TheEntryKindShowsTheWorkingCopyAlsoUnderItsFollowUpView) {
    AnalyzerWindow& view = OpenByButtons(kEntry);
    RecentDraws recent = Model().Recent();
    recent[200] = DrawRecord{{1, 2, 3, 4, 5}};
    Model().UseRecentDraws(recent);
    const QImage& image = Repainted(view);
    ExpectNumbers(image, DrawRecord{{1, 2, 3, 4, 5}});
    Click(view, 1022);
    Click(view, 1020);
    ASSERT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    Repainted(view);
    ExpectNumbers(image, DrawRecord{});
    EXPECT_TRUE(
        ShowsText(image, 320, 96, DateLine("Thursday February 27, 1997"), palette::kYellow));
    EXPECT_TRUE(
        ShowsText(image, 350, 276, "Please use Calendar to Select the Date", palette::kNavy));
}

// A full history takes no next draw, and the calendar has no date past it: the entry kind
// stops at the newest draw.
TEST_F(ShellTest, TheEntryKindOfAFullHistoryStopsAtTheNewestDraw) {
    std::vector<DrawRecord> archive(DrawHistory::kMaxDraws, DrawRecord{{1, 2, 3, 4, 5}});
    Restart(DrawHistory::FromArchive(std::move(archive)));
    AnalyzerWindow& view = OpenByButtons(kEntry);
    Repainted(view);
    Click(view, 1022);
    Click(view, 1024);
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), DrawHistory::kMaxDraws - 1);
    ExpectNumbers(view.Window().BackingImage(), DrawRecord{{1, 2, 3, 4, 5}});
}

// The view as a fresh paint draws it: on an unpainted (light grey) client area.
QImage& FreshPaint(AnalyzerWindow& view) {
    view.Window().BackingImage().fill(qRgb(192, 192, 192));
    view.Window().Invalidate(
        {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    view.Window().PaintPending();
    return view.Window().BackingImage();
}

// The first pixel where two pictures differ, or success.
::testing::AssertionResult SamePicture(const QImage& shown, const QImage& fresh) {
    if (shown == fresh) return ::testing::AssertionSuccess();
    for (int y = 0; y < fresh.height(); ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* want = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < fresh.width(); ++x) {
            if ((got[x] | 0xff000000u) != (want[x] | 0xff000000u)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is "
                       << QColor(got[x]).name().toStdString() << ", a fresh paint gives "
                       << QColor(want[x]).name().toStdString();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A history long enough for every "Go Forward" and "Go Back" step, on the schedule's dates.
DrawHistory LongScheduleHistory() {
    std::vector<DrawRecord> archive(DrawHistory::kMaxDraws, DrawRecord{{3, 9, 17, 24, 35}});
    return DrawHistory::FromArchive(std::move(archive));
}

// "Wednesday November 13, 1996" (draw 345, 27 characters) and then, "Go Forward" "200 Draws",
// "Friday July  4, 1997" (draw 545, 20 characters): the shorter date, centred with its
// blanks, leaves nothing of the longer one (whose "1996" ended near x 561).
TEST_F(ShellTest, AShortDateLeavesNothingOfALongerOne) {
    Restart(LongScheduleHistory());
    AnalyzerWindow& view = OpenByButtons(kChart);
    Repainted(view);
    Click(view, 1025);                              // "First Entered Draw"
    for (int k = 0; k < 3; ++k) Choose(view, 401);  // "Go Forward", "  100 Draws"
    for (int k = 0; k < 5; ++k) Click(view, 1024);  // "8 Draws Ahead"
    for (int k = 0; k < 5; ++k) Click(view, 1022);  // "1 Draw Ahead"
    ASSERT_EQ(Model().CalendarCursor(), 345);
    ASSERT_TRUE(ShowsText(view.Window().BackingImage(), 320, 96,
                          DateLine("Wednesday November 13, 1996"), palette::kYellow));
    Choose(view, 402);  // "Go Forward", "  200 Draws"
    const QImage shown = view.Window().BackingImage().copy();
    EXPECT_TRUE(ShowsText(shown, 320, 96, DateLine("Friday July  4, 1997"), palette::kYellow));
    EXPECT_TRUE(IsBlank(shown, 556, 96, 630, 110));
    EXPECT_TRUE(SamePicture(shown, FreshPaint(view)));
}

// "Go Forward" and "Go Back" by each of their steps through the whole of 28,000 draws, along
// five chains of moves a step (from the first draws forward, from the last ones back), some
// 5,000 moves in all: after each, the view shows exactly what a fresh paint of the new
// selection draws. Each state is a fresh paint, the start of the chain's next move.
TEST_F(ShellTest, GoMovesThroughTheLongestHistoryLeaveTheFreshPicture) {
    Restart(LongScheduleHistory());
    AnalyzerWindow& view = OpenByButtons(kChart);
    const int count = DrawHistory::kMaxDraws;
    constexpr int kSteps[] = {100, 200, 500, 1000};
    constexpr int kChains = 5;
    for (int item = 0; item < 4; ++item) {
        const int step = kSteps[item];
        for (const bool forward : {true, false}) {
            const int command = (forward ? kGoForwardItems : kGoBackItems).IdOf(item + 1);
            for (int first = 0; first < kChains; ++first) {
                Model().SelectDraw(kChart, forward ? first : count - 1 - first);
                FreshPaint(view);
                for (;;) {
                    const DrawIndex from = Model().CalendarCursor();
                    Choose(view, command);
                    if (Model().CalendarCursor() == from) break;
                    const QImage shown = view.Window().BackingImage().copy();
                    ASSERT_TRUE(SamePicture(shown, FreshPaint(view)))
                        << "from draw " << from << " by " << (forward ? "+" : "-") << step;
                }
            }
        }
    }
}

// A history whose draw was held on another day than the schedule's: the view shows the day
// it was drawn on, its month and its mark. The newest built-in draw (scheduled Wednesday
// February 26, 1997) moves to Saturday March 1, and the first (Friday November 18, 1994) to
// Saturday November 19.
struct MovedDrawCase {
    const char* name;
    ViewState kind;
    DrawIndex moved;
    int day, month, year;
    std::string date;
    std::string title;
    Month grid;
    DrawIndex numbersOf;  // -1: the next draw, five zeros
    int aheadClicks;      // "one draw ahead" clicks after the view opens
    friend void PrintTo(const MovedDrawCase& row, std::ostream* os) { *os << row.name; }
};

class MovedDrawTest : public ShellTest, public ::testing::WithParamInterface<MovedDrawCase> {};

TEST_P(MovedDrawTest, TheViewShowsTheDayItWasDrawnOn) {
    const MovedDrawCase& c = GetParam();
    const DrawHistory builtIn = BuiltInHistory();
    std::vector<DrawDate> dates = builtIn.DrawDates();
    dates[c.moved] = *MakeDrawDate(c.year, c.month, c.day);
    Restart(DrawHistory::FromArchive(builtIn.DrawArchive(), dates));
    AnalyzerWindow& view = OpenByButtons(c.kind);
    Repainted(view);
    for (int k = 0; k < c.aheadClicks; ++k) Click(view, 1022);
    const QImage& image = view.Window().BackingImage();
    EXPECT_TRUE(ShowsText(image, 320, 96, DateLine(c.date), palette::kYellow));
    EXPECT_TRUE(ShowsText(image, 82, 24, TitleLine(c.title), palette::kBlack));
    ExpectMonth(image, c.grid);
    ExpectNumbers(image,
                  c.numbersOf < 0 ? DrawRecord{} : Model().History().DrawArchive()[c.numbersOf]);
}

// March 1997 begins on a Saturday, November 1994 on a Tuesday. One ahead of the newest, the
// entry kind shows the next draw: in the four weeks up to March 1 every weekday had a draw,
// so it falls on March 2.
INSTANTIATE_TEST_SUITE_P(Moves, MovedDrawTest,
                         ::testing::Values(MovedDrawCase{"ChartOpensOnTheMovedNewestDraw",
                                                         kChart,
                                                         435,
                                                         1,
                                                         3,
                                                         1997,
                                                         "Saturday March  1, 1997",
                                                         "March  1997",
                                                         {7, 31, 1},
                                                         435,
                                                         0},
                                           MovedDrawCase{"GraphOpensOnTheMovedFirstDraw",
                                                         kTrend,
                                                         0,
                                                         19,
                                                         11,
                                                         1994,
                                                         "Saturday November 19, 1994",
                                                         "November  1994",
                                                         {3, 30, 19},
                                                         0,
                                                         0},
                                           MovedDrawCase{"EntryNextDrawIsTheDayAfterTheMovedNewest",
                                                         kEntry,
                                                         435,
                                                         1,
                                                         3,
                                                         1997,
                                                         "Sunday March  2, 1997",
                                                         "March  1997",
                                                         {7, 31, 2},
                                                         -1,
                                                         1},
                                           // Dates of other centuries, as a history may hold
                                           // them: the grid of the Gregorian calendar.
                                           MovedDrawCase{"FirstDrawOnMonday1January1900",
                                                         kTrend,
                                                         0,
                                                         1,
                                                         1,
                                                         1900,
                                                         "Monday January  1, 1900",
                                                         "January  1900",
                                                         {2, 31, 1},
                                                         0,
                                                         0},
                                           MovedDrawCase{"NewestOnTuesday29February2000",
                                                         kChart,
                                                         435,
                                                         29,
                                                         2,
                                                         2000,
                                                         "Tuesday February 29, 2000",
                                                         "February  2000",
                                                         {3, 29, 29},
                                                         435,
                                                         0},
                                           MovedDrawCase{"NewestOnSunday28February2100",
                                                         kChart,
                                                         435,
                                                         28,
                                                         2,
                                                         2100,
                                                         "Sunday February 28, 2100",
                                                         "February  2100",
                                                         {2, 28, 28},
                                                         435,
                                                         0},
                                           MovedDrawCase{"NewestOnTuesday29February2400",
                                                         kChart,
                                                         435,
                                                         29,
                                                         2,
                                                         2400,
                                                         "Tuesday February 29, 2400",
                                                         "February  2400",
                                                         {3, 29, 29},
                                                         435,
                                                         0},
                                           MovedDrawCase{"NewestOnFriday10March2400",
                                                         kChart,
                                                         435,
                                                         10,
                                                         3,
                                                         2400,
                                                         "Friday March 10, 2400",
                                                         "March  2400",
                                                         {4, 31, 10},
                                                         435,
                                                         0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara::test_support
