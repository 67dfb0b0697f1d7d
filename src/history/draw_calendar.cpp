#include "history/draw_calendar.h"

#include <cassert>
#include <charconv>

namespace kelvara {
namespace {

bool IsGregorianLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

const SchedulePeriod& PeriodOf(DrawIndex index) {
    for (auto it = DrawSchedule.rbegin(); it != DrawSchedule.rend(); ++it) {
        if (index >= it->firstIndex) return *it;
    }
    return DrawSchedule.front();
}

}  // namespace

int ScheduleDayNumber(DrawIndex index) {
    assert(index >= 0 && index < kCalendarIndexLimit);
    const SchedulePeriod& period = PeriodOf(index);
    const int k = index - period.firstIndex;
    // Counted in days: the schedule's every-fourth-year rule and the Gregorian one differ
    // first in 2100, well past the last supported index (March 2085).
    static const std::array<int, DrawSchedule.size()> kBaseDays = [] {
        std::array<int, DrawSchedule.size()> days{};
        for (std::size_t p = 0; p < DrawSchedule.size(); ++p) {
            const SchedulePeriod& each = DrawSchedule[p];
            days[p] = DayNumber(DrawDate{0, each.baseDay, each.baseMonth, each.baseYear});
        }
        return days;
    }();
    const int base = kBaseDays[static_cast<std::size_t>(&period - DrawSchedule.data())];
    return base + 7 * (k / period.drawsAWeek) + period.dayOffsets[k % period.drawsAWeek];
}

DrawDate DrawCalendar(DrawIndex index) {
    const SchedulePeriod& period = PeriodOf(index);
    DrawDate date = DateOfDayNumber(ScheduleDayNumber(index));
    date.weekday = period.weekdays[(index - period.firstIndex) % period.drawsAWeek];
    return date;
}

std::string DrawDateText(const DrawDate& date) {
    // Written in one piece: report draws writes one a draw.
    const std::string_view weekday = date.WeekdayName();
    const std::string_view month = MonthNames[date.month];
    std::string text;
    text.reserve(weekday.size() + month.size() + 16);
    text += weekday;
    text += ' ';
    text += month;
    char digits[16];
    if (date.day >= 0 && date.day < 10) {
        text += "  ";
        text += static_cast<char>('0' + date.day);
    } else {
        text += ' ';
        text.append(digits, std::to_chars(digits, digits + sizeof digits, date.day).ptr);
    }
    text += ", ";
    text.append(digits, std::to_chars(digits, digits + sizeof digits, date.year).ptr);
    return text;
}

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
    if (text.size() < 29) text.append(29 - text.size(), ' ');
    text += " (";
    text += std::to_string(index + 1);
    text += index == 0 ? " Draw)" : " Draws)";
    return text;
}

DrawDate DateOfDayNumber(int dayNumber) {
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
    date.weekday = WeekdayOfDayNumber(dayNumber);
    return date;
}

std::optional<DrawDate> MakeDrawDate(int year, int month, int day) {
    int dayNumber = 0;
    return MakeDrawDate(year, month, day, dayNumber);
}

std::optional<DrawDate> MakeDrawDate(int year, int month, int day, int& dayNumber) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > MonthLength(year, month)) return std::nullopt;
    DrawDate date{0, day, month, year};
    dayNumber = DayNumber(date);
    date.weekday = WeekdayOfDayNumber(dayNumber);
    return date;
}

// From the day number of the month's first day, so that it holds for every year: a formula
// of month and year alone with its century corrections is right only between two of them.
int MonthFirstWeekday(int year, int month) {
    return WeekdayOfDayNumber(DayNumber(DrawDate{0, 1, month, year})) + 1;
}

int MonthLength(int year, int month) {
    if (month != 2) return MonthLengths[month];
    return IsGregorianLeapYear(year) ? 29 : 28;
}

}  // namespace kelvara
