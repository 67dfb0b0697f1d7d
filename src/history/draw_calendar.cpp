/*
 * Turns a draw index into its scheduled date and converts between dates and day numbers counted
 * from 1970-01-01. The schedule side finds an index's period, counts days from that period's base
 * day and carries them over into months and years. The Gregorian side goes through DayNumber and
 * DateOfDayNumber, which undo each other, and takes weekdays from the day number. No state is
 * kept, so calls may come in any order.
 */
#include "history/draw_calendar.h"

#include <cassert>

namespace kelvara {
namespace {

// Sunday 0 .. Saturday 6 of a day number: 1970-01-01 was a Thursday.
int WeekdayOf(int dayNumber) {
    // % keeps the sign of a negative day number, so 7 is added before the last reduction; day -1
    // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    return ((dayNumber % 7) + 7 + 4) % 7;
}

bool IsGregorianLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The schedule's own leap rule: every fourth year, no exception for centuries.
int ScheduleMonthLength(int year, int month) {
    if (month == 2) return year % 4 == 0 ? 29 : 28;
    return MonthLengths[month];
}

// Searched from the last period back, so the first one that starts at or before the index is the
// right one: 120 passes 285 and 238 and stops at 100.
const SchedulePeriod& PeriodOf(DrawIndex index) {
    for (auto it = DrawSchedule.rbegin(); it != DrawSchedule.rend(); ++it) {
        if (index >= it->firstIndex) return *it;
    }
    return DrawSchedule.front();
}

}  // namespace

// Draw 5 is in the first period with k = 5, so q = 2 and r = 1: a Tuesday, with d = 18 + 14 + 4 =
// 36. November takes 30 of those, which leaves December 6, 1994.
DrawDate DrawCalendar(DrawIndex index) {
    assert(index >= 0 && index < kCalendarIndexLimit);
    const SchedulePeriod& period = PeriodOf(index);
    const int k = index - period.firstIndex;
    const int q = k / period.drawsAWeek;
    const int r = k % period.drawsAWeek;

    DrawDate date;
    date.weekday = period.weekdays[r];
    date.month = period.baseMonth;
    date.year = period.baseYear;
    int d = period.baseDay + 7 * q + period.dayOffsets[r];
    // Under the every-fourth-year rule any eight years have 2922 days and any four have 1461, so
    // whole blocks come off without moving the month. The comparison is strict because d is a day
    // of the month counted from 1 and must not reach 0.
    while (d > 2922) {
        d -= 2922;
        date.year += 8;
    }
    while (d > 1461) {
        d -= 1461;
        date.year += 4;
    }
    while (d > ScheduleMonthLength(date.year, date.month)) {
        d -= ScheduleMonthLength(date.year, date.month);
        if (++date.month > 12) {
            date.month = 1;
            ++date.year;
        }
    }
    date.day = d;
    return date;
}

std::string DrawDateText(const DrawDate& date) {
    std::string text;
    text += date.WeekdayName();
    text += ' ';
    text += MonthNames[date.month];
    text += date.day < 10 ? "  " : " ";
    text += std::to_string(date.day);
    text += ", ";
    text += std::to_string(date.year);
    return text;
}

// Only the last four digits of the year are written, so the year must lie in 0..9999.
std::string DrawIsoDate(const DrawDate& date) {
    // Written digit by digit: an import formats one date a line.
    std::string text = "0000-00-00";
    int year = date.year;
    for (int i = 3; i >= 0; --i, year /= 10) text[i] = static_cast<char>('0' + year % 10);
    text[5] = static_cast<char>('0' + date.month / 10);
    text[6] = static_cast<char>('0' + date.month % 10);
    text[8] = static_cast<char>('0' + date.day / 10);
    text[9] = static_cast<char>('0' + date.day % 10);
    return text;
}

std::string DrawSpanText(DrawIndex index) {
    return DrawSpanText(index, DrawCalendar(index));
}

std::string DrawSpanText(DrawIndex index, const DrawDate& date) {
    std::string text = DrawDateText(date);
    // With a four-digit year the longest date text has 28 characters, so the count starts in the
    // same column for every date.
    if (text.size() < 29) text.append(29 - text.size(), ' ');
    text += " (";
    text += std::to_string(index + 1);
    text += index == 0 ? " Draw)" : " Draws)";
    return text;
}

// Day numbers after the civil calendar algorithms of H. Hinnant (eras of 400 years).
int DayNumber(const DrawDate& date) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DrawDate DateOfDayNumber(int dayNumber) {
    // The same steps backwards: day 0 gives era 4, doe 135080, yoe 369 and doy 306, which is
    // 1970-01-01.
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    DrawDate date;
    date.day = doy - (153 * mp + 2) / 5 + 1;
    date.month = mp < 10 ? mp + 3 : mp - 9;
    date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
    date.weekday = WeekdayOf(dayNumber);
    return date;
}

std::optional<DrawDate> MakeDrawDate(int year, int month, int day) {
    // The month is checked first because MonthLength uses it as an index into its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > MonthLength(year, month)) return std::nullopt;
    DrawDate date{0, day, month, year};
    date.weekday = WeekdayOf(DayNumber(date));
    return date;
}

// From the day number of the month's first day, so that it holds for every year: a formula
// of month and year alone with its century corrections is right only between two of them.
int MonthFirstWeekday(int year, int month) {
    return WeekdayOf(DayNumber(DrawDate{0, 1, month, year})) + 1;
}

int MonthLength(int year, int month) {
    if (month != 2) return MonthLengths[month];
    return IsGregorianLeapYear(year) ? 29 : 28;
}

}  // namespace kelvara
