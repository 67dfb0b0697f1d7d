/*
 * Checks the CSV form of a draw history in both directions: the exact text the writer gives, the
 * layouts the reader accepts and the problem it names for a bad text. The helpers at the top build
 * input from the built-in archive, so the same archive serves as the expected result, and the bad
 * inputs are such texts with one line replaced, removed or added. Tables of cases feed one test
 * body each. The last tests drive HistoryCsvReader directly, where Feed takes pieces and returns
 * whether it wants more, and Finish then gives the same kind of result as ReadHistoryCsv.
 */
#include "history/csv_history.h"

#include <gtest/gtest.h>

#include "history/builtin_history.h"
#include "history/decimal_text.h"

namespace kelvara {
namespace {

const std::vector<DrawRecord>& BuiltInArchive() {
    // Built on the first call and kept until the program ends, so references, spans and iterators
    // taken from it by the tests stay valid, and two separate calls give the same vector.
    static const std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
    return archive;
}

// The first `count` built-in draws, one line each, written by `line`.
template <typename Line>
std::string Lines(int count, Line line) {
    std::string text;
    // The index is not checked, so `count` may not exceed the size of the archive. `line` adds its
    // own line end; nothing is put between the lines here.
    for (int d = 0; d < count; ++d) text += line(d, BuiltInArchive()[d]);
    return text;
}

std::string Joined(const DrawRecord& record, const std::string& separator) {
    std::string text;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        // The separator goes before each number but the first, so a line never ends in an empty
        // field: draw 0 with ";" gives "3;16;18;28;35".
        if (i > 0) text += separator;
        text += std::to_string(record.numbers[i]);
    }
    return text;
}

// `end` also follows the last draw, so a text of 250 draws holds 250 line ends. The case without a
// final line end has to cut one character off again.
std::string Plain(int count, const std::string& separator, const std::string& end = "\n") {
    return Lines(count, [&](int, const DrawRecord& r) { return Joined(r, separator) + end; });
}

TEST(WriteHistoryCsv, HeaderIsoDatesAndStoredOrder) {
    const std::string text = WriteHistoryCsv(BuiltInArchive());
    // The inner find stops at the end of the header and the outer one at the end of the next line,
    // so the part compared is exactly the first two lines with both line ends.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "index,date,n1,n2,n3,n4,n5\n0,1994-11-18,3,16,18,28,35\n");
    // Draw 64 is stored with 34 before 29. A writer that sorted the numbers would pass on draw 0
    // and fail here. The line ends on both sides tie the match to a whole line.
    EXPECT_NE(text.find("\n64,1995-06-30,5,19,26,34,29\n"), std::string::npos);
    EXPECT_NE(text.find("\n435,1997-02-26,8,17,27,30,35\n"), std::string::npos);
}

// An export of a history off the schedule says so in its first line and reads back without
// options as it is: the same draws on the same dates, written again byte for byte. One on the
// schedule is the plain export, unchanged.
TEST(WriteHistoryCsv, AnExportOffTheScheduleReadsBackAsItIs) {
    // One date for each built-in draw, 0 to 435, taken from the schedule. As long as none is
    // changed, passing them must make no difference to the text.
    std::vector<DrawDate> dates;
    for (int d = 0; d < 436; ++d) dates.push_back(DrawCalendar(d));
    EXPECT_EQ(WriteHistoryCsv(BuiltInArchive(), dates), WriteHistoryCsv(BuiltInArchive()));

    // Only the last draw moves, from February 26 to 28, so the dates still rise. One date off the
    // schedule is enough to make the whole export carry the comment line.
    dates[435] = *MakeDrawDate(1997, 2, 28);  // two days late
    const std::string text = WriteHistoryCsv(BuiltInArchive(), dates);
    EXPECT_EQ(text.substr(0, text.find('\n')), kDatesAsGivenComment);
    EXPECT_NE(text.find("\n435,1997-02-28,8,17,27,30,35\n"), std::string::npos);
    // No option is passed: the comment in the first line alone has to make the reader keep the
    // dates as given instead of holding them against the schedule, which would refuse February 28
    // for draw 435.
    const CsvReadResult read = ReadHistoryCsv(text);
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    EXPECT_TRUE(read.datesAsGiven);
    EXPECT_EQ(read.draws, BuiltInArchive());
    EXPECT_EQ(read.dates, dates);
    // The second half of the round trip goes through a history object, so a date lost between
    // reading and importing shows as a difference in the text written again.
    const ImportedHistory imported = MakeImportedHistory("export.csv", read);
    EXPECT_EQ(WriteHistoryCsv(imported.history.DrawArchive(), imported.history.DrawDates()), text);
}

TEST(ReadHistoryCsv, ReadsBackWhatWasWritten) {
    const CsvReadResult read = ReadHistoryCsv(WriteHistoryCsv(BuiltInArchive()));
    // The message is evaluated only when the assertion fails, so problems.front() is not reached
    // after a good read, when the list is empty.
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    EXPECT_EQ(read.draws, BuiltInArchive());  // the three non-ascending draws included
}

// One accepted layout. Its text must hold the first 250 built-in draws in order, since the test
// compares each row with them. PrintTo makes googletest show the name instead of dumping the
// object.
struct GoodCase {
    const char* name;
    std::string text;
    friend void PrintTo(const GoodCase& row, std::ostream* os) { *os << row.name; }
};

class ReadGoodCsv : public testing::TestWithParam<GoodCase> {};

TEST_P(ReadGoodCsv, GivesTheDrawsInFileOrder) {
    const CsvReadResult read = ReadHistoryCsv(GetParam().text);
    ASSERT_TRUE(read.Ok()) << read.problems.front().line << ": " << read.problems.front().what;
    ASSERT_EQ(read.draws.size(), 250u);
    // The three-iterator form of std::equal takes its length from the first range alone. The size
    // assertion before it fixes that at 250, which keeps a short result from passing and the
    // comparison inside the archive.
    EXPECT_TRUE(std::equal(read.draws.begin(), read.draws.end(), BuiltInArchive().begin()));
}

// Each row changes one trait of the layout: separator, line end, byte order mark, comments, extra
// columns or quotes. The rows with dates use the schedule's own, since a date that differs from it
// is a problem without the as-given comment.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadGoodCsv,
    testing::Values(
        GoodCase{"Commas", Plain(250, ",")}, GoodCase{"Semicolons", Plain(250, ";")},
        GoodCase{"Tabs", Plain(250, "\t")}, GoodCase{"Blanks", Plain(250, "  ")},
        GoodCase{"CommaAndBlank", Plain(250, ", ")},
        GoodCase{"BomAndCrlf", "\xEF\xBB\xBF" + Plain(250, ",", "\r\n")},
        GoodCase{"CarriageReturnsOnly", Plain(250, ",", "\r")},
        GoodCase{"MixedLineEnds",
                 Plain(100, ";", "\r") + Lines(150,
                                               [](int d, const DrawRecord&) {
                                                   // Plain has already written draws 0 to 99, so this
                                                   // part adds 100 to the index and leaves the record
                                                   // it is handed unused. Even d ends in "\r\n" and odd
                                                   // d in "\n"; with the "\r" of the first part, all
                                                   // three ends occur in one text.
                                                   return Joined(BuiltInArchive()[d + 100], ";") +
                                                          (d % 2 ? "\n" : "\r\n");
                                               })},
        GoodCase{"CommentsAndBlankLines",
                 "# my draws\n\n" + Plain(100, ",") + "   \n  # half way\n\r\n" +
                     Lines(150,
                           [](int d, const DrawRecord&) {
                               // Again draws 100 to 249. The lines between the parts hold only
                               // blanks, an indented comment and a bare "\r\n"; none of them may
                               // count as a draw or break the order.
                               return Joined(BuiltInArchive()[d + 100], ",") + "\n";
                           })},
        GoodCase{"NoFinalLineEnd", Plain(250, ",").substr(0, Plain(250, ",").size() - 1)},
        GoodCase{"IndexColumnWithoutHeader", Lines(250,
                                                   [](int d, const DrawRecord& r) {
                                                       // Six fields and no header: the first has to be
                                                       // taken as the index because it counts up from 0,
                                                       // not as a sixth number.
                                                       return std::to_string(d) + "," +
                                                              Joined(r, ",") + "\n";
                                                   })},
        GoodCase{"DateHeader", "Date;Ball1;Ball2;Ball3;Ball4;Ball5\n" +
                                   Lines(250,
                                         [](int d, const DrawRecord& r) {
                                             return DrawIsoDate(DrawCalendar(d)) + ";" +
                                                    Joined(r, ";") + "\n";
                                         })},
        GoodCase{"QuotedExport", std::string(kHistoryCsvHeader) + "\r\n" +
                                     Lines(250,
                                           [](int d, const DrawRecord& r) {
                                               // Index and date are quoted and the numbers are
                                               // bare, so quotes have to be handled field by field
                                               // and not for the line as a whole.
                                               return "\"" + std::to_string(d) + "\",\"" +
                                                      DrawIsoDate(DrawCalendar(d)) + "\"," +
                                                      Joined(r, ",") + "\r\n";
                                           })}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string text;
    int line;          // of the first problem; 0 for the file as a whole
    const char* what;  // part of the first problem's text
    // The exact number of problems, not a minimum. A 1 in the rows with a missing draw means that
    // the lines after the gap, all shifted by one, are not reported again.
    std::size_t problems;
    friend void PrintTo(const BadCase& row, std::ostream* os) { *os << row.name; }
};

// 250 good lines in the export format with line `line` (1 = the header) replaced.
std::string ExportWithLine(int line, const std::string& replacement) {
    std::string text = WriteHistoryCsv(std::span(BuiltInArchive()).first(250));
    std::size_t start = 0;
    // Each step passes one line end. `line` must exist in the text: past the last line end find
    // gives npos, and npos + 1 wraps to 0, back at the top.
    for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end - start, replacement);
}

std::string PlainWithLine(int line, const std::string& replacement) {
    std::string text = Plain(250, ",");
    std::size_t start = 0;
    for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
    return text.replace(start, text.find('\n', start) - start, replacement);
}

class ReadBadCsv : public testing::TestWithParam<BadCase> {};

TEST_P(ReadBadCsv, NamesTheLineAndGivesNoDraws) {
    const BadCase& bad = GetParam();
    const CsvReadResult read = ReadHistoryCsv(bad.text);
    ASSERT_FALSE(read.Ok());
    // Reading is all or nothing: one bad line among 250 leaves no draws at all, so a caller cannot
    // take a partly read history for a whole one.
    EXPECT_TRUE(read.draws.empty());
    EXPECT_EQ(read.problems.front().line, bad.line);
    EXPECT_NE(read.problems.front().what.find(bad.what), std::string::npos)
        << read.problems.front().what;
    EXPECT_EQ(read.problems.size(), bad.problems);
}

std::string WithoutLine(std::string text, int line) {
    std::size_t start = 0;
    for (int l = 1; l < line; ++l) start = text.find('\n', start) + 1;
    return text.erase(start, text.find('\n', start) - start + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ReadBadCsv,
    testing::Values(
        BadCase{"DuplicateNumber", PlainWithLine(7, "4,9,9,20,31"), 7, "9 appears twice", 1},
        BadCase{"Zero", PlainWithLine(3, "0 9 12 20 31"), 3, "0 is outside 1 to 35", 1},
        BadCase{"ThirtySix", PlainWithLine(250, "1;9;12;20;36"), 250, "36 is outside", 1},
        BadCase{"NotANumber", PlainWithLine(9, "1,9,x2,20,31"), 9, "'x2' is not a number", 1},
        BadCase{"EmptyField", PlainWithLine(9, "1,9,,20,31"), 9, "an empty field", 1},
        BadCase{"TooFewNumbers", PlainWithLine(2, "1,9,12,20"), 2, "4 fields", 1},
        BadCase{"FieldsAgainstHeader", ExportWithLine(5, "3,1,9,12,20,31"), 5,
                "6 fields where the header has 7", 1},
        BadCase{"MissingDrawShowsOnce", WithoutLine(WriteHistoryCsv(BuiltInArchive()), 40), 40,
                "index 39 where 38 was expected", 1},
        BadCase{"WrongDate", ExportWithLine(12, "10,1994-12-21,1,9,12,20,31"), 12,
                "the schedule's date 1994-12-23 of draw 10", 1},
        BadCase{
            "MissingDrawWithDatesOnly",
            WithoutLine("date,n1,n2,n3,n4,n5\n" + Lines(250,
                                                        [](int d, const DrawRecord& r) {
                                                            return DrawIsoDate(DrawCalendar(d)) +
                                                                   "," + Joined(r, ",") + "\n";
                                                        }),
                        31),
            31, "date 1995-03-03 is the schedule's date of draw 30, but this line is draw 29", 1},
        BadCase{"BadHeader", "index,date,n1,n2\n" + Plain(250, ","), 1, "header not understood", 1},
        BadCase{"FewerThan200", Plain(199, ","), 0, "holds 199 draws", 1},
        BadCase{"Empty", "", 0, "holds 0 draws", 1},
        BadCase{"MoreThan28000",
                Plain(1, ",") +
                    [] {
                        std::string more;
                        // With the one draw before them these make 28001, one past the limit, so
                        // the problem falls on the last line.
                        for (int i = 0; i < 28000; ++i) more += "1 2 3 4 5\n";
                        return more;
                    }(),
                28001, "more than the calendar supports", 1},
        BadCase{"EveryBadLine", PlainWithLine(3, "1,1,2,3,4") + "1,2,3\n", 3, "appears twice", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line counts once, whichever end it has, for the imports record.
TEST(ReadHistoryCsv, CountsLinesByEveryKindOfEnd) {
    // The comment line and 250 draws make 251. Counting "\r\n" as two ends would give about twice
    // that, and skipping comments would give 250.
    for (const char* end : {"\n", "\r", "\r\n"}) {
        const CsvReadResult read =
            ReadHistoryCsv("# comment" + std::string(end) + Plain(250, ",", end));
        ASSERT_TRUE(read.Ok()) << read.problems.front().what;
        EXPECT_EQ(read.lineCount, 251) << PrintableExcerpt(end);
    }
}

TEST(ReadHistoryCsv, ShowsBinaryGarbageAsPrintableText) {
    // The length 10 covers the eight characters up to the last comma and the two raw bytes, which
    // form the fifth field. Each byte is shown as one question mark. The expected literal is split
    // in two because two question marks and a quote in a row form a trigraph.
    const CsvReadResult read =
        ReadHistoryCsv(PlainWithLine(4, std::string("1,2,3,4,\x01\xff", 10)));
    ASSERT_FALSE(read.Ok());
    EXPECT_EQ(read.problems.front().what,
              "'?"
              "?' is not a number");
}

}  // namespace
}  // namespace kelvara

namespace kelvara {
namespace {

// Fed in pieces of every size, as a file or a pipe delivers it: the same draws and problems
// as the whole text.
TEST(HistoryCsvReader, PiecesOfAnySizeReadAsTheWholeText) {
    // The byte order mark and the "\r\n" ends are there to be cut: with pieces of one byte each of
    // them arrives in parts, so the reader has to carry its state from one Feed to the next.
    std::string text = "\xEF\xBB\xBFindex,date,n1,n2,n3,n4,n5\r\n";
    for (int d = 0; d < 210; ++d) {
        // The last number runs from 5 to 34, so it stays within 1 to 35 and never repeats one of 1
        // to 4. These 210 lines are all good.
        text += std::to_string(d) + "," + DrawIsoDate(DrawCalendar(d)) + ",1,2,3,4," +
                std::to_string(5 + d % 30) + "\r\n";
    }
    text += "1,2,3,4,36";  // no line end after the last line
    const CsvReadResult whole = ReadHistoryCsv(text);
    // The text is between 4096 and 8192 bytes long, so even the largest size needs two pieces.
    // Size 7 moves the cuts to different places in successive lines.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        HistoryCsvReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            reader.Feed(std::string_view(text).substr(at, piece));
        }
        const CsvReadResult read = reader.Finish();
        EXPECT_EQ(read.draws, whole.draws) << piece;
        ASSERT_EQ(read.problems.size(), whole.problems.size()) << piece;
        for (std::size_t i = 0; i < read.problems.size(); ++i) {
            EXPECT_EQ(read.problems[i].line, whole.problems[i].line);
            EXPECT_EQ(read.problems[i].what, whole.problems[i].what);
        }
    }
    // Without this check the comparisons above would also hold if both ways of reading missed the
    // bad line.
    ASSERT_EQ(whole.problems.size(), 1u);
    EXPECT_EQ(whole.problems[0].line, 212);
}

struct StopCase {
    const char* name;
    std::string start;  // what comes before the endless rest
    char rest;          // repeated without end
    int line;
    const char* what;
    friend void PrintTo(const StopCase& row, std::ostream* os) { *os << row.name; }
};

class HistoryCsvStops : public testing::TestWithParam<StopCase> {};

TEST_P(HistoryCsvStops, AtTheFirstLineThatCannotBeAHistory) {
    HistoryCsvReader reader;
    reader.Feed(GetParam().start);
    // 64 KiB without a line end, so the line that `start` opened keeps growing and passes 1024
    // characters within the first piece.
    const std::string rest(64 * 1024, GetParam().rest);
    bool wantsMore = true;
    int pieces = 0;
    // A file without end: the reader says when it has seen enough.
    while (wantsMore && pieces < 1000) {
        // The cap of 1000 pieces, 62.5 MiB in all, turns a reader that never stops into a failed
        // test instead of an endless one.
        wantsMore = reader.Feed(rest);
        ++pieces;
    }
    EXPECT_FALSE(wantsMore);
    const CsvReadResult read = reader.Finish();
    ASSERT_FALSE(read.problems.empty());
    // The problem that ended the reading is looked for at the back, since it is the last one
    // recorded.
    EXPECT_EQ(read.problems.back().line, GetParam().line);
    EXPECT_NE(read.problems.back().what.find(GetParam().what), std::string::npos)
        << read.problems.back().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryCsvStops,
    testing::Values(StopCase{"ZeroBytes", "", '\0', 1, "longer than 1024 characters"},
                    StopCase{"LongLineAfterGoodOnes", "1 2 3 4 5\n1 2 3 4 5\n", 'x', 3,
                             "longer than 1024 characters"},
                    StopCase{"LongComment", "# ", '#', 1, "longer than 1024 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryCsvReader, StopsAtTheFirstDrawPastTheLimit) {
    HistoryCsvReader reader;
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "1 2 3 4 5\n";
    // Counts only the pieces after which the reader wants more. The 29th call returns false at its
    // first line, so it is not counted and `fed` stays 28.
    int fed = 0;
    while (reader.Feed(lines)) ++fed;
    EXPECT_EQ(fed, 28);  // 28 pieces of 1000 draws, then the 28001st stops it
    const CsvReadResult read = reader.Finish();
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 28001);
    // The 28000 draws read before the stop are dropped too, as with any other problem.
    EXPECT_TRUE(read.draws.empty());
}

}  // namespace
}  // namespace kelvara
