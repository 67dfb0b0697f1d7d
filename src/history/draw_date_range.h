// The days a draw may fall on: the range within which every part of the program shows and
// computes a date, the next draw after the newest one included. Knows nothing of the schedule
// or of where dates come from; the store, add --date and an import with its own dates refuse
// the rest, naming the range.
#pragma once

#include <string>

#include "history/draw_calendar.h"

namespace kelvara {

struct CalendarDay {
    int year;
    int month;
    int day;
};

// The first day is the start of the century before the game's; the last lies a week before
// the end of 9999, so that the next draw after a newest draw on it (never more than a week
// later) still has a four-digit year.
inline constexpr CalendarDay kFirstDrawDay{1900, 1, 1};
inline constexpr CalendarDay kLastDrawDay{9999, 12, 24};

constexpr int DayKey(int year, int month, int day) {
    return (year * 100 + month) * 100 + day;
}

constexpr bool IsWithinDrawDays(const DrawDate& date) {
    const int key = DayKey(date.year, date.month, date.day);
    return key >= DayKey(kFirstDrawDay.year, kFirstDrawDay.month, kFirstDrawDay.day) &&
           key <= DayKey(kLastDrawDay.year, kLastDrawDay.month, kLastDrawDay.day);
}

// "1900-01-01 to 9999-12-24", for the messages that refuse a day outside it.
inline std::string DrawDaysText() {
    const auto iso = [](const CalendarDay& day) {
        return DrawIsoDate(DrawDate{0, day.day, day.month, day.year});
    };
    return iso(kFirstDrawDay) + " to " + iso(kLastDrawDay);
}

}  // namespace kelvara
