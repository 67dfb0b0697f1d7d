/*
 * Checks the draw schedule, which turns a draw index into a date, and the texts and month layout
 * built around it. Fixed rows hold the dates at the borders of the schedule's periods, and the
 * C++20 calendar types serve as a second, independent source for longer runs of draws and for
 * whole years of months. Two weekday countings meet here: a DrawDate counts Sunday as 0, while
 * MonthFirstWeekday counts it as 1.
 */
#include "history/draw_calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kelvara {
namespace {

// One index and the date it must have, written out by hand so that the expected values do not come
// from the schedule's own arithmetic.
struct CalendarRow {
    const char* name;
    DrawIndex index;
    const char* weekday;
    int month;
    int day;
    int year;
    friend void PrintTo(const CalendarRow& row, std::ostream* os) { *os << row.name; }
};

class CalendarTable : public testing::TestWithParam<CalendarRow> {};

TEST_P(CalendarTable, GivesTheScheduledDate) {
    const CalendarRow& row = GetParam();
    const DrawDate date = DrawCalendar(row.index);
    EXPECT_EQ(date.WeekdayName(), row.weekday);
    EXPECT_EQ(date.month, row.month);
    EXPECT_EQ(date.day, row.day);
    EXPECT_EQ(date.year, row.year);
}

// Both sides of each period border are listed, since an index off by one shows there first. Draw
// 99 as an example: the first period has two draws a week, Friday and then Tuesday, so 99 = 2 x 49
// + 1 is the Tuesday of week 49, 49 x 7 + 4 = 347 days after November 18, 1994, which is October
// 31, 1995.
INSTANTIATE_TEST_SUITE_P(
    DrawCalendar, CalendarTable,
    testing::Values(CalendarRow{"first_draw", 0, "Friday", 11, 18, 1994},
                    CalendarRow{"second_draw", 1, "Tuesday", 11, 22, 1994},
                    CalendarRow{"last_of_period_1", 99, "Tuesday", 10, 31, 1995},
                    CalendarRow{"first_of_period_2", 100, "Thursday", 11, 2, 1995},
                    CalendarRow{"leap_day", 168, "Thursday", 2, 29, 1996},
                    CalendarRow{"after_leap_day", 169, "Friday", 3, 1, 1996},
                    CalendarRow{"last_of_period_2", 237, "Friday", 6, 28, 1996},
                    CalendarRow{"first_of_period_3", 238, "Monday", 7, 1, 1996},
                    CalendarRow{"last_of_period_3", 284, "Tuesday", 9, 3, 1996},
                    CalendarRow{"first_of_period_4", 285, "Wednesday", 9, 4, 1996},
                    CalendarRow{"year_change", 387, "Wednesday", 1, 1, 1997},
                    CalendarRow{"newest_built_in", 435, "Wednesday", 2, 26, 1997},
                    CalendarRow{"next_after_it", 436, "Thursday", 2, 27, 1997}),
    [](const auto& info) { return std::string(info.param.name); });

// Checked against the C++ calendar types, independent of the schedule's own arithmetic.
TEST(DrawCalendar, RealRisingDatesWithTheirRealWeekdays) {
    using namespace std::chrono;
    sys_days previous{};
    for (DrawIndex i = 0; i < 2000; ++i) {
        const DrawDate date = DrawCalendar(i);
        // year_month_day takes any fields without complaint, so ok() has to be asked before the
        // conversion to days. Otherwise February 30 would quietly turn into a day of March.
        const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                                 day{static_cast<unsigned>(date.day)}};
        ASSERT_TRUE(ymd.ok()) << "index " << i;
        const sys_days days{ymd};
        // The first draw has no predecessor; `previous` holds a real date only from the second
        // round on.
        if (i > 0) {
            // Strictly greater, so two draws on the same day fail as well as a step back.
            ASSERT_GT(days, previous) << "index " << i;
        }
        // c_encoding counts from Sunday as 0 to Saturday as 6, the same as DrawDate::weekday: draw
        // 0, a Friday, has 5.
        ASSERT_EQ(static_cast<int>(weekday{days}.c_encoding()), date.weekday) << "index " << i;
        previous = days;
    }
}

TEST(DrawCalendar, HighestSupportedIndexIsARealDate) {
    using namespace std::chrono;
    // The limit itself is excluded, so the highest index to ask for is one below it. This far out
    // a date that ran past the end of its month would show.
    const DrawDate date = DrawCalendar(kCalendarIndexLimit - 1);
    const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                             day{static_cast<unsigned>(date.day)}};
    EXPECT_TRUE(ymd.ok());
    EXPECT_EQ(static_cast<int>(weekday{sys_days{ymd}}.c_encoding()), date.weekday);
}

TEST(DrawDateText, Examples) {
    EXPECT_EQ(DrawDateText(DrawCalendar(0)), "Friday November 18, 1994");
    EXPECT_EQ(DrawDateText(DrawCalendar(100)), "Thursday November  2, 1995");
    EXPECT_EQ(DrawDateText(DrawCalendar(100)).size(), 26u);
    EXPECT_EQ(DrawDateText(DrawCalendar(435)), "Wednesday February 26, 1997");
    // The fields of a DrawDate are in the order weekday, day, month, year, so {3, 4, 9, 1996} is
    // Wednesday, September 4 and not April 9.
    EXPECT_EQ(DrawDateText(DrawDate{3, 4, 9, 1996}), "Wednesday September  4, 1996");
    // Wednesday and September are the longest names of their kind, which makes 28 characters the
    // widest date text.
    EXPECT_EQ(DrawDateText(DrawDate{3, 4, 9, 1996}).size(), 28u);
}

// The day always takes two characters: one extra blank before days 1..9 only.
struct DayWidthRow {
    const char* name;
    DrawDate date;
    const char* text;
    friend void PrintTo(const DayWidthRow& row, std::ostream* os) { *os << row.name; }
};

class DayWidth : public testing::TestWithParam<DayWidthRow> {};

TEST_P(DayWidth, OneDigitDaysGetABlankAndTwoDigitDaysNone) {
    const DayWidthRow& row = GetParam();
    EXPECT_EQ(DrawDateText(row.date), row.text);
}

// Draw 15: the Tuesday of week 7 of the first period (November 18, 1994 + 7 x 7 + 4 days).
TEST(DrawDateText, TheFirstDrawOnADayTen) {
    EXPECT_EQ(DrawDateText(DrawCalendar(15)), "Tuesday January 10, 1995");
}

// The rows stand on both sides of the change from 9 to 10, where the extra blank has to disappear.
// The dates are built directly, so the text is checked apart from the schedule.
INSTANTIATE_TEST_SUITE_P(
    DrawDateText, DayWidth,
    testing::Values(DayWidthRow{"day_1", DrawDate{0, 1, 1, 1995}, "Sunday January  1, 1995"},
                    DayWidthRow{"day_9", DrawDate{1, 9, 1, 1995}, "Monday January  9, 1995"},
                    DayWidthRow{"day_10", DrawDate{2, 10, 1, 1995}, "Tuesday January 10, 1995"},
                    DayWidthRow{"day_11", DrawDate{3, 11, 1, 1995}, "Wednesday January 11, 1995"},
                    DayWidthRow{"day_31", DrawDate{2, 31, 1, 1995}, "Tuesday January 31, 1995"}),
    [](const auto& info) { return std::string(info.param.name); });

// The argument is the index of the last draw, so the number shown is one more: 100 gives 101
// draws, and 0 gives the singular. The date is padded to 30 characters, 24 + 6, 26 + 4 and 27 + 3
// in these rows, so the brackets line up.
TEST(DrawSpanText, Examples) {
    EXPECT_EQ(DrawSpanText(0), "Friday November 18, 1994      (1 Draw)");
    EXPECT_EQ(DrawSpanText(100), "Thursday November  2, 1995    (101 Draws)");
    EXPECT_EQ(DrawSpanText(435), "Wednesday February 26, 1997   (436 Draws)");
}

struct MonthRow {
    const char* name;
    int year;
    int month;
    // Real values run from 1 for Sunday to 7 for Saturday, which leaves 0 free to switch the check
    // off.
    int firstWeekday;  // 0: not checked
    int length;        // 0: not checked
    friend void PrintTo(const MonthRow& row, std::ostream* os) { *os << row.name; }
};

class MonthLayout : public testing::TestWithParam<MonthRow> {};

TEST_P(MonthLayout, FirstWeekdayAndLength) {
    const MonthRow& row = GetParam();
    if (row.firstWeekday != 0) {
        EXPECT_EQ(MonthFirstWeekday(row.year, row.month), row.firstWeekday);
    }
    if (row.length != 0) {
        EXPECT_EQ(MonthLength(row.year, row.month), row.length);
    }
}

// The months after a February test its length a second time through their first weekday. In 1900
// February starts on 5 and has 28 days, so March starts on 5 again; in 2000 it starts on 3 and has
// 29 days, so March starts on 4.
INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthLayout,
    testing::Values(
        MonthRow{"november_1994", 1994, 11, 3, 30}, MonthRow{"february_1996", 1996, 2, 5, 29},
        MonthRow{"march_1996", 1996, 3, 6, 31}, MonthRow{"february_1997", 1997, 2, 7, 28},
        MonthRow{"february_2000", 2000, 2, 3, 29}, MonthRow{"february_2100", 2100, 2, 0, 28},
        // Century years: 1900 and 2100 have no leap day,
        // 2000 and 2400 have one.
        MonthRow{"january_1900", 1900, 1, 2, 31}, MonthRow{"february_1900", 1900, 2, 5, 28},
        MonthRow{"march_1900", 1900, 3, 5, 31}, MonthRow{"march_2000", 2000, 3, 4, 31},
        MonthRow{"january_2100", 2100, 1, 6, 31}, MonthRow{"march_2100", 2100, 3, 2, 31},
        MonthRow{"february_2400", 2400, 2, 3, 29}, MonthRow{"march_2400", 2400, 3, 4, 31},
        MonthRow{"january_2401", 2401, 1, 2, 31}),
    [](const auto& info) { return std::string(info.param.name); });

// Every month of every year a date can have, against the standard library's calendar.
TEST(MonthLayout, RealFirstWeekdayAndLengthOfEveryMonthOfTheYears1To9999) {
    using namespace std::chrono;
    // 9999 x 12 months. ASSERT ends the test at the first wrong one, so a mistake in the rule
    // gives one message with its year and month instead of thousands.
    for (int y = 1; y <= 9999; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month ym = year{y} / month{m};
            const weekday real{sys_days{ym / 1}};
            // The library counts Sunday as 0 and MonthFirstWeekday as 1, hence the + 1.
            ASSERT_EQ(MonthFirstWeekday(y, static_cast<int>(m)),
                      static_cast<int>(real.c_encoding()) + 1)
                << y << "-" << m;
            // `ym / last` is the last day of that month, so its day number is the length, with
            // leap years worked out by the library.
            ASSERT_EQ(MonthLength(y, static_cast<int>(m)),
                      static_cast<int>(unsigned{(ym / last).day()}))
                << y << "-" << m;
        }
    }
}

}  // namespace
}  // namespace kelvara
