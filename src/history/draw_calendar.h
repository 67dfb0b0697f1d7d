// The fixed schedule of draw days: the date of every draw from its index alone, the texts
// the views show for a date, and the month layout of the calendar grid. Pure functions over
// constant tables; knows nothing of the draws' numbers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "history/draw_record.h"

namespace kelvara {

// Indices from 0 up to this limit (exclusive) are supported.
inline constexpr int kCalendarIndexLimit = 28000;

inline constexpr std::array<std::string_view, 7> DayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Index 1..12; entry 0 is unused.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Index 1..12; February's entry is never read: each rule gives February its own length.
inline constexpr std::array<int, 13> MonthLengths = {0,  31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};

struct DrawDate {
    int weekday = 0;  // index into DayNames
    int day = 1;
    int month = 1;
    int year = 1994;

    std::string_view WeekdayName() const { return DayNames[weekday]; }
    friend bool operator==(const DrawDate&, const DrawDate&) = default;
};

// Days since 1970-01-01 on the Gregorian calendar, for comparing and counting dates.
int DayNumber(const DrawDate& date);

// The date (with its real weekday) of a day number.
DrawDate DateOfDayNumber(int dayNumber);

// The date of a real Gregorian day with its weekday; empty when there is no such day.
std::optional<DrawDate> MakeDrawDate(int year, int month, int day);

// Whether a comes before b (the weekdays are not compared).
inline bool IsBefore(const DrawDate& a, const DrawDate& b) {
    return DayNumber(a) < DayNumber(b);
}

struct SchedulePeriod {
    DrawIndex firstIndex;
    int baseDay;
    int baseMonth;
    int baseYear;
    int drawsAWeek;
    std::array<int, 6> weekdays;    // DayNames index per position in the week
    std::array<int, 6> dayOffsets;  // days after the base weekday per position
};

// Sunday 0 ... Saturday 6.
inline constexpr std::array<SchedulePeriod, 4> DrawSchedule = {{
    {0, 18, 11, 1994, 2, {5, 2}, {0, 4}},
    {100, 2, 11, 1995, 4, {4, 5, 1, 2}, {0, 1, 4, 5}},
    {238, 1, 7, 1996, 5, {1, 2, 4, 5, 0}, {0, 1, 3, 4, 6}},
    {285, 4, 9, 1996, 6, {3, 4, 5, 0, 1, 2}, {0, 1, 2, 4, 5, 6}},
}};

// The date of draw i (0 <= i < kCalendarIndexLimit); also past the newest draw.
DrawDate DrawCalendar(DrawIndex index);

// "Friday November 18, 1994"; a one-digit day takes an extra blank before it.
std::string DrawDateText(const DrawDate& date);

// "1994-11-18".
std::string DrawIsoDate(const DrawDate& date);

// The date text padded to 29 characters, then " (N Draws)" with N = i + 1 (" (1 Draw)" for 0).
std::string DrawSpanText(DrawIndex index, const DrawDate& date);
// The same for the schedule's date of draw i.
std::string DrawSpanText(DrawIndex index);

// Weekday of the first day of the month, 1 = Sunday .. 7 = Saturday, on the Gregorian
// calendar for every year (before 1582 too, as the calendar would have run).
int MonthFirstWeekday(int year, int month);

// Days of the month for the calendar grid: the Gregorian rule (1900 and 2100 are no leap
// years, 2000 and 2400 are), kept apart from the schedule's every-fourth-year rule.
int MonthLength(int year, int month);

}  // namespace kelvara
