// A draw's date as published history files write it (1994-11-18, 18/11/1994, 18.11.1994,
// 18-Nov-1994, Thu Jan 01 1998, November 18, 1994, 19941118, with a time after it or not), read
// into its parts, and made a calendar day once the file has told the order of day and month and
// the century. Knows nothing of columns, lines or files.
#pragma once

#include <optional>
#include <string_view>

#include "history/draw_calendar.h"

namespace kelvara {

// How dates such as 05/06/1995 are read when the file itself does not tell.
enum class DateOrder { FromFile, DayFirst, MonthFirst };

struct WrittenDate {
    int year = 0;  // as written: four digits, or two with twoDigitYear
    bool twoDigitYear = false;
    // The month and the day; where the text leaves their order open (18/11/1994, 01.02.1998),
    // the two numbers as they stand, first and second.
    int first = 0;
    int second = 0;
    bool orderOpen = false;  // else first is the month, second the day
    int weekday = -1;        // the weekday the text names (a DayNames index), -1 for none
};

// The parts of a date written in one of the forms above; empty for any other text. A weekday
// name may stand before it, a time (20:00, 8:15:00 PM, 00:00:00.000) after it; English month
// and weekday names, three letters or whole, in any case.
std::optional<WrittenDate> ReadWrittenDate(std::string_view text);

// Text that has the look of a date (three groups of digits as a date has them, or a month
// name) whether or not ReadWrittenDate reads it: a column of such texts is dates in a form that
// is not read, never something to leave out unnoticed.
bool LooksLikeWrittenDate(std::string_view text);

// 1..12 for "Nov", "nov", "Sept" or "November"; 0 for anything else.
int MonthOfName(std::string_view name);

enum class DateFault {
    None,
    OrderNeeded,    // day and month could stand either way, and the order is not given
    CenturyNeeded,  // a two-digit year without a century pivot
    NoSuchDay,      // the parts are no day of the calendar (1994-02-30)
    WrongWeekday,   // the weekday named is not that day's
};

struct DayReading {
    std::optional<DrawDate> date;
    DateFault fault = DateFault::None;
};

// The calendar day of a written date. An open order takes `order` (FromFile gives
// OrderNeeded); a two-digit year YY is 19YY from the pivot to 99 and 20YY below it (no pivot
// gives CenturyNeeded: a century is never guessed).
DayReading DayOfWrittenDate(const WrittenDate& written, DateOrder order,
                            std::optional<int> centuryPivot);

}  // namespace kelvara
