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
    DrawRecord record;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        record.numbers[j] = static_cast<std::uint8_t>((7 * i + 11 * j) % 35 + 1);
    }
    return record;
}

std::string Joined(const DrawRecord& record, const std::string& separator) {
    std::string text;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        text += (j == 0 ? "" : separator) + std::to_string(record.numbers[j]);
    }
    return text;
}

std::string Two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

const char* const kMonths[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using LineOf = std::function<std::string(int index, const DrawDate& date, const DrawRecord&)>;

// A file of kDraws draws on the schedule's dates: the header (if any), then one line a draw.
std::string File(const std::string& header, const LineOf& line, bool newestFirst = false,
                 const std::string& end = "\n") {
    std::string text = header.empty() ? "" : header + end;
    std::vector<std::string> lines;
    for (int i = 0; i < kDraws; ++i) lines.push_back(line(i, DrawCalendar(i), Numbers(i)) + end);
    if (newestFirst) std::reverse(lines.begin(), lines.end());
    for (const std::string& l : lines) text += l;
    return text;
}

struct LayoutCase {
    const char* name;
    std::string text;
    CsvReadOptions options;
    bool newestFirst;
    std::vector<std::string> ignored;
    friend void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.name; }
};

class PublishedLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(PublishedLayouts, GiveTheDrawsOldestFirstOnTheirDates) {
    const LayoutCase& c = GetParam();
    const CsvReadResult read = ReadHistoryCsv(c.text, c.options);
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    ASSERT_EQ(read.draws.size(), static_cast<std::size_t>(kDraws));
    ASSERT_EQ(read.dates.size(), static_cast<std::size_t>(kDraws));
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_EQ(read.draws[i], Numbers(i)) << "draw " << i;
        ASSERT_EQ(read.dates[i], DrawCalendar(i)) << "draw " << i;
    }
    EXPECT_EQ(read.newestFirst, c.newestFirst);
    EXPECT_EQ(read.ignoredColumns, c.ignored);
    EXPECT_TRUE(read.offSchedule.empty());
}

CsvReadOptions DatesAsGiven() {
    CsvReadOptions options;
    options.schedule = ScheduleCheck::DatesAsGiven;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Csv, PublishedLayouts,
    testing::Values(
        LayoutCase{"IsoWithoutIndex",
                   File("Draw Date,N1,N2,N3,N4,N5",
                        [](int, const DrawDate& d, const DrawRecord& r) {
                            return DrawIsoDate(d) + "," + Joined(r, ",");
                        }),
                   {},
                   false,
                   {}},
        LayoutCase{"NewestFirstWithDrawNumberBonusAndPrize",
                   File(
                       "Draw,Date,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5,Bonus,Jackpot",
                       [](int i, const DrawDate& d, const DrawRecord& r) {
                           // The bonus ball is a number 1..35 too: it stands after the five.
                           return std::to_string(1001 + i) + "," + DrawIsoDate(d) + "," +
                                  Joined(r, ",") + "," + std::to_string(i % 35 + 1) + ",1250000.00";
                       },
                       true),
                   {},
                   true,
                   {"Draw", "Bonus", "Jackpot"}},
        LayoutCase{"MonthNamesSemicolonsNoHeader",
                   File("",
                        [](int, const DrawDate& d, const DrawRecord& r) {
                            return std::to_string(d.day) + "-" + kMonths[d.month] + "-" +
                                   std::to_string(d.year) + ";" + Joined(r, ";");
                        }),
                   {},
                   false,
                   {}},
        LayoutCase{"DayFirstSlashesTabs",
                   File("Date\tWinning numbers\t\t\t\t",
                        [](int, const DrawDate& d, const DrawRecord& r) {
                            return Two(d.day) + "/" + Two(d.month) + "/" + std::to_string(d.year) +
                                   "\t" + Joined(r, "\t");
                        }),
                   {},
                   false,
                   {}},
        LayoutCase{"MonthFirstSlashesBomCrlf",
                   "\xEF\xBB\xBF" + File(
                                        "date,a,b,c,d,e",
                                        [](int, const DrawDate& d, const DrawRecord& r) {
                                            return std::to_string(d.month) + "/" +
                                                   std::to_string(d.day) + "/" +
                                                   std::to_string(d.year) + "," + Joined(r, ",");
                                        },
                                        false, "\r\n"),
                   {},
                   false,
                   {}},
        LayoutCase{"CompactDatesLastNewestFirst",
                   File(
                       "",
                       [](int, const DrawDate& d, const DrawRecord& r) {
                           return Joined(r, ",") + "," + std::to_string(d.year) + Two(d.month) +
                                  Two(d.day);
                       },
                       true),
                   {},
                   true,
                   {}},
        LayoutCase{"ExportFormatWithDatesAsGiven",
                   File("index,date,n1,n2,n3,n4,n5",
                        [](int i, const DrawDate& d, const DrawRecord& r) {
                            return std::to_string(i) + "," + DrawIsoDate(d) + "," + Joined(r, ",");
                        }),
                   DatesAsGiven(),
                   false,
                   {}}),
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
std::vector<std::string> AmbiguousDates() {
    std::vector<std::string> dates;
    for (int year = 2001; year <= 2010; ++year) {
        for (int k = 1; k <= 12; ++k) {
            dates.push_back(Two(k) + "/" + Two(k) + "/" + std::to_string(year));
            if (k < 12) dates.push_back(Two(k) + "/" + Two(k + 1) + "/" + std::to_string(year));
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

struct OrderCase {
    const char* name;
    DateOrder order;
    std::size_t draw;
    const char* date;
};

class AmbiguousOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(AmbiguousOrder, TheOptionDecides) {
    CsvReadOptions options = DatesAsGiven();
    options.dateOrder = GetParam().order;
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(AmbiguousDates()), options);
    ASSERT_TRUE(read.Ok()) << read.problems.front().what;
    EXPECT_EQ(DrawIsoDate(read.dates.at(GetParam().draw)), GetParam().date);
}

// Line 17 (draw 15) reads 08/09/2001.
INSTANTIATE_TEST_SUITE_P(
    Csv, AmbiguousOrder,
    testing::Values(OrderCase{"DayFirst", DateOrder::DayFirst, 15, "2001-09-08"},
                    OrderCase{"MonthFirst", DateOrder::MonthFirst, 15, "2001-08-09"}),
    [](const auto& info) { return std::string(info.param.name); });

// The schedule's dates of kDraws draws as ISO text, for files that change a few of them.
std::vector<std::string> ScheduleIsoDates() {
    std::vector<std::string> dates;
    for (int i = 0; i < kDraws; ++i) dates.push_back(DrawIsoDate(DrawCalendar(i)));
    return dates;
}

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

TEST(PublishedDates, AsGivenTheHistoryKeepsEveryDate) {
    const CsvReadResult read = ReadHistoryCsv(FileOfDates(SkippedMovedAndExtra()), DatesAsGiven());
    ASSERT_TRUE(read.Ok()) << read.problems.front().what;
    const ImportedHistory imported = MakeImportedHistory("draws.csv", read);
    const DrawHistory& history = imported.history;
    EXPECT_FALSE(history.FollowsSchedule());
    EXPECT_EQ(imported.summary.fileName, "draws.csv");
    EXPECT_EQ(imported.summary.lineCount, kDraws + 2);
    EXPECT_EQ(imported.summary.drawCount, kDraws + 1);
    EXPECT_EQ(imported.summary.offScheduleCount, 3);
    struct Shown {
        DrawIndex index;
        const char* text;
    };
    for (const Shown& shown :
         {Shown{4, "Friday December  2, 1994"}, Shown{5, "Wednesday December  7, 1994"},
          Shown{9, "Tuesday December 20, 1994"}, Shown{10, "Tuesday December 27, 1994"},
          Shown{11, "Friday December 30, 1994"}, Shown{12, "Saturday December 31, 1994"},
          Shown{13, "Tuesday January  3, 1995"}}) {
        EXPECT_EQ(DrawDateText(history.DateOf(shown.index)), shown.text) << shown.index;
    }
    EXPECT_EQ(history.Draw(12), Numbers(12));
}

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
    EXPECT_EQ(read.problems[0].what.substr(0, 66),
              "no column holds dates, but --dates-as-given asks for the file's da");
    EXPECT_TRUE(read.draws.empty());
}

}  // namespace
}  // namespace kelvara
