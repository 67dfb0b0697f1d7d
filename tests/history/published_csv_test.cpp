// Published history files as they come: other layouts, date styles and orders, and dates
// off the schedule taken as given.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "history/csv_history.h"
#include "history/draw_calendar.h"
#include "history/draw_history.h"

namespace kelvara {
namespace {

constexpr int kDraws = 210;

// Five distinct numbers 1..35 that change from draw to draw, in no particular order.
DrawRecord Numbers(int i) {
    // The step 11 shares no factor with 35, so the five values of a draw differ: draw 0 gives 1,
    // 12, 23, 34, 10. The term 7 * i repeats modulo 35 every five draws, so draws 0 and 5 have
    // equal numbers and only their dates tell them apart.
    DrawRecord record;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        record.numbers[j] = static_cast<std::uint8_t>((7 * i + 11 * j) % 35 + 1);
    }
    return record;
}

// The separator goes before each number but the first, so a line never starts or ends with one.
// Callers pass a comma for files with dates and a space for plain number files.
std::string Joined(const DrawRecord& record, const std::string& separator) {
    std::string text;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        text += (j == 0 ? "" : separator) + std::to_string(record.numbers[j]);
    }
    return text;
}

// Pads to two digits with a leading zero, so 7 becomes "07" while 12 stays as it is. Callers pass
// months, days and years modulo 100, which fit the buffer with room to spare.
std::string Two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The empty entry at index 0 lets a month number 1 to 12 index the table directly; without it
// November, month 11, would come out as "Dec".
const char* const kMonths[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A published file as a header and one line a draw written from a template: {yyyy} {yy}
// {mm} {m} {dd} {d} {Mon} {Month} {Wkd} {Weekday} the draw's date, {n1}..{n5} its numbers,
// {bonus} a number 1..35, {set} a ball set 1..8, {draw} a draw number from 1001, {index} the
// draw's index.
struct Fixture {
    std::string header;  // none when empty
    std::string line;
    // Ends the header as well as each draw line, so a case with "\r\n" or "\r" uses that one style
    // through the whole file.
    std::string end = "\n";
    bool newestFirst = false;
    bool drawFiveMoved = false;  // draw 5 a day late, on Wednesday 1994-12-07
};

// Text writes the file with this date and the layout test expects it back, so a moved draw 5 is
// changed in both places at once. The other draws keep the schedule's date.
DrawDate FixtureDate(const Fixture& fixture, int i) {
    if (fixture.drawFiveMoved && i == 5) return *MakeDrawDate(1994, 12, 7);
    return DrawCalendar(i);
}

// Fills one line of the template for draw i. The date comes in from outside rather than from the
// schedule, which lets a moved draw keep its own numbers, bonus and index while its date changes.
std::string FromTemplate(const std::string& line, int i, const DrawDate& d) {
    const DrawRecord r = Numbers(i);
    // The braces are part of each name, so {m} cannot match the start of {mm} or {Mon}, and the
    // order of the entries does not matter. The bonus, 6 for draw 0, never equals one of the
    // draw's five numbers, so a bonus column looks just like a sixth ball.
    const std::pair<std::string, std::string> fields[] = {
        {"{yyyy}", std::to_string(d.year)},
        {"{yy}", Two(d.year % 100)},
        {"{mm}", Two(d.month)},
        {"{m}", std::to_string(d.month)},
        {"{dd}", Two(d.day)},
        {"{d}", std::to_string(d.day)},
        {"{Mon}", kMonths[d.month]},
        {"{Month}", std::string(MonthNames[d.month])},
        {"{Wkd}", std::string(d.WeekdayName().substr(0, 3))},
        {"{Weekday}", std::string(d.WeekdayName())},
        {"{n1}", std::to_string(r.numbers[0])},
        {"{n2}", std::to_string(r.numbers[1])},
        {"{n3}", std::to_string(r.numbers[2])},
        {"{n4}", std::to_string(r.numbers[3])},
        {"{n5}", std::to_string(r.numbers[4])},
        {"{bonus}", std::to_string((7 * i + 5) % 35 + 1)},
        {"{set}", std::to_string(i % 8 + 1)},
        {"{draw}", std::to_string(1001 + i)},
        {"{index}", std::to_string(i)},
    };
    std::string text;
    // Scans left to right and moves past each value it inserts, so inserted text is not searched
    // for placeholders again. A brace that starts no known name is copied as it stands, which
    // means a misspelt placeholder ends up in the file. For draw 0, "{d}-{Mon}-{yyyy}" becomes
    // "18-Nov-1994".
    for (std::size_t at = 0; at < line.size();) {
        bool replaced = false;
        for (const auto& [name, value] : fields) {
            if (line.compare(at, name.size(), name) == 0) {
                text += value;
                at += name.size();
                replaced = true;
                break;
            }
        }
        // Steps one character only when no field matched; after a match, at already stands behind
        // the placeholder, and a further step would swallow the separator that follows.
        if (!replaced) text += line[at++];
    }
    return text;
}

std::string Text(const Fixture& fixture) {
    std::string text = fixture.header.empty() ? "" : fixture.header + fixture.end;
    std::vector<std::string> lines;
    for (int i = 0; i < kDraws; ++i) {
        lines.push_back(FromTemplate(fixture.line, i, FixtureDate(fixture, i)) + fixture.end);
    }
    // Reverses whole lines before they are joined, so the header stays on top. Each line is
    // already filled in for its own index, so a draw keeps its date and numbers wherever it lands.
    if (fixture.newestFirst) std::reverse(lines.begin(), lines.end());
    for (const std::string& l : lines) text += l;
    return text;
}

// With this option dates off the schedule are listed in offSchedule instead of refused. It does
// not switch off the other checks: two draws on one day, dates that go back and days that do not
// exist are still refused below.
CsvReadOptions DatesAsGiven() {
    CsvReadOptions options;
    options.schedule = ScheduleCheck::DatesAsGiven;
    return options;
}

// Two-digit years from the pivot to 99 belong to 19YY and those below it to 20YY. The draws run
// from 1994 to 1996, so both pivots used below, 50 and 90, must give the 1900s.
CsvReadOptions CenturyPivot(int pivot) {
    CsvReadOptions options;
    options.centuryPivot = pivot;
    return options;
}

using Names = std::vector<std::string>;

const Names kBalls = {"Ball 1", "Ball 2", "Ball 3", "Ball 4", "Ball 5"};
const Names kNs = {"N1", "N2", "N3", "N4", "N5"};

// Columns from..from+4 of a file without a header.
Names Columns(int from) {
    // Counts columns from 1, as the reader does when it names them: Columns(2) gives "column 2" to
    // "column 6", the balls of a file whose first column is the date.
    Names names;
    for (int c = from; c < from + kNumbersPerDraw; ++c)
        names.push_back("column " + std::to_string(c));
    return names;
}

struct LayoutCase {
    const char* name;
    Fixture fixture;
    CsvReadOptions options;
    // What it must give: the draws oldest first on their dates, and the columns taken.
    Names numbers;
    // Holds one name for a date in a single column and three when day, month and year are split,
    // in the order in which they stand in the file.
    Names dates;
    // Columns the reader reports as left out, by header name or by position. The cases with a
    // column named index expect it to be absent from this list, while a column named Draw is
    // expected in it.
    Names ignored;
    // GoogleTest finds this by argument-dependent lookup and prints the case by name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.name; }
};

class PublishedLayouts : public testing::TestWithParam<LayoutCase> {};

// Reads each layout back and checks that the draws come oldest first whatever the order of the
// lines, that newestFirst still records the file's own order, and that the columns were taken for
// the right reason and not just with the right result.
TEST_P(PublishedLayouts, GiveTheDrawsOldestFirstOnTheirDates) {
    const LayoutCase& c = GetParam();
    const CsvReadResult read = ReadHistoryCsv(Text(c.fixture), c.options);
    // The message is built only when the assertion fails, so front() is not called on the empty
    // problem list of a good read.
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    // Both sizes are asserted, not just expected, because the loop below indexes draws and dates
    // up to kDraws and must not run past a shorter result.
    ASSERT_EQ(read.draws.size(), static_cast<std::size_t>(kDraws));
    ASSERT_EQ(read.dates.size(), static_cast<std::size_t>(kDraws));
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_EQ(read.draws[i], Numbers(i)) << "draw " << i;
        ASSERT_EQ(read.dates[i], FixtureDate(c.fixture, i)) << "draw " << i;
    }
    EXPECT_EQ(read.newestFirst, c.fixture.newestFirst);
    EXPECT_EQ(read.numberColumns, c.numbers);
    EXPECT_EQ(read.dateColumns, c.dates);
    EXPECT_EQ(read.ignoredColumns, c.ignored);
    // A moved draw counts as one entry, not as a skipped day plus an extra draw, so the moved
    // fixture gives 1 and the others 0.
    EXPECT_EQ(read.offSchedule.size(), c.fixture.drawFiveMoved ? 1u : 0u);
}

// The byte order mark stands in a literal of its own because a hex escape takes all the hex digits
// that follow: joined to "date", \xBF would swallow the d and the a. Four blank header cells after
// "Winning numbers" are expected back as column 3 to column 6. The lambda makes each case's name
// part of the test name, so names must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Csv, PublishedLayouts,
    testing::Values(
        LayoutCase{"IsoWithoutIndex",
                   {"Draw Date,N1,N2,N3,N4,N5", "{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kNs,
                   {"Draw Date"},
                   {}},
        LayoutCase{
            "NewestFirstWithDrawNumberBonusAndPrize",
            {"Draw,Date,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5,Bonus,Jackpot",
             "{draw},{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5},{bonus},1250000.00", "\n", true},
            {},
            kBalls,
            {"Date"},
            {"Draw", "Bonus", "Jackpot"}},
        LayoutCase{"MonthNamesSemicolonsNoHeader",
                   {"", "{d}-{Mon}-{yyyy};{n1};{n2};{n3};{n4};{n5}"},
                   {},
                   Columns(2),
                   {"column 1"},
                   {}},
        LayoutCase{"FullMonthNames",
                   {"", "{d}-{Month}-{yyyy},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   Columns(2),
                   {"column 1"},
                   {}},
        LayoutCase{
            "DayFirstSlashesTabs",
            {"Date\tWinning numbers\t\t\t\t", "{dd}/{mm}/{yyyy}\t{n1}\t{n2}\t{n3}\t{n4}\t{n5}"},
            {},
            {"Winning numbers", "column 3", "column 4", "column 5", "column 6"},
            {"Date"},
            {}},
        LayoutCase{"HeaderlessDayFirstDatesAsGiven",
                   {"", "{dd}/{mm}/{yyyy},{n1},{n2},{n3},{n4},{n5}", "\n", false, true},
                   DatesAsGiven(),
                   Columns(2),
                   {"column 1"},
                   {}},
        LayoutCase{"MonthFirstSlashesBomCrlf",
                   {"\xEF\xBB\xBF"
                    "date,a,b,c,d,e",
                    "{m}/{d}/{yyyy},{n1},{n2},{n3},{n4},{n5}", "\r\n"},
                   {},
                   {"a", "b", "c", "d", "e"},
                   {"date"},
                   {}},
        LayoutCase{
            "MonthFirstWithTimeOfDay",
            {"Draw Date,N1,N2,N3,N4,N5", "{m}/{d}/{yyyy} 12:00:00 AM,{n1},{n2},{n3},{n4},{n5}"},
            {},
            kNs,
            {"Draw Date"},
            {}},
        LayoutCase{"CompactDatesLastNewestFirst",
                   {"", "{n1},{n2},{n3},{n4},{n5},{yyyy}{mm}{dd}", "\n", true},
                   {},
                   Columns(1),
                   {"column 6"},
                   {}},
        LayoutCase{"DottedDayFirst",
                   {"Datum;Zahl 1;Zahl 2;Zahl 3;Zahl 4;Zahl 5;Jackpot",
                    "{dd}.{mm}.{yyyy};{n1};{n2};{n3};{n4};{n5};1250000,00"},
                   {},
                   {"Zahl 1", "Zahl 2", "Zahl 3", "Zahl 4", "Zahl 5"},
                   {"Datum"},
                   {"Jackpot"}},
        LayoutCase{"QuotedDatesWithCommas",
                   {"Date,N1,N2,N3,N4,N5", "\"{Mon} {d}, {yyyy}\",{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kNs,
                   {"Date"},
                   {}},
        LayoutCase{"TwoDigitYearsWithACenturyPivot",
                   {"", "{dd}/{mm}/{yy},{n1},{n2},{n3},{n4},{n5}"},
                   CenturyPivot(50),
                   Columns(2),
                   {"column 1"},
                   {}},
        LayoutCase{"TwoDigitYearsAndMonthNames",
                   {"Fecha,N1,N2,N3,N4,N5", "{dd}-{Mon}-{yy},{n1},{n2},{n3},{n4},{n5}"},
                   CenturyPivot(90),
                   kNs,
                   {"Fecha"},
                   {}},
        LayoutCase{"WeekdayMonthDayYearNewestFirst",
                   {"Draw Date,N1,N2,N3,N4,N5", "{Wkd} {Mon} {dd} {yyyy},{n1},{n2},{n3},{n4},{n5}",
                    "\n", true},
                   {},
                   kNs,
                   {"Draw Date"},
                   {}},
        LayoutCase{"WeekdayDateWithoutHeaderIsNoHeader",
                   {"", "{Wkd} {Mon} {dd} {yyyy},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   Columns(2),
                   {"column 1"},
                   {}},
        LayoutCase{
            "DateTextsInFull",
            {"Date;N1;N2;N3;N4;N5", "{Weekday} {Month} {d}, {yyyy};{n1};{n2};{n3};{n4};{n5}"},
            {},
            kNs,
            {"Date"},
            {}},
        LayoutCase{"BonusBeforeTheBallsNamed",
                   {"Date,Bonus,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5",
                    "{yyyy}-{mm}-{dd},{bonus},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kBalls,
                   {"Date"},
                   {"Bonus"}},
        LayoutCase{"BallSetBeforeTheBalls",
                   {"Draw Date,Ball Set,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5",
                    "{yyyy}-{mm}-{dd},{set},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kBalls,
                   {"Draw Date"},
                   {"Ball Set"}},
        LayoutCase{"BallsNamedOutOfOrder",
                   {"Date,N2,N1,N3,N5,N4", "{yyyy}-{mm}-{dd},{n2},{n1},{n3},{n5},{n4}"},
                   {},
                   {"N1", "N2", "N3", "N4", "N5"},
                   {"Date"},
                   {}},
        LayoutCase{"SplitDateNamed",
                   {"Day,Month,Year,N1,N2,N3,N4,N5", "{d},{m},{yyyy},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kNs,
                   {"Day", "Month", "Year"},
                   {}},
        // A game's name on every line, month, day and year in three columns, no header: the
        // first line is a draw.
        LayoutCase{"SplitDateAfterTheGameWithoutHeader",
                   {"", "Cash Five,{m},{d},{yyyy},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   Columns(5),
                   {"column 2", "column 3", "column 4"},
                   {"column 1"}},
        LayoutCase{"SplitDateYearFirstNewestFirst",
                   {"", "{yyyy};{m};{d};{n1};{n2};{n3};{n4};{n5}", "\n", true},
                   {},
                   Columns(4),
                   {"column 1", "column 2", "column 3"},
                   {}},
        LayoutCase{"FirstLineADrawBesideAWeekday",
                   {"", "{Weekday},{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5}"},
                   DatesAsGiven(),
                   Columns(3),
                   {"column 2"},
                   {"column 1"}},
        LayoutCase{
            "ExportFormatWithDatesAsGiven",
            {"index,date,n1,n2,n3,n4,n5", "{index},{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5}"},
            DatesAsGiven(),
            {"n1", "n2", "n3", "n4", "n5"},
            {"date"},
            {}},
        LayoutCase{"CarriageReturnsOnly",
                   {"index,date,n1,n2,n3,n4,n5",
                    "{index},{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5}", "\r"},
                   {},
                   {"n1", "n2", "n3", "n4", "n5"},
                   {"date"},
                   {}},
        LayoutCase{"HeaderNamesWithControlCharactersMasked",
                   {"Date,\x1b[2JBonus\a,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5",
                    "{yyyy}-{mm}-{dd},{bonus},{n1},{n2},{n3},{n4},{n5}"},
                   {},
                   kBalls,
                   {"Date"},
                   {"?[2JBonus?"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedLayoutCase {
    const char* name;
    Fixture fixture;
    CsvReadOptions options;
    int line;  // of the one problem; 0 for the file as a whole
    std::string what;
    friend void PrintTo(const RefusedLayoutCase& row, std::ostream* os) { *os << row.name; }
};

class RefusedLayouts : public testing::TestWithParam<RefusedLayoutCase> {};

TEST_P(RefusedLayouts, SayWhyAndGiveNoDraws) {
    const RefusedLayoutCase& c = GetParam();
    const CsvReadResult read = ReadHistoryCsv(Text(c.fixture), c.options);
    // The message is built only when the count is not one, so a list that is not empty has at
    // least two entries here and index 1 exists. It shows the second problem, the one that was not
    // expected.
    ASSERT_EQ(read.problems.size(), 1u) << (read.problems.empty() ? "" : read.problems[1].what);
    EXPECT_EQ(read.problems[0].line, c.line);
    EXPECT_EQ(read.problems[0].what, c.what);
    EXPECT_TRUE(read.draws.empty());
}

// The template {m}.{m}.{yyyy} writes the month in place of the day too, so no date has a part
// above 12 to settle the order; draw 0 becomes 11.11.1994. Newest-first cases quote draw 209 of 10
// May 1996, since it is the first draw line. The control characters in a header name must come
// back as question marks, so a refusal cannot send them to a terminal.
INSTANTIATE_TEST_SUITE_P(
    Csv, RefusedLayouts,
    testing::Values(
        RefusedLayoutCase{"BonusBeforeTheBallsWithoutHeader",
                          {"", "{yyyy}-{mm}-{dd},{bonus},{n1},{n2},{n3},{n4},{n5}"},
                          {},
                          0,
                          "6 columns hold numbers 1 to 35 (column 2, column 3, column 4, column "
                          "5, column 6, column 7) and no header says which five are the draw's; "
                          "name them Ball 1 to Ball 5 in a header line"},
        RefusedLayoutCase{
            "BallSetBesideUnnamedBalls",
            {"Draw Date,Ball Set,A,B,C,D,E", "{yyyy}-{mm}-{dd},{set},{n1},{n2},{n3},{n4},{n5}"},
            {},
            1,
            "6 columns hold numbers 1 to 35 (Ball Set, A, B, C, D, E) and no header "
            "says which five are the draw's; name them Ball 1 to Ball 5 in a "
            "header line"},
        RefusedLayoutCase{"SixBallsNamed",
                          {"Date,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5,Ball 6",
                           "{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5},{bonus}"},
                          {},
                          1,
                          "6 columns hold numbers 1 to 35 (Ball 1, Ball 2, Ball 3, Ball 4, Ball "
                          "5, Ball 6) and no header says which five are the draw's; name them "
                          "Ball 1 to Ball 5 in a header line"},
        RefusedLayoutCase{"NamesMaskedInTheRefusal",
                          {"Date,\x1b[1mBonus\x07,A,B,C,D,E",
                           "{yyyy}-{mm}-{dd},{bonus},{n1},{n2},{n3},{n4},{n5}"},
                          {},
                          1,
                          "6 columns hold numbers 1 to 35 (?[1mBonus?, A, B, C, D, E) and no "
                          "header says which five are the draw's; name them Ball 1 to Ball 5 in "
                          "a header line"},
        RefusedLayoutCase{"TwoDigitYearsWithoutACenturyPivot",
                          {"", "{dd}/{mm}/{yy},{n1},{n2},{n3},{n4},{n5}", "\n", true},
                          {},
                          1,
                          "date '10/05/96' of column 1 has a two-digit year; say which century "
                          "with --century-pivot YY (years YY to 99 are 19YY, those below YY are "
                          "20YY)"},
        RefusedLayoutCase{"DottedDatesThatReadEitherWay",
                          {"Date,N1,N2,N3,N4,N5", "{m}.{m}.{yyyy},{n1},{n2},{n3},{n4},{n5}"},
                          DatesAsGiven(),
                          0,
                          "every date (such as '11.11.1994' on line 2) can be read day first or "
                          "month first; say which with --date-order dmy or --date-order mdy"},
        // The order of a newest-first file rests on its dates: none read is no order at all.
        RefusedLayoutCase{"DateColumnNamedButNotRead",
                          {"Fecha,N1,N2,N3,N4,N5",
                           "{d} de {Month} de {yyyy},{n1},{n2},{n3},{n4},{n5}", "\n", true},
                          {},
                          2,
                          "no date of column 'Fecha' is read, such as '10 de May de 1996'; "
                          "dates are read as 1994-11-18, 18/11/1994, 18.11.1994, 18-Nov-1994, Fri "
                          "Nov 18 1994 or 19941118"},
        RefusedLayoutCase{"DatesNotReadWithoutHeader",
                          {"", "{yyyy}-{mm}-{dd} ({Wkd}),{n1},{n2},{n3},{n4},{n5}", "\n", true},
                          {},
                          1,
                          "column 1 holds what looks like dates in a form that is not read, such "
                          "as '1996-05-10 (Fri)'; dates are read as 1994-11-18, 18/11/1994, "
                          "18.11.1994, 18-Nov-1994, Fri Nov 18 1994 or 19941118"},
        RefusedLayoutCase{"TwoColumnsNamedAsDates",
                          {"Date,Payout Date,N1,N2,N3,N4,N5",
                           "{yyyy}-{mm}-{dd},{yyyy}-{mm}-{dd},{n1},{n2},{n3},{n4},{n5}"},
                          {},
                          1,
                          "the header names 2 columns as dates (Date, Payout Date), and none "
                          "alone as the draw's; name only the draws' dates as Date"}),
    [](const auto& info) { return std::string(info.param.name); });

// Dates given by the test itself, one a line, with numbers; the rest of the file is built
// around them.
std::string FileOfDates(const std::vector<std::string>& dates) {
    std::string text = "date,n1,n2,n3,n4,n5\n";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        text += dates[i] + "," + Joined(Numbers(static_cast<int>(i)), ",") + "\n";
    }
    return text;
}

// 230 dates that rise and read either way: 01/01, 01/02, 02/02, 02/03 ... 12/12 of ten years.
std::vector<std::string> AmbiguousDates(const std::string& separator = "/") {
    std::vector<std::string> dates;
    for (int year = 2001; year <= 2010; ++year) {
        for (int k = 1; k <= 12; ++k) {
            dates.push_back(Two(k) + separator + Two(k) + separator + std::to_string(year));
            // Month 12 has no second date: 12/13 could only be read month first and would settle
            // the order for the whole file. That leaves 12 + 11 = 23 dates a year, 230 in ten
            // years.
            if (k < 12) {
                dates.push_back(Two(k) + separator + Two(k + 1) + separator + std::to_string(year));
            }
        }
    }
    return dates;
}

TEST(PublishedDates, AmbiguousEverywhereStopsAndSaysSo) {
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(AmbiguousDates()), DatesAsGiven());
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 0);
    EXPECT_EQ(read.problems[0].what,
              "every date (such as '01/01/2001' on line 2) can be read day first or month "
              "first; say which with --date-order dmy or --date-order mdy");
    EXPECT_TRUE(read.draws.empty());
}

// The same text is read under both orders, with slashes and with dots, so a different date for the
// same draw can come only from the option.
struct OrderCase {
    const char* name;
    const char* separator;
    DateOrder order;
    std::size_t draw;
    const char* date;
};

class AmbiguousOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(AmbiguousOrder, TheOptionDecides) {
    CsvReadOptions options = DatesAsGiven();
    options.dateOrder = GetParam().order;
    const CsvReadResult read =
        ReadHistoryCsv(FileOfDates(AmbiguousDates(GetParam().separator)), options);
    ASSERT_TRUE(read.Ok()) << read.problems.front().what;
    // Checks a draw whose day and month differ; one such as 08/08 would pass under either order.
    // Index 15 is the second date of k = 8, as each earlier k gives two dates.
    EXPECT_EQ(DrawIsoDate(read.dates.at(GetParam().draw)), GetParam().date);
}

// Line 17 (draw 15) reads 08/09/2001.
INSTANTIATE_TEST_SUITE_P(
    Csv, AmbiguousOrder,
    testing::Values(OrderCase{"DayFirst", "/", DateOrder::DayFirst, 15, "2001-09-08"},
                    OrderCase{"MonthFirst", "/", DateOrder::MonthFirst, 15, "2001-08-09"},
                    OrderCase{"DottedDayFirst", ".", DateOrder::DayFirst, 15, "2001-09-08"},
                    OrderCase{"DottedMonthFirst", ".", DateOrder::MonthFirst, 15, "2001-08-09"}),
    [](const auto& info) { return std::string(info.param.name); });

// The schedule's dates of kDraws draws as ISO text, for files that change a few of them.
std::vector<std::string> ScheduleIsoDates() {
    std::vector<std::string> dates;
    for (int i = 0; i < kDraws; ++i) dates.push_back(DrawIsoDate(DrawCalendar(i)));
    return dates;
}

// Holds the finished text of a file rather than a template, because these cases change single
// dates that a Fixture cannot express.
struct RefusedCase {
    const char* name;
    std::string text;
    CsvReadOptions options;
    int line;
    const char* what;
    friend void PrintTo(const RefusedCase& row, std::ostream* os) { *os << row.name; }
};

class RefusedDates : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDates, NameTheLine) {
    const RefusedCase& c = GetParam();
    const CsvReadResult read = ReadHistoryCsv(c.text, c.options);
    ASSERT_EQ(read.problems.size(), 1u) << read.problems.front().what;
    EXPECT_EQ(read.problems[0].line, c.line);
    EXPECT_EQ(read.problems[0].what, c.what);
    EXPECT_TRUE(read.draws.empty());
}

// Changes one date and leaves the other draws on schedule, so the one expected problem can come
// only from that line. The index is not checked and must be below kDraws.
std::string WithDate(std::size_t draw, const std::string& date) {
    std::vector<std::string> dates = ScheduleIsoDates();
    dates[draw] = date;
    return FileOfDates(dates);
}

std::string MonthFirstWithDate(std::size_t draw, const std::string& date) {
    std::vector<std::string> dates;
    for (int i = 0; i < kDraws; ++i) {
        const DrawDate d = DrawCalendar(i);
        dates.push_back(Two(d.month) + "/" + Two(d.day) + "/" + std::to_string(d.year));
    }
    dates[draw] = date;
    return FileOfDates(dates);
}

// The text must have a header and end in a newline, as FileOfDates builds it. Without the last
// newline, find returns npos, which plus 1 wraps to 0, and the loop would start again from the top
// without end.
std::string NewestFirst(std::string text) {
    std::vector<std::string> lines;
    std::size_t start = text.find('\n') + 1;
    const std::string header = text.substr(0, start);
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    std::reverse(lines.begin(), lines.end());
    std::string result = header;
    for (const std::string& line : lines) result += line;
    return result;
}

// Draw 5 is scheduled for Tuesday December 6, 1994; draw 4 for Friday December 2.
INSTANTIATE_TEST_SUITE_P(
    Csv, RefusedDates,
    testing::Values(
        RefusedCase{"MovedDrawNamesBothDates",
                    WithDate(5, "1994-12-07"),
                    {},
                    7,
                    "date '1994-12-07' is not the schedule's date 1994-12-06 of draw 5; "
                    "--dates-as-given takes the file's dates"},
        RefusedCase{"MonthFirstMovedDrawNamesBothDates",
                    MonthFirstWithDate(5, "12/07/1994"),
                    {},
                    7,
                    "date 12/07/1994 (1994-12-07) is not the schedule's date 1994-12-06 of "
                    "draw 5; --dates-as-given takes the file's dates"},
        RefusedCase{"TwoDrawsOnOneDay", WithDate(5, "1994-12-02"), DatesAsGiven(), 7,
                    "a second draw on 1994-12-02 (line 6 has the first); a day has one draw"},
        RefusedCase{"TwoDrawsOnOneDayNewestFirst", NewestFirst(WithDate(5, "1994-12-02")),
                    DatesAsGiven(), 207,
                    "a second draw on 1994-12-02 (line 206 has the first); a day has one draw"},
        RefusedCase{"DateGoingBack", WithDate(5, "1994-11-30"), DatesAsGiven(), 7,
                    "date 1994-11-30 comes before 1994-12-02 of line 6; the dates must rise "
                    "from draw to draw"},
        RefusedCase{"NoSuchDay", WithDate(5, "1994-02-30"), DatesAsGiven(), 7,
                    "date '1994-02-30' is not a day of the calendar"},
        RefusedCase{"NotADate", WithDate(5, "1994-12-06 noon"), DatesAsGiven(), 7,
                    "date '1994-12-06 noon' is not a date such as 1994-11-18, 18/11/1994, "
                    "18.11.1994, 18-Nov-1994, Fri Nov 18 1994 or 19941118"},
        RefusedCase{"WrongWeekday",
                    WithDate(5, "Wed Dec 06 1994"),
                    {},
                    7,
                    "date 'Wed Dec 06 1994' names another weekday: 1994-12-06 is a Tuesday"},
        RefusedCase{"BothOrdersInOneFile", MonthFirstWithDate(5, "13/12/1994"), DatesAsGiven(), 7,
                    "this date puts the day first, but line 2 puts the month first; the dates "
                    "must share one order"}),
    [](const auto& info) { return std::string(info.param.name); });

// The schedule's days 0..210 with day 5 (Tuesday December 6, 1994) drawn a day late, day 10
// (Friday December 23) skipped and an extra draw on Saturday December 31 after day 12.
std::vector<std::string> SkippedMovedAndExtra() {
    std::vector<std::string> dates;
    for (int k = 0; k <= kDraws; ++k) {
        if (k == 10) continue;
        dates.push_back(k == 5 ? "1994-12-07" : DrawIsoDate(DrawCalendar(k)));
        if (k == 12) dates.push_back("1994-12-31");
    }
    return dates;
}

// The entries come in date order. A skipped day has no draw or line of its own, so it is placed by
// the draw that follows it: December 23 is before draw 10, held on December 27.
TEST(PublishedDates, AsGivenListsTheSkippedMovedAndExtraDraws) {
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(SkippedMovedAndExtra()), DatesAsGiven());
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    std::vector<std::string> listed;
    for (const OffScheduleDraw& off : read.offSchedule) listed.push_back(OffScheduleText(off));
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "draw 5 on 1994-12-07 (line 7), moved from the scheduled 1994-12-06",
                          "skipped: no draw on the scheduled 1994-12-23, before draw 10",
                          "draw 12 on 1994-12-31 (line 14), an extra draw on a day without "
                          "one scheduled",
                      }));
}

// Draws 4 and 5 (Friday December 2 and Tuesday December 6, 1994) not held, one draw on
// Wednesday December 7: it stands for the nearer of the two, the Tuesday.
TEST(PublishedDates, AsGivenAMovedDrawStandsForTheNearestSkippedDay) {
    std::vector<std::string> dates;
    for (int k = 0; k <= kDraws; ++k) {
        if (k == 4) continue;
        dates.push_back(k == 5 ? "1994-12-07" : DrawIsoDate(DrawCalendar(k)));
    }
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(dates), DatesAsGiven());
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    std::vector<std::string> listed;
    for (const OffScheduleDraw& off : read.offSchedule) listed.push_back(OffScheduleText(off));
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "skipped: no draw on the scheduled 1994-12-02, before draw 4",
                          "draw 4 on 1994-12-07 (line 6), moved from the scheduled 1994-12-06",
                      }));
}

// Carries the same file one step further, through MakeImportedHistory: the history must answer
// with the dates of the file and not work them out from the index.
TEST(PublishedDates, AsGivenTheHistoryKeepsEveryDate) {
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(SkippedMovedAndExtra()), DatesAsGiven());
    ASSERT_TRUE(read.Ok()) << read.problems.front().what;
    const ImportedHistory imported = MakeImportedHistory("draws.csv", read);
    const DrawHistory& history = imported.history;
    EXPECT_FALSE(history.FollowsSchedule());
    EXPECT_EQ(imported.summary.fileName, "draws.csv");
    // The header counts as a line, so 211 draws make 212 lines. The three off-schedule entries are
    // the moved, the skipped and the extra day, though only two of them are draws.
    EXPECT_EQ(imported.summary.lineCount, kDraws + 2);
    EXPECT_EQ(imported.summary.drawCount, kDraws + 1);
    EXPECT_EQ(imported.summary.offScheduleCount, 3);
    struct Shown {
        DrawIndex index;
        const char* text;
    };
    // Covers both sides of each change: draws 4 and 5 around the move, 9 and 10 around the skipped
    // Friday, 11 to 13 around the extra Saturday. The text pads a one-digit day with a space,
    // hence the two blanks in "December  2".
    for (const Shown& shown :
         {Shown{4, "Friday December  2, 1994"}, Shown{5, "Wednesday December  7, 1994"},
          Shown{9, "Tuesday December 20, 1994"}, Shown{10, "Tuesday December 27, 1994"},
          Shown{11, "Friday December 30, 1994"}, Shown{12, "Saturday December 31, 1994"},
          Shown{13, "Tuesday January  3, 1995"}}) {
        EXPECT_EQ(DrawDateText(history.DateOf(shown.index)), shown.text) << shown.index;
    }
    EXPECT_EQ(history.Draw(12), Numbers(12));
}

// Numbers separated by spaces, with no header and default options, are a complete file. With no
// dates there is nothing to compare with the schedule, so hasDates is false and the off-schedule
// count is zero.
TEST(PublishedDates, WithoutDatesTheDrawsTakeTheSchedule) {
    std::string text;
    for (int i = 0; i < kDraws; ++i) text += Joined(Numbers(i), " ") + "\n";
    const CsvReadResult read = ReadHistoryCsv(text);
    ASSERT_TRUE(read.Ok());
    EXPECT_FALSE(read.hasDates);
    const ImportedHistory imported = MakeImportedHistory("plain.txt", read);
    EXPECT_TRUE(imported.history.FollowsSchedule());
    EXPECT_EQ(imported.summary.offScheduleCount, 0);
}

// Dates as given where the file has none would be the schedule's dates passed off as the
// file's: refused, naming the first draw's line.
TEST(PublishedDates, AsGivenWithoutADateColumnIsRefused) {
    std::string text = "# my draws\n";
    for (int i = 0; i < kDraws; ++i) text += Joined(Numbers(i), " ") + "\n";
    const CsvReadResult read = ReadHistoryCsv(text, DatesAsGiven());
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 2);
    // Compares only the first 66 characters, so the rest of the sentence can be reworded without
    // breaking this test.
    EXPECT_EQ(read.problems[0].what.substr(0, 66),
              "no column holds dates, but --dates-as-given asks for the file's da");
    EXPECT_TRUE(read.draws.empty());
}

}  // namespace
}  // namespace kelvara
