/*
 * Checks the reading of written dates in its two steps. ReadWrittenDate takes the text alone and
 * gives nothing where it is no date; DayOfWrittenDate then makes a day of what was read, using the
 * order and pivot the caller passes, or names a fault. A text refused at the first step belongs in
 * the first table with a null day, one that is read but gives no day belongs in the fault table.
 * The last test covers LooksLikeWrittenDate, a looser check that also accepts some texts the
 * reader refuses.
 */
#include "history/written_date.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

struct ReadCase {
    const char* name;
    const char* text;
    // FromFile in a row that gives a day shows that the text settles its own order, by a leading
    // year or a month name.
    DateOrder order;
    // Two-digit years from the pivot up fall in the 1900s and those below it in the 2000s: with
    // 50, "50" gives 1950 and "49" gives 2049.
    std::optional<int> pivot;
    const char* iso;  // the day it gives; nullptr where the text is no date
};

class WrittenDates : public testing::TestWithParam<ReadCase> {};

TEST_P(WrittenDates, GiveTheirDay) {
    const ReadCase& c = GetParam();
    const std::optional<WrittenDate> written = ReadWrittenDate(c.text);
    // Such a row ends at the reading, so its order and pivot are not used.
    if (c.iso == nullptr) {
        EXPECT_FALSE(written.has_value());
        return;
    }
    ASSERT_TRUE(written.has_value());
    const DayReading reading = DayOfWrittenDate(*written, c.order, c.pivot);
    // An ASSERT, because the next line dereferences the date.
    ASSERT_EQ(reading.fault, DateFault::None);
    EXPECT_EQ(DrawIsoDate(*reading.date), c.iso);
}

constexpr auto kFile = DateOrder::FromFile;
constexpr auto kDmy = DateOrder::DayFirst;
constexpr auto kMdy = DateOrder::MonthFirst;

// "12500000" has eight digits like "19941118", but split the same way its month would be 00, so it
// is refused. "13/13/1994" has no month in either order and is refused at the reading, before an
// order is applied.
INSTANTIATE_TEST_SUITE_P(
    Forms, WrittenDates,
    testing::Values(
        ReadCase{"Iso", "1994-11-18", kFile, {}, "1994-11-18"},
        ReadCase{"IsoWithSlashes", "1994/11/18", kFile, {}, "1994-11-18"},
        ReadCase{"IsoWithTime", "1994-11-18T20:00:00Z", kFile, {}, "1994-11-18"},
        ReadCase{"Compact", "19941118", kFile, {}, "1994-11-18"},
        ReadCase{"SlashedDayFirst", "01/02/1998", kDmy, {}, "1998-02-01"},
        ReadCase{"SlashedMonthFirst", "01/02/1998", kMdy, {}, "1998-01-02"},
        ReadCase{"DottedDayFirst", "01.02.1998", kDmy, {}, "1998-02-01"},
        ReadCase{"DashedDayFirst", "18-11-1994", kDmy, {}, "1994-11-18"},
        ReadCase{"SlashedWithTwelveHourTime", "11/18/1994 12:00:00 AM", kMdy, {}, "1994-11-18"},
        ReadCase{"TwoDigitYearAtThePivot", "01/01/50", kDmy, 50, "1950-01-01"},
        ReadCase{"TwoDigitYearBelowThePivot", "01/01/49", kDmy, 50, "2049-01-01"},
        ReadCase{"MonthAbbreviated", "18-Nov-1994", kFile, {}, "1994-11-18"},
        ReadCase{"MonthInFull", "18-November-1994", kFile, {}, "1994-11-18"},
        ReadCase{"MonthInCapitals", "18-NOV-1994", kFile, {}, "1994-11-18"},
        ReadCase{"Sept", "2 Sept 1996", kFile, {}, "1996-09-02"},
        ReadCase{"MonthFirstWithComma", "Nov 18, 1994", kFile, {}, "1994-11-18"},
        ReadCase{"Ordinal", "November 18th, 1994", kFile, {}, "1994-11-18"},
        ReadCase{"GermanDots", "18. November 1994", kFile, {}, "1994-11-18"},
        ReadCase{"ScriptDateString", "Thu Jan 01 1998", kFile, {}, "1998-01-01"},
        ReadCase{"OwnDateText", "Thursday November  2, 1995", kFile, {}, "1995-11-02"},
        ReadCase{"WeekdayBeforeDots", "Fri 18.11.1994", kDmy, {}, "1994-11-18"},
        ReadCase{"TwoDigitYearWithMonthName", "18-Nov-94", kFile, 50, "1994-11-18"},
        ReadCase{"Number", "7", kFile, {}, nullptr},
        ReadCase{"EightDigitPrize", "12500000", kFile, {}, nullptr},
        ReadCase{"ThousandsWithDots", "1.250.000", kFile, {}, nullptr},
        ReadCase{"DecimalComma", "1250000,00", kFile, {}, nullptr},
        ReadCase{"TimeAlone", "20:15", kFile, {}, nullptr},
        ReadCase{"DrawNumber", "2024-001", kFile, {}, nullptr},
        ReadCase{"NoMonthEitherWay", "13/13/1994", kFile, {}, nullptr},
        ReadCase{"BadTime", "1994-11-18T25:00", kFile, {}, nullptr},
        ReadCase{"TwoSeparators", "18.11/1994", kFile, {}, nullptr},
        ReadCase{"SpanishMonth", "18 de noviembre de 1994", kFile, {}, nullptr},
        ReadCase{"WeekdayAlone", "Friday", kFile, {}, nullptr},
        ReadCase{"TrailingDot", "18.11.1994.", kFile, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    const char* text;
    DateOrder order;
    std::optional<int> pivot;
    DateFault fault;
};

class WrittenDateFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(WrittenDateFaults, AreNamedNeverGuessed) {
    const std::optional<WrittenDate> written = ReadWrittenDate(GetParam().text);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(DayOfWrittenDate(*written, GetParam().order, GetParam().pivot).fault,
              GetParam().fault);
}

// "01/13/1998" is a possible date month first, so it is read; taken day first it asks for month 13
// and gives NoSuchDay. January 1, 1998 was a Thursday, so "Fri" contradicts the date.
INSTANTIATE_TEST_SUITE_P(
    Faults, WrittenDateFaults,
    testing::Values(
        FaultCase{"OrderOpen", "01.02.1998", kFile, {}, DateFault::OrderNeeded},
        FaultCase{"NoCentury", "01/01/98", kDmy, {}, DateFault::CenturyNeeded},
        FaultCase{"NoCenturyMonthName", "18-Nov-94", kFile, {}, DateFault::CenturyNeeded},
        FaultCase{"NoSuchDay", "1994-02-30", kFile, {}, DateFault::NoSuchDay},
        FaultCase{"MonthThirteenReadMonthFirst", "01/13/1998", kDmy, {}, DateFault::NoSuchDay},
        FaultCase{"WrongWeekday", "Fri Jan 01 1998", kFile, {}, DateFault::WrongWeekday}),
    [](const auto& info) { return std::string(info.param.name); });

// The first list is refused by the reader yet still looks like dates; the second holds amounts, a
// time, a draw number and words, which must not.
TEST(WrittenDate, LooksLikeADateWhereItCannotBeRead) {
    for (const char* text :
         {"1994-11-18 (Fri)", "18 de noviembre de 1994", "18/11/1994 noon", "Nov-1994-18"}) {
        EXPECT_FALSE(ReadWrittenDate(text).has_value()) << text;
        EXPECT_TRUE(LooksLikeWrittenDate(text)) << text;
    }
    for (const char* text : {"1.250.000", "1250000,00", "20:15:00", "2024-001", "Ball Set", "7"}) {
        EXPECT_FALSE(LooksLikeWrittenDate(text)) << text;
    }
}

}  // namespace
}  // namespace kelvara
