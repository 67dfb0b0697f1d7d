/*
 * Checks how a draw history dates its draws, with std::chrono as the outside measure. Numbers and
 * Archive build the draws, ScheduleDates and MondaysAndThursdays the dates, and
 * DrawHistory::FromArchive joins them, with dates or without. A history whose dates match the
 * schedule goes on by the schedule; one that leaves it keeps its own dates and continues on the
 * weekdays of its last four weeks. Dates must rise strictly from draw to draw, both when a history
 * is built and when a draw is appended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_history.h"

namespace kelvara {
namespace {

using namespace std::chrono;

DrawRecord Numbers(int i) {
    DrawRecord record;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        // Draw i gets five neighbouring numbers starting at 5i mod 35 + 1: draw 6 has 31 to 35,
        // and draw 7 starts again at 1. Draws seven apart are therefore equal, so a test that
        // tells draws apart must use closer ones.
        record.numbers[j] = static_cast<std::uint8_t>((5 * i + j) % 35 + 1);
    }
    return record;
}

std::vector<DrawRecord> Archive(int count) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < count; ++i) archive.push_back(Numbers(i));
    return archive;
}

// A real day as the C++ calendar has it, weekday included.
DrawDate Day(sys_days day) {
    const year_month_day ymd{day};
    DrawDate date;
    date.year = static_cast<int>(ymd.year());
    date.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    date.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    date.weekday = static_cast<int>(weekday{day}.c_encoding());
    return date;
}

// Gives the dates that a history built without dates shows by itself, so a test can hand them over
// openly and expect no difference.
std::vector<DrawDate> ScheduleDates(int count) {
    std::vector<DrawDate> dates;
    for (int i = 0; i < count; ++i) dates.push_back(DrawCalendar(i));
    return dates;
}

// Monday 2020-01-06 and the Thursday after it, every week: draw 2k on a Monday, 2k+1 on a Thursday.
constexpr sys_days kFirstMonday = sys_days{2020y / January / 6};
// The start in 2020 keeps these dates off the schedule, whose draw 0 is in 1994. Draw 7, for
// example, falls 7 x 3 + 3 = 24 days after January 6, on Thursday January 30.
std::vector<DrawDate> MondaysAndThursdays(int count) {
    std::vector<DrawDate> dates;
    for (int i = 0; i < count; ++i)
        dates.push_back(Day(kFirstMonday + days{7 * (i / 2) + 3 * (i % 2)}));
    return dates;
}

TEST(DrawDates, DayNumbersFollowTheRealCalendar) {
    // Steps of 13 days share no factor with 7, so the loop reaches each weekday in turn. The range
    // crosses the ends of February 1900 and 2100, not leap years, and of 2000, which is one; day
    // numbers are negative before 1970-01-01.
    for (sys_days day = sys_days{1899y / December / 25}; day < sys_days{2101y / March / 3};
         day += days{13}) {
        const DrawDate date = Day(day);
        ASSERT_EQ(DayNumber(date), day.time_since_epoch().count()) << DrawIsoDate(date);
        ASSERT_EQ(DateOfDayNumber(DayNumber(date)), date) << DrawIsoDate(date);
    }
}

struct MakeDateRow {
    const char* name;
    int year, month, day;
    bool real;
};

class MakeDrawDateTable : public testing::TestWithParam<MakeDateRow> {};

TEST_P(MakeDrawDateTable, KnowsRealDays) {
    const MakeDateRow& row = GetParam();
    const auto date = MakeDrawDate(row.year, row.month, row.day);
    // std::chrono lets an impossible date be built; its conversion to sys_days is what needs a
    // real day, so that waits for row.real below.
    const year_month_day ymd{year{row.year}, month{static_cast<unsigned>(row.month)},
                             day{static_cast<unsigned>(row.day)}};
    ASSERT_EQ(date.has_value(), row.real);
    if (row.real) {
        EXPECT_EQ(*date, Day(sys_days{ymd}));
    }
}

INSTANTIATE_TEST_SUITE_P(DrawDates, MakeDrawDateTable,
                         testing::Values(MakeDateRow{"first_draw", 1994, 11, 18, true},
                                         MakeDateRow{"leap_day_1996", 1996, 2, 29, true},
                                         MakeDateRow{"no_leap_day_1997", 1997, 2, 29, false},
                                         MakeDateRow{"leap_day_2000", 2000, 2, 29, true},
                                         MakeDateRow{"no_leap_day_2100", 2100, 2, 29, false},
                                         MakeDateRow{"april_31", 2008, 4, 31, false},
                                         MakeDateRow{"month_13", 2008, 13, 1, false},
                                         MakeDateRow{"day_0", 2008, 10, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDates, WithoutDatesTheScheduleHoldsBeforeAndAfterTheNewest) {
    const DrawHistory history = DrawHistory::FromArchive(Archive(300));
    EXPECT_TRUE(history.FollowsSchedule());
    // With 300 draws, 299 is the newest and 300 the first one still to come. 100, 238 and 285 each
    // open a new period of the schedule.
    for (DrawIndex i : {0, 1, 99, 100, 238, 285, 299, 300, 301, 5000, kCalendarIndexLimit - 1}) {
        EXPECT_EQ(history.DateOf(i), DrawCalendar(i)) << "index " << i;
    }
}

TEST(DrawDates, GivenScheduleDatesFollowTheSchedule) {
    const DrawHistory given = DrawHistory::FromArchive(Archive(250), ScheduleDates(250));
    EXPECT_TRUE(given.FollowsSchedule());
    // Equality must not depend on whether the dates were handed over or worked out.
    EXPECT_EQ(given, DrawHistory::FromArchive(Archive(250)));
}

TEST(DrawDates, AMovedDrawShowsItsOwnDate) {
    std::vector<DrawDate> dates = ScheduleDates(250);
    // Draw 10 (scheduled Friday December 23, 1994) held two days early.
    dates[10] = Day(sys_days{1994y / December / 21});
    // December 21 still lies between draw 9 on Tuesday the 20th and draw 11 on the 27th. One more
    // day early would put two draws on the 20th, and FromArchive would throw.
    const DrawHistory history = DrawHistory::FromArchive(Archive(250), dates);
    EXPECT_FALSE(history.FollowsSchedule());
    EXPECT_EQ(DrawDateText(history.DateOf(10)), "Wednesday December 21, 1994");
    EXPECT_EQ(history.DateOf(9), DrawCalendar(9));
    EXPECT_EQ(history.DateOf(11), DrawCalendar(11));
}

struct BadDatesRow {
    const char* name;
    int dateCount;
    int brokenIndex;  // its date set equal to the one before (-1: none)
    int swapIndex;    // swapped with the one before (-1: none)
    const char* message;
};

class BadDatesTable : public testing::TestWithParam<BadDatesRow> {};

TEST_P(BadDatesTable, AreRefusedNamingTheDraw) {
    const BadDatesRow& row = GetParam();
    std::vector<DrawDate> dates = MondaysAndThursdays(row.dateCount);
    if (row.brokenIndex >= 0) dates[row.brokenIndex] = dates[row.brokenIndex - 1];
    // In the swap row draw 150 ends up with June 17 and draw 151 with June 14. Draw 150 still
    // follows draw 149 of June 10, so the first break is at 151, the later of the swapped pair.
    if (row.swapIndex >= 0) std::swap(dates[row.swapIndex], dates[row.swapIndex - 1]);
    try {
        (void)DrawHistory::FromArchive(Archive(200), dates);
        // Without this line a history that takes the bad dates would pass, since the only other
        // check sits in the handler.
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), row.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DrawDates, BadDatesTable,
    testing::Values(
        BadDatesRow{"one_date_short", 199, -1, -1, "the history has 200 draws but 199 dates"},
        BadDatesRow{"two_draws_on_one_day", 200, 7, -1,
                    "draw 7's date 2020-01-27 is not after draw 6's date 2020-01-27"},
        BadDatesRow{"dates_going_back", 200, -1, 151,
                    "draw 151's date 2021-06-14 is not after draw 150's date 2021-06-17"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDates, FirstDateOutOfOrderFindsTheFirst) {
    std::vector<DrawDate> dates = MondaysAndThursdays(20);
    EXPECT_EQ(DrawHistory::FirstDateOutOfOrder(dates), std::nullopt);
    // Draw 15 is broken first and draw 5 second, so the answer 5 shows that the lowest index wins.
    // dates[3] is January 16, which comes before draw 4's January 20.
    dates[15] = dates[14];
    dates[5] = dates[3];
    EXPECT_EQ(DrawHistory::FirstDateOutOfOrder(dates), 5);
}

// Past the newest draw of a history off the schedule, the draws continue on the weekdays of
// the newest draw's last four weeks.
struct ContinuationRow {
    const char* name;
    std::vector<sys_days> lastDays;  // replace the dates of the newest draws, oldest first
    std::vector<sys_days> expected;  // DateOf(newest + 1), DateOf(newest + 2), ...
};

class ContinuationTable : public testing::TestWithParam<ContinuationRow> {};

TEST_P(ContinuationTable, GoesOnByTheLastFourWeeks) {
    const ContinuationRow& row = GetParam();
    std::vector<DrawDate> dates = MondaysAndThursdays(200);
    // Draw 199 is Thursday 2021-12-02; the rows replace the dates of its last weeks.
    const std::size_t first = dates.size() - row.lastDays.size();
    // The last replaced date is the newest draw's. The total stays at 200 draws, so a make-up draw
    // pushes an older regular one out: with ten new dates from November 4, draw 190 no longer
    // falls on Monday November 1.
    for (std::size_t k = 0; k < row.lastDays.size(); ++k) dates[first + k] = Day(row.lastDays[k]);
    const DrawHistory history = DrawHistory::FromArchive(Archive(200), dates);
    // A history on the schedule would take its next dates from there, and the four-week rule would
    // go untested.
    ASSERT_FALSE(history.FollowsSchedule());
    for (std::size_t k = 0; k < row.expected.size(); ++k) {
        EXPECT_EQ(DrawIsoDate(history.DateOf(200 + static_cast<int>(k))),
                  DrawIsoDate(Day(row.expected[k])))
            << "draw " << 200 + k;
    }
}

// Dates in late 2021, for the rows below.
constexpr sys_days D(int monthOfYear, int dayOfMonth) {
    return sys_days{year{2021} / monthOfYear / dayOfMonth};
}

INSTANTIATE_TEST_SUITE_P(
    DrawDates, ContinuationTable,
    testing::Values(
        ContinuationRow{"two_a_week", {}, {D(12, 6), D(12, 9), D(12, 13), D(12, 16), D(12, 20)}},
        // The game moved to Monday, Wednesday and Friday six weeks before its newest draw:
        // Thursday is no longer a draw day.
        ContinuationRow{"moved_to_three_a_week",
                        {D(10, 25), D(10, 27), D(10, 29), D(11, 1), D(11, 3), D(11, 5), D(11, 8),
                         D(11, 10), D(11, 12), D(11, 15), D(11, 17), D(11, 19), D(11, 22),
                         D(11, 24), D(11, 26), D(11, 29), D(12, 1), D(12, 3)},
                        {D(12, 6), D(12, 8), D(12, 10), D(12, 13)}},
        // A make-up draw on Saturday November 6, 26 days before the newest: Saturday counts.
        ContinuationRow{"make_up_draw_inside_four_weeks",
                        {D(11, 4), D(11, 6), D(11, 8), D(11, 11), D(11, 15), D(11, 18), D(11, 22),
                         D(11, 25), D(11, 29), D(12, 2)},
                        {D(12, 4), D(12, 6), D(12, 9), D(12, 11)}},
        // The same make-up draw on Saturday October 30, 33 days before: it no longer counts.
        ContinuationRow{"make_up_draw_before_four_weeks",
                        {D(10, 28), D(10, 30), D(11, 1), D(11, 4), D(11, 8), D(11, 11), D(11, 15),
                         D(11, 18), D(11, 22), D(11, 25), D(11, 29), D(12, 2)},
                        {D(12, 6), D(12, 9), D(12, 13)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawDates, AppendTakesTheExpectedDateOrItsOwn) {
    DrawHistory history = DrawHistory::FromArchive(Archive(200), MondaysAndThursdays(200));
    history.AppendDraw(Numbers(200));
    EXPECT_EQ(DrawIsoDate(history.DateOf(200)), "2021-12-06");
    // A storm moves the Thursday draw to Friday.
    history.AppendDraw(Numbers(201), Day(sys_days{2021y / December / 10}));
    // An appended date has to be later than the newest one, but it need not be the expected
    // Thursday, December 9.
    EXPECT_EQ(DrawIsoDate(history.DateOf(201)), "2021-12-10");
    EXPECT_EQ(history.DrawCount(), 202);
    EXPECT_EQ(history.Draw(201), Numbers(201));
}

TEST(DrawDates, AppendOnOrBeforeTheNewestDateChangesNothing) {
    DrawHistory history = DrawHistory::FromArchive(Archive(200), MondaysAndThursdays(200));
    // The copy shows that both refusals leave the history as it was, so AppendDraw must check the
    // date before it adds anything, or undo what it added.
    const DrawHistory before = history;
    EXPECT_THROW(history.AppendDraw(Numbers(200), history.DateOf(199)), std::invalid_argument);
    EXPECT_THROW(history.AppendDraw(Numbers(200), Day(sys_days{2021y / November / 1})),
                 std::invalid_argument);
    EXPECT_EQ(history, before);
}

TEST(DrawDates, AppendKeepsOrLeavesTheSchedule) {
    DrawHistory history = DrawHistory::FromArchive(Archive(436));
    history.AppendDraw(Numbers(436));
    EXPECT_TRUE(history.FollowsSchedule());
    EXPECT_EQ(history.DateOf(436), DrawCalendar(436));
    // An explicit date equal to the scheduled one counts as no change, just as it does in
    // FromArchive.
    history.AppendDraw(Numbers(437), DrawCalendar(437));
    EXPECT_TRUE(history.FollowsSchedule());
    // Draw 438 a day after its scheduled day, Sunday March 2, 1997.
    const DrawDate late = DateOfDayNumber(DayNumber(DrawCalendar(438)) + 1);
    history.AppendDraw(Numbers(438), late);
    // One draw off its day is enough to take the whole history off the schedule.
    EXPECT_FALSE(history.FollowsSchedule());
    EXPECT_EQ(history.DateOf(438), late);
}

}  // namespace
}  // namespace kelvara
