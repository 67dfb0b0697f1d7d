// import on published files: their own layouts and date styles, the date order asked for
// where the file leaves it open, two-digit years with the century asked for, the columns taken
// said in every format, and --dates-as-given with the draws off the schedule listed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "csv_table.h"
#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunResult;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The fixture adds the schedule lookup. Run, RunJson, Write and the path m_history, which the
// tests below lean on, come from its base class.
class ImportLayouts : public test_support::OwnHistoryTest {
  protected:
    // The schedule's first `count` days, as `report calendar` gives them.
    std::vector<Json> Schedule(int count) {
        // Draws count from 0 and --to is inclusive, hence count - 1: Schedule(220) asks for 0 to
        // 219 and gets 220 days, with the vector's position equal to the draw's index.
        const Json calendar =
            RunJson({"report", "calendar", "--from", "0", "--to", std::to_string(count - 1)});
        return calendar["dates"].get<std::vector<Json>>();
    }
};

// Pads to two digits, as both ISO and published dates need: 7 becomes "07" and 12 stays "12".
// Callers pass days and months, which fit the buffer with room to spare.
std::string Two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The year needs the explicit get<int>() because std::to_string is overloaded and a Json value
// alone would not choose one; month and day convert implicitly through Two's int parameter.
std::string Iso(const Json& day) {
    return std::to_string(day["year"].get<int>()) + "-" + Two(day["month"]) + "-" + Two(day["day"]);
}

// Gives five numbers that are valid for any i from 0 up: the ranges 1-7, 10-14 and 20-22, then 30
// and 35, never overlap, so the numbers are distinct, ascending and within 35. Numbers(0) is
// 1,10,20,30,35 and Numbers(8) is 2,13,22,30,35. The pattern repeats after 105 draws, so a test
// that must tell two draws apart should compare nearby ones.
std::string Numbers(int i) {
    return std::to_string(i % 7 + 1) + "," + std::to_string(i % 5 + 10) + "," +
           std::to_string(i % 3 + 20) + "," + std::to_string(30) + "," + std::to_string(35);
}

// Checks that the import turns a descending file around and leaves out the columns that are
// neither date nor ball. The file also has semicolons, CRLF line ends and slashed dates.
TEST_F(ImportLayouts, ANewestFirstPublishedFileIsStoredOldestFirst) {
    const std::vector<Json> days = Schedule(220);
    std::string text = "Draw;Date;Ball 1;Ball 2;Ball 3;Ball 4;Ball 5;Bonus\r\n";
    for (int i = 219; i >= 0; --i) {
        const Json& d = days[i];
        // The draw number starts at 5000, so it differs from the index under which the draw is
        // stored. The bonus runs from 1 to 35 like a ball and may repeat one: for i = 0 it is 1,
        // the same as Ball 1.
        text += std::to_string(5000 + i) + ";" + Two(d["day"]) + "/" + Two(d["month"]) + "/" +
                std::to_string(d["year"].get<int>()) + ";" + Numbers(i) + ";" +
                std::to_string(i % 35 + 1) + "\r\n";
        // Numbers joins with commas but this file separates with semicolons. The numbers take 13
        // characters, and the semicolon, the bonus and CRLF bring the line's tail to 17 or 18, so
        // the last 20 characters hold all the commas to replace; the few characters before them
        // belong to the date and have none.
        std::replace(text.end() - 20, text.end(), ',', ';');
    }
    const fs::path file = Write("published.csv", text);
    const RunResult imported = Run({"import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("220 draws imported"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("the draws run newest first; read in reverse"), std::string::npos);
    EXPECT_NE(imported.out.find("columns ignored: Draw, Bonus"), std::string::npos);
    const Json draws = RunJson({"report", "draws", "--from", "0", "--to", "1"});
    EXPECT_EQ(draws["draw_count"], 220);
    // Draw 0 was the file's last line, so its date and Numbers(0) show that the order was
    // reversed; Numbers(1) for the next draw shows that numbers moved together with their draws.
    EXPECT_EQ(draws["draws"][0]["date"], "1994-11-18");
    EXPECT_EQ(draws["draws"][0]["numbers"], Json::parse("[1,10,20,30,35]"));
    EXPECT_EQ(draws["draws"][1]["numbers"], Json::parse("[2,11,21,30,35]"));
}

// Slashed and dotted dates alike: 18/11/1994 and 18.11.1994 leave the order open the same way.
class DateOrderNeeded : public ImportLayouts, public testing::WithParamInterface<const char*> {};

// Covers both halves of the rule: without an order the file is refused, and with one each date is
// read that way.
TEST_P(DateOrderNeeded, DatesThatReadEitherWayNeedTheDateOrder) {
    // 01/01, 01/02, 02/02, 02/03 ... 12/12 of ten years: each reads day first or month first.
    const std::string separator = GetParam();
    std::string text = "date,n1,n2,n3,n4,n5\n";
    int i = 0;
    // Each year gives 12 lines with equal fields and 11 with neighbouring ones, 23 in all, so ten
    // years give 230 draws. The dates rise in both readings (01/02 then 02/02 is 1 February then 2
    // February, or 2 January then 2 February), so the order of the lines does not settle the
    // question either.
    for (int year = 2001; year <= 2010; ++year) {
        for (int k = 1; k <= 12; ++k) {
            text += Two(k) + separator + Two(k) + separator + std::to_string(year) + "," +
                    Numbers(i++) + "\n";
            // A pair 12/13 would hold a field above 12, which can only be a day, and that one line
            // would settle the order for the whole file.
            if (k < 12) {
                text += Two(k) + separator + Two(k + 1) + separator + std::to_string(year) + "," +
                        Numbers(i++) + "\n";
            }
        }
    }
    const fs::path file = Write("either.csv", text);
    // --dates-as-given is passed so that dates off the schedule are no reason to refuse; what
    // remains is the open date order.
    const RunResult refused = Run({"import", file.string(), "--dates-as-given"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, file.string() + ": every date (such as '01" + separator + "01" +
                               separator +
                               "2001' on line 2) can be read day "
                               "first or month first; say which with --date-order dmy or "
                               "--date-order mdy\nkelvara: " +
                               file.string() + ": not imported; nothing was changed\n");
    EXPECT_FALSE(fs::exists(m_history));

    std::vector<std::string> lines;
    // Relies on the text ending in a newline: after the last line, find gives its position and
    // start becomes text.size(), which ends the loop. Without that newline, npos + 1 would wrap to
    // 0 and the loop would begin again.
    for (std::size_t start = 0; start < text.size(); start = text.find('\n', start) + 1) {
        lines.push_back(text.substr(start, text.find('\n', start) - start));
    }
    // Each draw the dry run lists off the schedule carries the date its line reads in the
    // order asked for.
    for (const bool dayFirst : {true, false}) {
        // The same file is read once in each order; the dry run keeps the first reading from
        // leaving a history for the second.
        const Json dry = RunJson({"import", file.string(), "--dates-as-given", "--dry-run",
                                  "--date-order", dayFirst ? "dmy" : "mdy"});
        EXPECT_EQ(dry["draw_count"], 230);
        int readEitherWay = 0;
        for (const Json& off : dry["off_schedule"]) {
            // A skipped day has no line in the file, so there is no text to compare its date with.
            if (off["line"].is_null()) continue;
            const std::string& line = lines.at(off["line"].get<std::size_t>() - 1);
            // The fields have fixed places because Two pads them: in "01/02/2001,..." the first is
            // at 0, the second at 3 and the year at 6.
            const std::string a = line.substr(0, 2), b = line.substr(3, 2);
            const std::string year = line.substr(6, 4);
            // For 01/02/2001 this expects 2001-02-01 with the day first and 2001-01-02 with the
            // month first.
            EXPECT_EQ(off["date"], year + "-" + (dayFirst ? b + "-" + a : a + "-" + b)) << line;
            // Equal fields such as 02/02 give the same date in both orders and prove nothing, so
            // the lines that do tell the orders apart are counted.
            if (a != b) ++readEitherWay;
        }
        // Keeps the loop above from passing on an empty list or on equal-field dates alone.
        EXPECT_GT(readEitherWay, 0);
    }
    EXPECT_FALSE(fs::exists(m_history));

    // A value the option does not take exits with 2, whereas a file that is refused exits with 1.
    const RunResult badOrder = Run({"import", file.string(), "--date-order", "ymd"});
    EXPECT_EQ(badOrder.exitCode, 2);
    EXPECT_NE(badOrder.err.find("'ymd' is not accepted"), std::string::npos) << badOrder.err;
}

INSTANTIATE_TEST_SUITE_P(Separators, DateOrderNeeded, testing::Values("/", "."),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the separators themselves cannot be used.
                             return std::string(info.param) == "/" ? "Slashed" : "Dotted";
                         });

// One file holds all three kinds of departure, so their indexes and lines also show how each one
// shifts the draws after it.
TEST_F(ImportLayouts, DatesAsGivenListsTheSkippedMovedAndExtraDraws) {
    // The schedule's days 0..210, day 5 (1994-12-06) drawn a day late, day 10 (1994-12-23)
    // skipped, an extra draw on 1994-12-31 after day 12.
    const std::vector<Json> days = Schedule(211);
    std::string text = "Date,N1,N2,N3,N4,N5\n";
    // Counts the draws written, not the schedule's days: it stands still at the skipped day and
    // moves one further at the extra draw.
    int i = 0;
    for (int k = 0; k <= 210; ++k) {
        if (k == 10) continue;
        text += (k == 5 ? std::string("1994-12-07") : Iso(days[k])) + "," + Numbers(i++) + "\n";
        if (k == 12) text += "1994-12-31," + Numbers(i++) + "\n";
    }
    const fs::path file = Write("storms.csv", text);

    const RunResult refused = Run({"import", file.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              file.string() +
                  ":7: date '1994-12-07' is not the schedule's date 1994-12-06 of draw 5; "
                  "--dates-as-given takes the file's dates");

    const Json dry = RunJson({"import", file.string(), "--dates-as-given", "--dry-run"});
    EXPECT_EQ(dry["stored"], false);
    // The lines include the header. One day left out and one draw added cancel out, so the 211
    // scheduled days still make 211 draws.
    EXPECT_EQ(dry["lines"], 212);
    EXPECT_EQ(dry["draw_count"], 211);
    EXPECT_EQ(dry["off_schedule"], Json::parse(R"([
        {"kind":"moved","index":5,"date":"1994-12-07","scheduled":"1994-12-06","line":7},
        {"kind":"skipped","index":10,"date":"1994-12-23","scheduled":null,"line":null},
        {"kind":"extra","index":12,"date":"1994-12-31","scheduled":null,"line":14}])"));

    // The text is compared whole, so a change in the wording or in the order of these sentences
    // shows up here.
    const RunResult text2 = Run({"import", file.string(), "--dates-as-given", "--dry-run"});
    EXPECT_EQ(text2.exitCode, 0) << text2.err;
    EXPECT_EQ(
        text2.out,
        file.string() + ": 211 draws, every line good; nothing was written (--dry-run)\n" +
            file.string() + ": columns taken: date from Date; numbers from N1, N2, N3, N4, N5\n" +
            file.string() +
            ": draw 5 on 1994-12-07 (line 7), moved from the scheduled "
            "1994-12-06\n" +
            file.string() + ": skipped: no draw on the scheduled 1994-12-23, before draw 10\n" +
            file.string() +
            ": draw 12 on 1994-12-31 (line 14), an extra draw on a day without "
            "one scheduled\n" +
            file.string() + ": 3 off the schedule, dates as given\n");
    EXPECT_FALSE(fs::exists(m_history));
}

// The program's own export of a history off the schedule says so in its first line, and
// imports back without options as it is: the second export is the first, byte for byte.
TEST_F(ImportLayouts, AnExportOffTheScheduleImportsBackAsItIs) {
    std::string text = Run({"export"}).out;
    // The leading newline ties the match to the start of a line, so 435 is matched as the index
    // and not inside another field.
    const std::size_t newest = text.find("\n435,1997-02-26,");
    ASSERT_NE(newest, std::string::npos);
    // Both strings are 16 characters long, so the rest of the line stays in place. No later draw
    // follows this one, so the dates still rise after the move.
    text.replace(newest, 16, "\n435,1997-02-28,");  // two days late
    const fs::path published = Write("published.csv", text);
    // The option is needed for this first import because the edited file does not yet carry the
    // line that announces its own dates.
    ASSERT_EQ(Run({"import", published.string(), "--dates-as-given"}).exitCode, 0);

    const RunResult exported = Run({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out.substr(0, exported.out.find('\n')),
              "# dates as given: each draw on its own date, some off the schedule");
    EXPECT_NE(exported.out.find("\n435,1997-02-28,"), std::string::npos);
    const fs::path own = Write("own.csv", exported.out);
    // No option is given here: the first line checked above is what lets the date off the schedule
    // through.
    const RunResult imported = Run({"import", own.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(Run({"export"}).out, exported.out);
}

// A draw of the built-in history as its export writes it.
struct ExportedDraw {
    std::string index;
    std::string year, month, day;  // of its ISO date
    std::string numbers;           // "3,16,18,28,35"
};

// Cuts up an export whose first line is the header; an export that opens with the line about dates
// as given would have its header taken for a draw.
std::vector<ExportedDraw> ExportedDraws(const std::string& exported) {
    std::vector<ExportedDraw> draws;
    std::istringstream lines(exported);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        // The index varies in width, so its comma is searched for; after it the ISO date takes ten
        // characters. In "0,1994-11-18,3,16,18,28,35" the date starts at 2, the month at 7, the
        // day at 10 and the numbers at 13.
        const std::size_t date = line.find(',') + 1;
        draws.push_back({line.substr(0, date - 1), line.substr(date, 4), line.substr(date + 5, 2),
                         line.substr(date + 8, 2), line.substr(date + 11)});
    }
    return draws;
}

// The built-in history written as a published file: a header, then a line a draw.
std::string Published(const std::string& exported, const std::string& header,
                      const std::function<std::string(const ExportedDraw&)>& line) {
    std::string text = header + "\n";
    // The newline is added here, so the callback returns a line without one.
    for (const ExportedDraw& draw : ExportedDraws(exported)) text += line(draw) + "\n";
    return text;
}

// Two-digit years are read only in the century asked for: without --century-pivot the file is
// refused naming the option; a pivot above 94 reads 18/11/94 as 2094, out of order.
TEST_F(ImportLayouts, TwoDigitYearsAreReadInTheCenturyThePivotSays) {
    const std::string exported = Run({"export"}).out;
    const fs::path file = Write(
        "short.csv",
        Published(exported, "Date,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5", [](const ExportedDraw& d) {
            // Keeps the last two digits of the year, so 1994-11-18 becomes 18/11/94.
            return d.day + "/" + d.month + "/" + d.year.substr(2) + "," + d.numbers;
        }));
    const RunResult refused = Run({"import", file.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              file.string() +
                  ":2: date '18/11/94' of column 'Date' has a two-digit year; say which century "
                  "with --century-pivot YY (years YY to 99 are 19YY, those below YY are 20YY)");
    EXPECT_FALSE(fs::exists(m_history));

    // With 95, the year 94 falls below the pivot and becomes 2094, while the later years 95 to 97
    // stay in the 1900s, so the dates no longer rise.
    const RunResult late = Run({"import", file.string(), "--century-pivot", "95"});
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find(":2: date 2094-11-18 comes before"), std::string::npos) << late.err;
    EXPECT_FALSE(fs::exists(m_history));

    // The built-in draws run from 1994 to 1997, so each of these pivots must give back the
    // original export. 94 is the edge: a year equal to the pivot still belongs to the 1900s.
    for (const char* pivot : {"50", "0", "94"}) {
        const RunResult imported = Run({"import", file.string(), "--century-pivot", pivot});
        ASSERT_EQ(imported.exitCode, 0) << pivot << ": " << imported.err;
        EXPECT_EQ(Run({"export"}).out, exported) << pivot;
    }
}

// --dates-as-given asks for the file's dates: a file without them is refused, the file and the
// line named, never imported on the schedule's dates.
TEST_F(ImportLayouts, DatesAsGivenWithoutADateColumnIsRefusedNamingTheFileAndLine) {
    const fs::path file =
        Write("plain.csv", Published(Run({"export"}).out, "N1,N2,N3,N4,N5",
                                     [](const ExportedDraw& d) { return d.numbers; }));
    // The dry run must be refused in the same words as the real import, down to the closing line.
    for (const bool dryRun : {false, true}) {
        std::vector<std::string> import = {"import", file.string(), "--dates-as-given"};
        if (dryRun) import.push_back("--dry-run");
        const RunResult refused = Run(import);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(refused.err.starts_with(
            file.string() +
            ":2: no column holds dates, but --dates-as-given asks for the file's dates"))
            << refused.err;
        EXPECT_TRUE(refused.err.ends_with("\nkelvara: " + file.string() +
                                          ": not imported; nothing was changed\n"))
            << refused.err;
        EXPECT_FALSE(fs::exists(m_history));
    }
}

// The columns an import took, in each format: JSON's "columns", CSV's columns_*, the text's
// sentence.
struct TakenCase {
    // Becomes the test's name, so it holds only letters and digits.
    const char* name;
    const char* header;
    std::function<std::string(const ExportedDraw&)> line;
    // The expected "columns" object: date and numbers are lists in file order, and date is empty
    // when the file has none; index is a name or null.
    Json columns;
    const char* sentence;
    // GoogleTest finds this function by argument type and prints the case's name instead of the
    // bytes of the struct.
    friend void PrintTo(const TakenCase& row, std::ostream* os) { *os << row.name; }
};

class ColumnsTaken : public ImportLayouts, public testing::WithParamInterface<TakenCase> {};

TEST_P(ColumnsTaken, AreSaidInEveryFormatOfTheDryRunAndTheImport) {
    const TakenCase& c = GetParam();
    // The built-in history is exported before anything is imported, so each layout carries the
    // same known draws.
    const fs::path file = Write("draws.csv", Published(Run({"export"}).out, c.header, c.line));
    // Joins names the way the CSV cell does: ["Month","Day","Year"] becomes "Month, Day, Year",
    // and an empty list becomes an empty cell.
    const auto csvList = [](const Json& names) {
        std::string joined;
        for (const Json& name : names)
            joined += (joined.empty() ? "" : ", ") + name.get<std::string>();
        return joined;
    };
    // The dry run goes first, while no import has stored anything. In the second pass the file is
    // imported three times, once per format, the later two over the history the first one stored.
    for (const bool dryRun : {true, false}) {
        std::vector<std::string> import = {"import", file.string()};
        if (dryRun) import.push_back("--dry-run");
        const Json json = RunJson(import);
        EXPECT_EQ(json["columns"], c.columns) << json.dump();

        import.insert(import.end(), {"--format", "csv"});
        const RunResult csv = Run(import);
        ASSERT_EQ(csv.exitCode, 0) << csv.err;
        const test_support::CsvTable table = test_support::ReadCsv(csv.out);
        // The summary is a single row, so row 0 is the one to read.
        ASSERT_EQ(table.rows.size(), 1u) << csv.out;
        EXPECT_EQ(table.At(0, "columns_date"), csvList(c.columns["date"])) << csv.out;
        EXPECT_EQ(table.At(0, "columns_numbers"), csvList(c.columns["numbers"])) << csv.out;
        EXPECT_EQ(table.At(0, "columns_index"),
                  c.columns["index"].is_null() ? "" : c.columns["index"].get<std::string>());

        import.resize(import.size() - 2);
        // With --format and its value dropped again, the command prints its default text.
        const RunResult text = Run(import);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // The newlines on both sides make this a full line, so a further column named after the
        // sentence would fail the test.
        EXPECT_NE(text.out.find("\n" + file.string() + ": columns taken: " + c.sentence + "\n"),
                  std::string::npos)
            << text.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ColumnsTaken,
    testing::Values(
        TakenCase{"Export", "index,date,n1,n2,n3,n4,n5",
                  [](const ExportedDraw& d) {
                      return d.index + "," + d.year + "-" + d.month + "-" + d.day + "," + d.numbers;
                  },
                  Json::parse(R"({"date":["date"],"numbers":["n1","n2","n3","n4","n5"],
                                  "index":"index"})"),
                  "date from date; numbers from n1, n2, n3, n4, n5; index from index"},
        // The bonus holds numbers 1 to 35 too: the header's names settle which five are balls.
        TakenCase{"BonusBeforeTheBalls", "Draw Date,Bonus,Ball 1,Ball 2,Ball 3,Ball 4,Ball 5",
                  [](const ExportedDraw& d) {
                      // Draw 34 gets bonus 35 and draw 35 gets 1, so the column's values alone
                      // look like those of a ball.
                      return d.day + "." + d.month + "." + d.year + "," +
                             std::to_string(std::stoi(d.index) % 35 + 1) + "," + d.numbers;
                  },
                  Json::parse(R"({"date":["Draw Date"],
                                  "numbers":["Ball 1","Ball 2","Ball 3","Ball 4","Ball 5"],
                                  "index":null})"),
                  "date from Draw Date; numbers from Ball 1, Ball 2, Ball 3, Ball 4, Ball 5"},
        TakenCase{"SplitDate", "Month,Day,Year,N1,N2,N3,N4,N5",
                  [](const ExportedDraw& d) {
                      return d.month + "," + d.day + "," + d.year + "," + d.numbers;
                  },
                  Json::parse(R"({"date":["Month","Day","Year"],
                                  "numbers":["N1","N2","N3","N4","N5"],"index":null})"),
                  "date from Month, Day, Year; numbers from N1, N2, N3, N4, N5"},
        // No header: the first line is a draw, the columns are named by their places.
        TakenCase{"FiveNumbersAlone", "3,16,18,28,35",
                  [](const ExportedDraw& d) {
                      // Draw 0 already stands in the header's place, so its own line becomes a
                      // comment; otherwise the draw would be in the file twice.
                      return d.index == "0" ? std::string("# the first draw is the header line")
                                            : d.numbers;
                  },
                  Json::parse(R"({"date":[],
                                  "numbers":["column 1","column 2","column 3","column 4",
                                             "column 5"],"index":null})"),
                  "numbers from column 1, column 2, column 3, column 4, column 5"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
