/*
 * Reads dates written in digits or with English month names, in two stages. ReadWrittenDate cuts
 * off a time, splits the rest into tokens, takes a leading weekday and hands over to NumericDate
 * or NamedMonthDate; the result can leave the day and month order or the century open.
 * DayOfWrittenDate then settles those with the caller's choices and checks the calendar.
 * LooksLikeWrittenDate stands apart as a looser scan that also says yes to dates the reader
 * refuses. Nothing is shared between calls, and the tokens are views into the caller's text.
 */
#include "history/written_date.h"

#include <array>
#include <cassert>

namespace kelvara {
namespace {

// Compares plain ranges, so the locale plays no part and a byte of a UTF-8 letter is neither digit
// nor letter.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The whole name, or its first three letters ("Thu", "Nov").
bool IsName(std::string_view name, std::string_view full) {
    // Exactly three letters or the full name: "Thu" and "Thursday" match, "Thur" does not.
    return SameIgnoringCase(name, full) ||
           (name.size() == 3 && SameIgnoringCase(name, full.substr(0, 3)));
}

// The index is later compared with DrawDate's weekday, so DayNames must be in that numbering.
// Since 0 is a day, -1 means no weekday.
int WeekdayOfName(std::string_view name) {
    for (int d = 0; d < static_cast<int>(DayNames.size()); ++d) {
        if (IsName(name, DayNames[d])) return d;
    }
    return -1;
}

// Expects digits alone and at most nine of them, which fit an int. Tokens can be longer, so
// callers check the length first.
int DigitsValue(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

struct Token {
    bool digits = false;
    std::string_view text;
    std::string_view separator;  // the separators before it
};

// Up to eight tokens, words and digit groups, apart from the separators between them; false
// for any other character and for too many tokens.
constexpr std::size_t kMostTokens = 8;

bool IsSeparator(char c) {
    return c == ' ' || c == ',' || c == '.' || c == '-' || c == '/';
}

// A token ends where digits turn to letters as well as at a separator: "18th" gives "18" and "th",
// the second with an empty separator. "Nov 18, 1994" gives three tokens, the last with ", " before
// it. Empty text, or separators alone, gives false.
bool Tokens(std::string_view text, std::array<Token, kMostTokens>& tokens, std::size_t& count,
            std::string_view& trailing) {
    count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t separatorStart = i;
        while (i < text.size() && IsSeparator(text[i])) ++i;
        const std::string_view separator = text.substr(separatorStart, i - separatorStart);
        if (i == text.size()) {
            trailing = separator;
            return count > 0;
        }
        const std::size_t start = i;
        const bool digits = IsDigit(text[i]);
        while (i < text.size() && (digits ? IsDigit(text[i]) : IsAsciiLetter(text[i]))) ++i;
        // `i == start` means the character is no separator, digit or letter. The count is tested
        // before the store below, which keeps a ninth token out of the array.
        if (i == start || count == kMostTokens) return false;
        tokens[count++] = {digits, text.substr(start, i - start), separator};
    }
    trailing = {};
    return count > 0;
}

// 20:00, 8:15:00 PM, 00:00:00.000, 20:00:00Z, 20:00+01:00: a time that a date may carry.
bool IsTime(std::string_view text) {
    std::size_t i = 0;
    // Takes up to `most` digits and moves `i` past them. A longer run is not refused here but at
    // the next step: in "123:00" the hour takes "12", and "3" is then not the colon.
    const auto number = [&](std::size_t least, std::size_t most, int& value) {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]) && i - start < most) ++i;
        if (i - start < least) return false;
        value = DigitsValue(text.substr(start, i - start));
        return true;
    };
    int hour = 0, minute = 0, second = 0;
    if (!number(1, 2, hour) || i >= text.size() || text[i++] != ':' || !number(2, 2, minute)) {
        return false;
    }
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!number(2, 2, second)) return false;
        // A fraction is accepted only after seconds, and nine digits at most keep its value within
        // an int.
        if (i < text.size() && text[i] == '.') {
            ++i;
            int fraction = 0;
            if (!number(1, 9, fraction)) return false;
        }
    }
    const auto blanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    blanks();
    bool twelve = false;
    if (i + 2 <= text.size() &&
        (SameIgnoringCase(text.substr(i, 2), "am") || SameIgnoringCase(text.substr(i, 2), "pm"))) {
        twelve = true;
        i += 2;
        blanks();
    }
    if (i < text.size() && text[i] == 'Z') {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
        // The offset is checked for its digits and then ignored: the date stays as written and is
        // not moved to another time zone.
        int offset = 0;
        if (!number(2, 2, offset)) return false;
        if (i < text.size() && text[i] == ':') ++i;
        if (i < text.size() && !number(2, 2, offset)) return false;
    }
    if (i != text.size()) return false;
    // With AM or PM the hour runs from 1 to 12, otherwise from 0 to 23, so "12:00:00 AM" passes
    // and "0:30 AM" does not. Second 60 allows for a leap second.
    if (twelve ? hour < 1 || hour > 12 : hour > 23) return false;
    return minute <= 59 && second <= 60;
}

// The date without a time after it ("11/18/1994 12:00:00 AM", "1994-11-18T20:00"); false
// where what follows the date is no time.
bool WithoutTime(std::string_view text, std::string_view& date) {
    // The first colon gives the time away, and the digits before it are the hour. In "11/18/1994
    // 12:00:00 AM" the colon is at 13, the hour starts at 11, and the ten characters before the
    // blank are the date.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        date = text;
        return true;
    }
    std::size_t start = colon;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    // Refuses a colon without an hour, a time with no date before it, and an hour joined to the
    // date by something other than a blank or T.
    if (start == colon || start < 2 || (text[start - 1] != ' ' && text[start - 1] != 'T')) {
        return false;
    }
    if (!IsTime(text.substr(start))) return false;
    // Leaves out the blank or T, then trims what remains of ", ". Otherwise the date would end in
    // a separator, which ReadWrittenDate refuses.
    date = text.substr(0, start - 1);
    while (!date.empty() && (date.back() == ' ' || date.back() == ',')) date.remove_suffix(1);
    return true;
}

bool IsOrdinal(std::string_view word) {
    return SameIgnoringCase(word, "st") || SameIgnoringCase(word, "nd") ||
           SameIgnoringCase(word, "rd") || SameIgnoringCase(word, "th");
}

// Three digit groups with the lengths of a date: year first (4, 1-2, 1-2) or last (1-2, 1-2,
// 4 or 2).
enum class GroupShape { None, YearFirst, YearLast };

// Looks at lengths alone, so 99/99/99 has a shape too; callers that need real days and months
// check the values.
GroupShape ShapeOfGroups(std::string_view a, std::string_view b, std::string_view c) {
    const auto dayOrMonth = [](std::string_view t) { return t.size() == 1 || t.size() == 2; };
    if (a.size() == 4 && dayOrMonth(b) && dayOrMonth(c)) return GroupShape::YearFirst;
    if (dayOrMonth(a) && dayOrMonth(b) && (c.size() == 4 || c.size() == 2)) {
        return GroupShape::YearLast;
    }
    return GroupShape::None;
}

// One separator character, the same between the three groups of a numeric date.
bool OneSeparator(std::string_view separator, char& kind) {
    // Leaves '-', '/' and '.' for numeric dates. `kind` starts at 0 and takes the first one seen,
    // so 18/11-1994 is refused at its second separator.
    if (separator.size() != 1 || separator[0] == ' ' || separator[0] == ',') return false;
    if (kind == 0) kind = separator[0];
    return separator[0] == kind;
}

std::optional<WrittenDate> NumericDate(const Token* tokens, std::size_t count, int weekday) {
    WrittenDate written;
    written.weekday = weekday;
    if (count == 1 && tokens[0].text.size() == 8) {
        // 19941118: only where it can be a date of this game's centuries.
        const int value = DigitsValue(tokens[0].text);
        // 19941118 splits into 1994, 11 and 18. The ranges below turn away other eight-digit
        // numbers: 18111994 would be year 1811.
        written.year = value / 10000;
        written.first = value / 100 % 100;
        written.second = value % 100;
        if (written.year < 1900 || written.year > 2199 || written.first < 1 || written.first > 12 ||
            written.second < 1 || written.second > 31) {
            return std::nullopt;
        }
        return written;
    }
    if (count != 3) return std::nullopt;
    char kind = 0;
    if (!OneSeparator(tokens[1].separator, kind) || !OneSeparator(tokens[2].separator, kind)) {
        return std::nullopt;
    }
    const std::string_view a = tokens[0].text, b = tokens[1].text, c = tokens[2].text;
    switch (ShapeOfGroups(a, b, c)) {
        // The year first fixes month before day, so `orderOpen` is not set. A month of 18 passes
        // here and is left to DayOfWrittenDate.
        case GroupShape::YearFirst:
            written.year = DigitsValue(a);
            written.first = DigitsValue(b);
            written.second = DigitsValue(c);
            return written;
        case GroupShape::YearLast:
            written.first = DigitsValue(a);
            written.second = DigitsValue(b);
            written.year = DigitsValue(c);
            written.twoDigitYear = c.size() == 2;
            // `first` and `second` are in written order here and may be day and month. 18/11/1994
            // passes as one of them can be a month; 13/14/1994 cannot be read either way.
            written.orderOpen = true;
            // One of the two is the month.
            if (written.first < 1 || written.second < 1 || written.first > 31 ||
                written.second > 31 || (written.first > 12 && written.second > 12)) {
                return std::nullopt;
            }
            return written;
        case GroupShape::None:
            break;
    }
    return std::nullopt;
}

// 18-Nov-1994, 18 November 1994, Nov 18, 1994, November 18th, 1994: a day, a month name and a
// year, the day before or after the month.
std::optional<WrittenDate> NamedMonthDate(const Token* tokens, std::size_t count, int weekday) {
    std::array<Token, kMostTokens> kept;
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // "18th": an ordinal ending straight after the day's digits.
        if (!tokens[i].digits && i > 0 && tokens[i - 1].digits && tokens[i].separator.empty() &&
            IsOrdinal(tokens[i].text)) {
            continue;
        }
        kept[n++] = tokens[i];
    }
    if (n != 3) return std::nullopt;
    const Token *day = nullptr, *month = nullptr;
    // The year is taken to be the third token, so one of the first two must be the day and the
    // other the month. "1994 November 18" fails below, as its day would have four digits.
    if (kept[0].digits && !kept[1].digits) {
        day = &kept[0];
        month = &kept[1];
    } else if (!kept[0].digits && kept[1].digits) {
        month = &kept[0];
        day = &kept[1];
    } else {
        return std::nullopt;
    }
    const Token& year = kept[2];
    if (!year.digits || (year.text.size() != 4 && year.text.size() != 2) || day->text.size() > 2) {
        return std::nullopt;
    }
    WrittenDate written;
    written.weekday = weekday;
    // The month goes into `first` whatever the written order, so nothing is left open. An unknown
    // name gives 0 and is refused after the fields are filled.
    written.first = MonthOfName(month->text);
    written.second = DigitsValue(day->text);
    written.year = DigitsValue(year.text);
    written.twoDigitYear = year.text.size() == 2;
    if (written.first == 0) return std::nullopt;
    return written;
}

}  // namespace

int MonthOfName(std::string_view name) {
    // Four letters, which IsName accepts neither as a short form nor as the full name. Entry 0 of
    // MonthNames is passed over, which leaves 0 free to mean no month.
    if (SameIgnoringCase(name, "Sept")) return 9;
    for (int m = 1; m <= 12; ++m) {
        if (IsName(name, MonthNames[m])) return m;
    }
    return 0;
}

std::optional<WrittenDate> ReadWrittenDate(std::string_view text) {
    std::string_view date;
    if (!WithoutTime(text, date)) return std::nullopt;
    std::array<Token, kMostTokens> tokens;
    std::size_t count = 0;
    std::string_view trailing;
    // The text must start and end with the date itself, so blanks around it have to be trimmed by
    // the caller. A true result from Tokens means at least one token, which makes `tokens[0]`
    // usable.
    if (!Tokens(date, tokens, count, trailing) || !tokens[0].separator.empty() ||
        !trailing.empty()) {
        return std::nullopt;
    }
    std::size_t from = 0;
    int weekday = -1;
    // A first word that is no weekday stays in place, since it may be the month, as in "November
    // 18, 1994". A lone word is not tried as a weekday.
    if (!tokens[0].digits && count > 1) {
        weekday = WeekdayOfName(tokens[0].text);
        if (weekday >= 0) from = 1;
    }
    bool words = false;
    for (std::size_t i = from; i < count; ++i) words = words || !tokens[i].digits;
    return words ? NamedMonthDate(tokens.data() + from, count - from, weekday)
                 : NumericDate(tokens.data() + from, count - from, weekday);
}

bool LooksLikeWrittenDate(std::string_view text) {
    // Words and digit groups apart from whatever stands between them; the last three groups
    // in a row that each follow one date separator. A year of this game's centuries beside a
    // day's or a month's number among three or more parts is a date in words of another
    // language ("18 de noviembre de 1994").
    std::array<std::string_view, 3> groups;
    std::size_t run = 0;
    std::size_t parts = 0;
    bool year = false, dayOrMonth = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t separatorStart = i;
        while (i < text.size() && !IsDigit(text[i]) && !IsAsciiLetter(text[i])) ++i;
        const std::string_view separator = text.substr(separatorStart, i - separatorStart);
        if (i == text.size()) break;
        const std::size_t start = i;
        const bool digits = IsDigit(text[i]);
        while (i < text.size() && (digits ? IsDigit(text[i]) : IsAsciiLetter(text[i]))) ++i;
        const std::string_view token = text.substr(start, i - start);
        ++parts;
        if (digits && token.size() == 4) {
            const int value = DigitsValue(token);
            year = year || (value >= 1900 && value <= 2199);
        }
        dayOrMonth = dayOrMonth || (digits && token.size() <= 2);
        // In "18 de noviembre de 1994" the 18 sets `dayOrMonth`, the words just add parts, and
        // 1994 is the fifth part and completes the test.
        if (year && dayOrMonth && parts >= 3) return true;
        if (!digits) {
            // An English month name is enough by itself. Other words break the row, so the numeric
            // test below sees digit groups with no word between them.
            if (token.size() >= 3 && MonthOfName(token) != 0) return true;
            run = 0;
            continue;
        }
        const bool dateSeparator =
            separator.size() == 1 &&
            (separator[0] == '-' || separator[0] == '/' || separator[0] == '.');
        if (!dateSeparator) run = 0;
        // Drops the oldest group to make room. In 123-18-11-1994 the first three have no date's
        // shape; the window then moves to 18, 11 and 1994, which do.
        if (run == 3) {
            groups = {groups[1], groups[2], {}};
            run = 2;
        }
        groups[run++] = token;
        if (run == 3 && ShapeOfGroups(groups[0], groups[1], groups[2]) != GroupShape::None) {
            return true;
        }
    }
    return false;
}

// Faults are reported in a fixed order: the century, the order of day and month, the calendar,
// then the weekday. A caller that supplies one missing choice may therefore be asked for the other
// next.
DayReading DayOfWrittenDate(const WrittenDate& written, DateOrder order,
                            std::optional<int> centuryPivot) {
    int year = written.year;
    if (written.twoDigitYear) {
        if (!centuryPivot) return {std::nullopt, DateFault::CenturyNeeded};
        assert(*centuryPivot >= 0 && *centuryPivot <= 99);
        // The pivot is the first two-digit year of the 1900s: with 50, 94 becomes 1994 and 7
        // becomes 2007. A pivot of 0 puts them all in the 1900s.
        year += written.year >= *centuryPivot ? 1900 : 2000;
    }
    int month = written.first;
    int day = written.second;
    if (written.orderOpen) {
        if (order == DateOrder::FromFile) return {std::nullopt, DateFault::OrderNeeded};
        // `first` was taken as the month above, so day-first dates swap: 18/11 becomes month 11,
        // day 18. Year-first and named dates skip this block, whatever the order asked for.
        if (order == DateOrder::DayFirst) std::swap(month, day);
    }
    const std::optional<DrawDate> date = MakeDrawDate(year, month, day);
    if (!date) return {std::nullopt, DateFault::NoSuchDay};
    if (written.weekday >= 0 && written.weekday != date->weekday) {
        // The date exists and is returned with the fault, unlike the faults above, so the caller
        // can still show which day was meant.
        return {date, DateFault::WrongWeekday};
    }
    return {date, DateFault::None};
}

}  // namespace kelvara
