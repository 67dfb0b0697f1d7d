// A click on the calendar of a date selection view: a day cell holding a draw within the
// kind's range selects that draw and redraws the selection; an empty cell, a day without a
// draw or a draw outside the range changes nothing.
#include <string>
#include <utility>
#include <vector>

#include "drawn_text_check.h"
#include "shell_fixture.h"
#include "views/command_ids.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// The cell of week row r and column c (Sunday = 1) has its frame from (40c - 15, 36r + 55) to
// (40c + 14, 36r + 80): a point well inside it.
int CellX(int c) {
    return 40 * c;
}
int CellY(int r) {
    return 36 * r + 67;
}

// The selected draw's date as the view centres it in 50 characters at (320, 96).
std::string DateLine(std::string line) {
    while (line.size() < 50) line = " " + line + " ";
    return line;
}

struct DayClickCase {
    const char* name;
    ViewState kind;
    int startCursor;  // the draw shown when the click comes; -1: as the view opens
    int row, column;
    int selected;  // the draw selected afterwards
    const char* dateText;
};

class DayClickTest : public ShellTest, public ::testing::WithParamInterface<DayClickCase> {};

TEST_P(DayClickTest, SelectsTheDrawOfTheDayOrNothing) {
    const DayClickCase& row = GetParam();
    AnalyzerWindow& window = OpenByButtons(row.kind);
    if (row.startCursor >= 0) {
        Model().SelectDraw(row.kind, row.startCursor);
        ASSERT_EQ(Model().CalendarCursor(), row.startCursor);
    }
    Repainted(window);
    LeftClickAt(window, CellX(row.column), CellY(row.row));
    const QImage& image = Painted(window);

    EXPECT_EQ(Model().CalendarCursor(), row.selected);
    if (row.kind == ViewState::EntryDateSelection) {
        EXPECT_EQ(Model().CalendarCursor(), Model().EntryBaseCount() - 201 + Model().EntrySlot());
    }
    EXPECT_TRUE(ShowsText(image, 320, 96, DateLine(row.dateText), palette::kYellow));
}

// October 1996 begins on a Tuesday (column 3) with draw 308 and ends on Thursday the 31st
// (row 5, column 5) with draw 334; Saturday the 5th has no draw. February 1997 begins on a
// Saturday; the next draw after the built-in history is Thursday the 27th (row 5, column 5).
// June 1996 begins on a Saturday; the entry kind reaches back to draw 236, June 27.
INSTANTIATE_TEST_SUITE_P(
    Cells, DayClickTest,
    ::testing::Values(DayClickCase{"FirstDayOfTheMonth", ViewState::TrendDateSelection, 320, 1, 3,
                                   308, "Tuesday October  1, 1996"},
                      DayClickCase{"LastDayOfTheMonth", ViewState::ChartDateSelection, 320, 5, 5,
                                   334, "Thursday October 31, 1996"},
                      DayClickCase{"EmptyCellBeforeTheFirst", ViewState::TrendDateSelection, 320, 1,
                                   1, 320, "Tuesday October 15, 1996"},
                      DayClickCase{"EmptyCellAfterTheLast", ViewState::ChartDateSelection, 320, 6,
                                   7, 320, "Tuesday October 15, 1996"},
                      DayClickCase{"DayWithoutADraw", ViewState::TrendDateSelection, 320, 1, 7, 320,
                                   "Tuesday October 15, 1996"},
                      DayClickCase{"NextDrawIsNoDrawOfTheChart", ViewState::ChartDateSelection, -1,
                                   5, 5, 435, "Wednesday February 26, 1997"},
                      DayClickCase{"NextDrawInTheEntryKind", ViewState::EntryDateSelection, -1, 5,
                                   5, 436, "Thursday February 27, 1997"},
                      DayClickCase{"EntryKindBeforeItsRange", ViewState::EntryDateSelection, 236, 5,
                                   3, 236, "Thursday June 27, 1996"},
                      DayClickCase{"EntryKindFirstOfItsRange", ViewState::EntryDateSelection, 237,
                                   5, 5, 236, "Thursday June 27, 1996"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DayClickTest, TheNextDrawShowsFiveZerosInTheEntryKind) {
    AnalyzerWindow& window = OpenByButtons(ViewState::EntryDateSelection);
    LeftClickAt(window, CellX(5), CellY(5));
    EXPECT_EQ(Model().EntrySlot(), 201);
    const QImage& image = Painted(window);
    for (int j = 1; j <= 5; ++j)
        EXPECT_TRUE(ShowsText(image, 55 * j + 296, 168, "  0 ", palette::kBlue));
}

// A history with dates of its own, off the schedule: a draw every second day from Monday
// March 2, 2020. March 2020 begins on a Sunday (column 1).
TEST_F(DayClickTest, TheDaysAreTheDrawsOwnDates) {
    std::vector<DrawDate> dates;
    const int first = DayNumber(DrawDate{.day = 2, .month = 3, .year = 2020});
    const std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
    for (std::size_t d = 0; d < archive.size(); ++d)
        dates.push_back(DateOfDayNumber(first + 2 * static_cast<int>(d)));
    Restart(DrawHistory::FromArchive(archive, std::move(dates)));
    AnalyzerWindow& window = OpenByButtons(ViewState::TrendDateSelection);
    Painted(window);

    LeftClickAt(window, CellX(3), CellY(1));  // Tuesday the 3rd: no draw
    EXPECT_EQ(Model().CalendarCursor(), 0);
    LeftClickAt(window, CellX(4), CellY(1));  // Wednesday the 4th: the second draw
    EXPECT_EQ(Model().CalendarCursor(), 1);
    EXPECT_TRUE(ShowsText(Painted(window), 320, 96, DateLine("Wednesday March  4, 2020"),
                          palette::kYellow));
}

TEST_F(DayClickTest, AClickWhileTheFollowUpViewIsInFrontChangesNothing) {
    OpenByButtons(ViewState::FrequencyChart);
    AnalyzerWindow& dates = WindowOf(ViewState::ChartDateSelection);
    // Monday February 3, 1997: row 2, column 2.
    LeftClickAt(dates, CellX(2), CellY(2));
    EXPECT_EQ(Model().CalendarCursor(), 435);
}

}  // namespace
}  // namespace kelvara::test_support
