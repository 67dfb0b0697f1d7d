// The tickets on the command line, each command a process of its own on a history of its own:
// prize tables set and shown, tickets added, imported, removed and paid, the ledger against the
// issue's reference figures, ev against exact rational sums, money that stays in cents in
// every format, corrections and undo that settle again and say so, and bad input that gets a
// clear error and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "csv_table.h"
#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunResult;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The example of the issue (examples/prizes-example.json), valid from `validFrom`.
std::string ExamplePrizes(const std::string& validFrom = "2018-09-24",
                          const std::string& freeValue = "face") {
    // The tests patch this text through Replaced, which looks for exact pieces such as "25000",
    // ":350" or "1.00" and changes the first one found. A new spelling, spacing or order of fields
    // here can therefore send a patch to the wrong field or leave it without a match.
    return R"({"game":"My 5 of 35","valid_from":")" + validFrom +
           R"(","currency":"USD","ticket_price":1.00,"free_ticket_value":")" + freeValue +
           R"(","tiers":[{"match":5,"kind":"fixed","amount":25000,"shared_cap":{"over_winners":3,)"
           R"("pool":75000}},{"match":4,"kind":"fixed","amount":350},)"
           R"({"match":3,"kind":"fixed","amount":15},{"match":2,"kind":"free_ticket"}]})";
}

// Every file of the folder with a digest of its bytes: what a refused command must leave as it
// was. The log's shared index, and a log that holds nothing, say nothing of the history (a
// reader may leave them where it may not remove them).
std::map<std::string, std::size_t> Snapshot(const fs::path& folder) {
    // Keyed by path, so two snapshots are equal when the same files exist with the same digests; a
    // file that appears or vanishes counts as a change just as new bytes do.
    std::map<std::string, std::size_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().string();
        // The length test comes first because size() - 4 would wrap around for a shorter name, and
        // substr would then throw.
        const bool index = name.size() > 4 && name.substr(name.size() - 4) == "-shm";
        // The && keeps file_size to names that end in -wal. A log with bytes in it is hashed like
        // other files, for it may hold changes not yet in the main file.
        const bool emptyLog = name.size() > 4 && name.substr(name.size() - 4) == "-wal" &&
                              fs::file_size(entry.path()) == 0;
        if (index || emptyLog) continue;
        // Binary mode keeps the bytes as they are on disk, with no translation of line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // std::hash is good for comparing within one run of the test program; its values are not
        // meant to be stored or compared between runs.
        files[name] = std::hash<std::string>{}(bytes.str());
    }
    return files;
}

// Counts line ends, not lines of text: "error" gives 0 and "error\n" gives 1. A test that expects
// 1 thus also asks that the message ends its line.
std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Shared ground of the suites here: the base class supplies the runs of the program and the
// folder, and this class adds a stored prize table and a look at single draws.
class Tickets : public test_support::OwnHistoryTest {
  protected:
    // The example table valid from the first draw, so that the built-in draws settle by it.
    void SetPrizes(const std::string& body = ExamplePrizes("1994-11-18")) {
        // The table goes in through the command itself, so settling starts from the state a user
        // would have. A failed ASSERT leaves this helper alone; the calling test runs on and shows
        // its own failures after it.
        const RunResult set = Run({"prizes", "set", Write("prizes.json", body).string()});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    Json Draw(int index) {
        // Both ends of the range are the same index, so the report holds that one draw and element
        // 0 is it. The result is a copy, independent of the parsed report.
        return RunJson({"report", "draws", "--from", std::to_string(index), "--to",
                        std::to_string(index)})["draws"][0];
    }
    // Gives the drawn numbers as command line words, so that a test can buy a ticket that matches
    // a draw without writing the numbers down here.
    std::vector<std::string> DrawWords(int index) {
        std::vector<std::string> words;
        // The draw needs a name of its own: looping directly over Draw(index)["numbers"] would
        // walk a reference into a temporary that is already gone.
        const Json draw = Draw(index);
        for (const Json& n : draw["numbers"]) words.push_back(std::to_string(n.get<int>()));
        return words;
    }
};

TEST_F(Tickets, PrizeTablesAreStoredByTheirDatesAndAnEarlierOneStaysBeforeALater) {
    // The later table is stored first, so the second command has to place an earlier one before
    // it.
    SetPrizes(ExamplePrizes("2018-09-24"));
    const RunResult earlier =
        Run({"--format", "json", "prizes", "set",
             Write("old.json", ExamplePrizes("1994-11-18", "own_ev")).string()});
    ASSERT_EQ(earlier.exitCode, 0) << earlier.err;
    const Json set = Json::parse(earlier.out);
    EXPECT_EQ(set["valid_from"], "1994-11-18");
    // An earlier table ends on the day before the next one starts: 2018-09-24 less one day.
    EXPECT_EQ(set["valid_until"], "2018-09-23");
    EXPECT_EQ(set["earlier_from"], nullptr);
    EXPECT_EQ(set["replaced"], false);

    const Json shown = RunJson({"prizes", "show"});
    // Two tables of four tiers, in order of date and, within a table, from match 5 down to match
    // 2. Rows 0 to 3 are the 1994 table and rows 4 to 7 the 2018 one, so row 5 is match 4 of the
    // later table and row 7 its match 2.
    ASSERT_EQ(shown["tiers"].size(), 8u) << shown;
    EXPECT_EQ(shown["tiers"][0]["valid_from"], "1994-11-18");
    EXPECT_EQ(shown["tiers"][0]["valid_until"], "2018-09-23");
    EXPECT_EQ(shown["tiers"][0]["free_ticket_value"], "own_ev");
    EXPECT_EQ(shown["tiers"][0]["cap_pool"], "75000.00");
    EXPECT_EQ(shown["tiers"][4]["valid_from"], "2018-09-24");
    // Nothing follows the later table, so it has no last day.
    EXPECT_EQ(shown["tiers"][4]["valid_until"], nullptr);
    EXPECT_EQ(shown["tiers"][5]["amount"], "350.00");
    EXPECT_EQ(shown["tiers"][7]["kind"], "free_ticket");

    // The same date again replaces that table alone.
    const RunResult again = Run({"--format", "json", "prizes", "set",
                                 Write("new.json", ExamplePrizes("1994-11-18")).string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Json::parse(again.out)["replaced"], true);
    // The first replacement set "own_ev"; reading "face" here shows that the new content took the
    // place of the old under the same date.
    EXPECT_EQ(RunJson({"prizes", "show"})["tiers"][0]["free_ticket_value"], "face");
}

// One refused file and the message it should get. The name becomes the end of the test's name, so
// it must be unique in its suite and made of letters and digits.
struct BadPrizeFile {
    const char* name;
    std::string body;
    std::string field;  // what stderr names after FILE:
    const char* words;  // and what it says
    // Without this, a failing test would print the row as raw bytes.
    friend void PrintTo(const BadPrizeFile& row, std::ostream* out) { *out << row.name; }
};

// Tickets gives each row a history of its own, WithParamInterface gives the row itself through
// GetParam().
class BadPrizeFiles : public Tickets, public testing::WithParamInterface<BadPrizeFile> {};

TEST_P(BadPrizeFiles, AreRefusedFieldByFieldAndChangeNothing) {
    // A stored table gives the refusal something to spoil, and it sets the currency that the
    // AnotherCurrency row then clashes with.
    SetPrizes(ExamplePrizes("2018-09-24"));
    const fs::path file = Write("bad.json", GetParam().body);
    // Taken after the bad file is written, so that the file itself cannot show up as a change.
    const auto before = Snapshot(m_folder);
    const RunResult result = Run({"prizes", "set", file.string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // If there is no line end, find gives npos and substr takes the whole text, so this also holds
    // for a message without one.
    const std::string first = result.err.substr(0, result.err.find('\n'));
    // A file that cannot be parsed has no field to name, so its message starts with "FILE: "; the
    // others start like "FILE:tiers[0].amount: ".
    const std::string field = GetParam().field.empty() ? "" : ":" + GetParam().field;
    // rfind from position 0 can match at the very start and nowhere else, which makes this a test
    // for a prefix.
    EXPECT_EQ(first.rfind(file.string() + field + ": ", 0), 0u) << result.err;
    EXPECT_NE(first.find(GetParam().words), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing was changed"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(m_folder), before);
}

// Changes the first occurrence and no more. The piece must be there: if it is not, find gives npos
// and replace throws std::out_of_range, so a patch that no longer fits the example fails loudly.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// 1e309 lies past the largest double, about 1.8e308. "25000" is first met in the match 5 amount
// and "1.00" in the ticket price, which is why the expected fields are tiers[0].amount and
// ticket_price. The EUR table has a date of its own, so it would be a second table next to the
// stored USD one and not a replacement of it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPrizeFiles,
    testing::Values(BadPrizeFile{"AmountPastTheDouble", Replaced(ExamplePrizes(), "25000", "1e309"),
                                 "tiers[0].amount", "1e309"},
                    BadPrizeFile{"NegativeAmount", Replaced(ExamplePrizes(), ":350", ":-5"),
                                 "tiers[1].amount", "negative"},
                    BadPrizeFile{"ThirdDecimal", Replaced(ExamplePrizes(), "1.00", "0.001"),
                                 "ticket_price", "more than 2 decimals"},
                    BadPrizeFile{"NotJson", "{\"game\":", "", "not JSON"},
                    BadPrizeFile{"AnotherCurrency",
                                 Replaced(ExamplePrizes("2020-01-01"), "\"USD\"", "\"EUR\""),
                                 "currency", "USD"}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused command line. As with the prize files, the name ends the test's name and PrintTo
// shows it in place of bytes.
struct BadTicket {
    const char* name;
    std::vector<std::string> arguments;  // after "ticket add"
    const char* words;                   // what the one line says
    friend void PrintTo(const BadTicket& row, std::ostream* out) { *out << row.name; }
};

class BadTickets : public Tickets, public testing::WithParamInterface<BadTicket> {};

// Bad options end with exit code 2, while the refused files of the prize and import tests end with
// 1; the two codes are part of what is checked.
TEST_P(BadTickets, GetExit2AndOneLineAndChangeNothing) {
    SetPrizes();
    const auto before = Snapshot(m_folder);
    // The row holds what follows "ticket add", so the two words are put in front of it here.
    std::vector<std::string> arguments = {"ticket", "add"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    // One line exactly: a usage text printed after the error would fail this.
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(GetParam().words), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(m_folder), before);
}

// Several rows sit right on a limit. Draws run from 0 to 27999, so 28000 is the first one outside.
// From draw 27990, ten draws end at 27999 and are the most that fit; eleven would end at 27990 +
// 11 - 1 = 28000. 1994-11-17 is the day before the first draw, and 1994-11-19 is the day after it,
// when no draw is held. DrawAndDate gives two options that are fine alone and are refused
// together.
INSTANTIATE_TEST_SUITE_P(
    Options, BadTickets,
    testing::Values(
        BadTicket{"NumberOutside", {"1", "2", "3", "4", "36"}, "36 is outside 1 to 35"},
        BadTicket{"NumberTwice", {"1", "2", "3", "4", "4"}, "4 is given twice"},
        BadTicket{"FourNumbers", {"1", "2", "3", "4"}, "4 given"},
        BadTicket{"DrawBeforeTheFirst",
                  {"1", "2", "3", "4", "5", "--draw", "-1"},
                  "before the first draw"},
        BadTicket{"DrawPastTheCalendar",
                  {"1", "2", "3", "4", "5", "--draw", "28000"},
                  "outside 0 to 27999"},
        BadTicket{"DateBeforeTheFirst",
                  {"1", "2", "3", "4", "5", "--date", "1994-11-17"},
                  "before the first draw, Friday November 18, 1994"},
        BadTicket{"DateWithoutADraw",
                  {"1", "2", "3", "4", "5", "--date", "1994-11-19"},
                  "no draw falls on Saturday November 19, 1994"},
        BadTicket{"NotADay", {"1", "2", "3", "4", "5", "--date", "19/11/1994"}, "YYYY-MM-DD"},
        BadTicket{"DrawAndDate",
                  {"1", "2", "3", "4", "5", "--draw", "3", "--date", "1994-11-22"},
                  "--date"},
        BadTicket{"MoreThan28000Draws",
                  {"1", "2", "3", "4", "5", "--draws", "28001"},
                  "28001 is outside 1 to 28000"},
        BadTicket{"NoDraws", {"1", "2", "3", "4", "5", "--draws", "0"}, "0 is outside 1 to 28000"},
        BadTicket{"DrawsPastTheCalendar",
                  {"1", "2", "3", "4", "5", "--draw", "27990", "--draws", "11"},
                  "end past draw 27999"},
        BadTicket{"CostPastTheDouble",
                  {"1", "2", "3", "4", "5", "--cost", "1e309"},
                  "'1e309' is not an amount (an exponent)"},
        BadTicket{"NegativeCost",
                  {"1", "2", "3", "4", "5", "--cost", "-5"},
                  "'-5' is not an amount (a negative amount)"},
        BadTicket{"CostOfATenthOfACent",
                  {"1", "2", "3", "4", "5", "--cost", "0.001"},
                  "'0.001' is not an amount (more than 2 decimals"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tickets, AnImportTakesEveryLineOrNone) {
    SetPrizes();
    // One good line among six bad ones, each bad in its own way. The good line shows that a single
    // fault elsewhere is enough to keep it out.
    const fs::path bad = Write("bad.csv",
                               "# my tickets\n"
                               "1,2,3,4,5,0\n"
                               "1,2,3,4,36\n"
                               "1,2,3,4,5,1994-11-19\n"
                               "7,8,9,10,11,3,1e309\n"
                               "7,8,9,10,11,3,-5\n"
                               "7,8,9,10,11,3,0.001\n"
                               "7,8,9,10,11,27990,1.00,11\n");
    const auto before = Snapshot(m_folder);
    const RunResult refused = Run({"ticket", "import", bad.string()});
    EXPECT_EQ(refused.exitCode, 1);
    for (const std::string line :
         {":3: number 5: '36' is not a number", ":4: no draw falls on Saturday November 19, 1994",
          ":5: cost: '1e309' is not an amount (an exponent)",
          ":6: cost: '-5' is not an amount (a negative amount)",
          ":7: cost: '0.001' is not an amount (more than 2 decimals",
          ":8: a ticket's draws end before draw 28000"}) {
        EXPECT_NE(refused.err.find(bad.string() + line), std::string::npos) << line << "\n"
                                                                            << refused.err;
    }
    EXPECT_EQ(refused.err.find(bad.string() + ":2:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("no ticket imported; nothing was changed"), std::string::npos);
    EXPECT_EQ(Snapshot(m_folder), before);

    // A header says the columns: any order, a date or a draw, a cost, several draws.
    const fs::path good = Write("good.csv",
                                "Date;Ball 1;Ball 2;Ball 3;Ball 4;Ball 5;Cost;Draws\r\n"
                                "1994-11-22;9;8;7;6;5;2.50;3\r\n"
                                ";1;2;3;4;5;;\r\n");
    // This file also has semicolons, CRLF line ends and its columns in another order. The second
    // ticket leaves date, cost and draws empty and takes the default for each.
    const RunResult imported = Run({"--format", "json", "ticket", "import", good.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const Json summary = Json::parse(imported.out);
    EXPECT_EQ(summary["tickets"], 2);
    // Three plays of the first ticket and one of the second. The three are for draws already held
    // and are settled at once; the fourth waits for its draw.
    EXPECT_EQ(summary["plays"], 4);
    EXPECT_EQ(summary["settled"], 3);
    const Json list = RunJson({"ticket", "list"});
    ASSERT_EQ(list["tickets"].size(), 2u);
    // Given as 9 8 7 6 5: the numbers are listed in ascending order whatever the order on the
    // ticket.
    EXPECT_EQ(list["tickets"][0]["numbers"], Json::parse("[5,6,7,8,9]"));
    EXPECT_EQ(list["tickets"][0]["first_draw"], 1);
    // 1994-11-22 is draw 1, so three draws are 1, 2 and 3, and draw 3 falls on 1994-11-29.
    EXPECT_EQ(list["tickets"][0]["last_date"], "1994-11-29");
    EXPECT_EQ(list["tickets"][0]["cost"], "2.50");
    // The cost is that of one play, so the ticket has spent 2.50 x 3.
    EXPECT_EQ(list["tickets"][0]["spent"], "7.50");
    EXPECT_EQ(list["tickets"][1]["first_draw"], 436) << "no date and no draw: the next draw";
    // An empty cost stays empty in the list; it is not turned into 0.00 or into the table's price.
    EXPECT_EQ(list["tickets"][1]["cost"], nullptr);
    EXPECT_EQ(list["tickets"][1]["pending"], 1);
}

// The issue's reference figures for the example table at 1.00, a free ticket at face and the
// shared cap left out, worked out by the program from the plays the history holds.
struct ReferenceCase {
    const char* name;
    // Tickets times draws each gives the plays: 52 x 1 = 52 and 10 x 52 = 520.
    int tickets;
    int drawsEach;
    // Money is compared as text with two decimals, the way the program prints it, so no rounding
    // of a double can blur a cent.
    const char* expected;
    const char* low;
    const char* high;
    double back;       // to three decimals, as the issue gives it
    double backExact;  // P(total >= spent), exact: tests/analysis/exact_band.py
    friend void PrintTo(const ReferenceCase& row, std::ostream* out) { *out << row.name; }
};

// Runs one reference case on a history of its own, so the ledger holds the plays of that case and
// nothing else.
class LedgerReference : public Tickets, public testing::WithParamInterface<ReferenceCase> {};

TEST_P(LedgerReference, GivesTheIssuesFigures) {
    SetPrizes();
    std::string csv = "n1,n2,n3,n4,n5,draw,draws\n";
    for (int t = 0; t < GetParam().tickets; ++t) {
        // The first number is 1 to 30 and the rest are 31 to 34, so a ticket cannot repeat a
        // number. The draws stay among those already held: 52 single plays use draws 0 to 51, and
        // ten tickets of 52 draws end at 9 + 51 = 60.
        csv += std::to_string(1 + t % 30) + ",31,32,33,34," + std::to_string(t % 300) + "," +
               std::to_string(GetParam().drawsEach) + "\n";
    }
    const RunResult imported = Run({"ticket", "import", Write("t.csv", csv).string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    const Json ledger = RunJson({"ledger"});
    EXPECT_EQ(ledger["plays"], GetParam().tickets * GetParam().drawsEach);
    // The file has no cost column, so each play counts at the table's price of 1.00 and the sum
    // spent equals the number of plays.
    EXPECT_EQ(ledger["spent"], std::to_string(GetParam().tickets * GetParam().drawsEach) + ".00");
    // One play is worth (40600 x 1 + 4350 x 15 + 150 x 350 + 1 x 25000) / 324632 = 183350 /
    // 324632, about 0.5648. Times 52 that is 29.37, times 520 it is 293.69.
    EXPECT_EQ(ledger["expected"], GetParam().expected);
    EXPECT_EQ(ledger["band"]["low"], GetParam().low);
    EXPECT_EQ(ledger["band"]["high"], GetParam().high);
    // Half a unit of the third decimal, the precision of the published figure; the next check
    // holds the same value to the exact one far more tightly.
    EXPECT_NEAR(ledger["band"]["back_at_least_spent"].get<double>(), GetParam().back, 0.0005);
    EXPECT_NEAR(ledger["band"]["back_at_least_spent"].get<double>(), GetParam().backExact, 1e-12);
    EXPECT_EQ(ledger["band"]["exact"], true);
    EXPECT_EQ(ledger["shared_cap_left_out"], true);

    // The same ledger as text: the band, the comparison with other players and the two notes on
    // how it was counted must reach a reader who does not ask for JSON.
    const RunResult text = Run({"ledger"});
    EXPECT_NE(text.out.find("90% of players who bought the same tickets win " +
                            std::string(GetParam().low) + " to " + GetParam().high),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("of players who bought the same tickets ("), std::string::npos);
    EXPECT_NE(text.out.find("luckier than "), std::string::npos);
    EXPECT_NE(text.out.find("counts at face"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("a shared cap is left out"), std::string::npos) << text.out;
}

// Both cases use the same table, so they differ in the number of plays alone. With 52 plays the
// chance to get the stake back is about 4%, with 520 about 12%.
INSTANTIATE_TEST_SUITE_P(Plays, LedgerReference,
                         testing::Values(ReferenceCase{"FiftyTwo", 52, 1, "29.37", "4.00", "49.00",
                                                       0.041, 0.040560918870082875},
                                         ReferenceCase{"FiveHundredTwenty", 10, 52, "293.69",
                                                       "112.00", "565.00", 0.116,
                                                       0.11573316747542291}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tickets, TenCentsThreeTimesIsThirtyCentsInEveryFormat) {
    SetPrizes();
    // 0.10 has no exact double, and adding it three times in doubles gives 0.30000000000000004.
    // That makes this small sum a good probe for money that left whole cents on the way.
    ASSERT_EQ(Run({"ticket", "add", "1", "2", "3", "4", "5", "--draw", "0", "--draws", "3",
                   "--cost", "0.10"})
                  .exitCode,
              0);
    const Json ledger = RunJson({"ledger"});
    EXPECT_EQ(ledger["spent"], "0.30");
    EXPECT_EQ(RunJson({"ticket", "list"})["tickets"][0]["spent"], "0.30");

    const RunResult text = Run({"ledger"});
    // The comma after the amount matters: it rules out further digits such as 0.3000.
    EXPECT_NE(text.out.find("spent 0.30,"), std::string::npos) << text.out;
    const RunResult csv = Run({"--format", "csv", "ledger"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const test_support::CsvTable table = test_support::ReadCsv(csv.out);
    // Stops here when the table is empty, since the next check reads row 0.
    ASSERT_FALSE(table.rows.empty());
    EXPECT_EQ(table.At(0, "spent"), "0.30") << csv.out;
    const RunResult listed = Run({"--format", "csv", "ticket", "list"});
    EXPECT_EQ(test_support::ReadCsv(listed.out).At(0, "spent"), "0.30") << listed.out;
    const RunResult listText = Run({"ticket", "list"});
    // The leading space keeps a larger amount that ends the same way, such as 10.30, from passing.
    EXPECT_NE(listText.out.find(" 0.30"), std::string::npos) << listText.out;
}

// P(match k) = C(5,k) C(30,5-k) / C(35,5), and the expected value as the sum over the tiers,
// worked out here in whole numbers (cents over the ways to draw five of 35).
struct EvCase {
    const char* name;
    std::string prizes;
    // Indexed by the count of matches, so element 5 is the jackpot and 2500000 stands for
    // 25000.00.
    std::array<long long, 6> centsByMatch;  // what each tier counts, 0 for none
    // When true, the match 2 element above must be 0: the worth of the free ticket enters through
    // the divisor, and a value there as well would count it twice.
    bool ownValueOfMatch2;                  // match 2 is a free ticket worth the ticket itself
    friend void PrintTo(const EvCase& row, std::ostream* out) { *out << row.name; }
};

// Writes a fraction in lowest terms as the program does, a whole number without its "/1". For
// example 40600 and 324632 share 56, which gives "725/5797". The denominator must be positive; a
// numerator of 0 gives "0", as the gcd is then the denominator.
std::string Reduced(long long numerator, long long denominator) {
    const long long g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    return denominator == 1 ? std::to_string(numerator)
                            : std::to_string(numerator) + "/" + std::to_string(denominator);
}

// Element k is the number of draws that match exactly k of a ticket's five numbers, for example
// C(5,3) x C(30,2) = 10 x 435 = 4350 for k = 3. The six add up to kAllDraws, so no draw is left
// out or counted twice.
constexpr std::array<long long, 6> kWays = {142506, 137025, 40600, 4350, 150, 1};
constexpr long long kAllDraws = 324632;

class EvExact : public Tickets, public testing::WithParamInterface<EvCase> {};

TEST_P(EvExact, MatchesTheRationalSum) {
    const EvCase& c = GetParam();
    // The table comes from the file named on the command line; no SetPrizes is needed, and the
    // history holds no table of its own here.
    const Json ev = RunJson({"ev", "--prizes", Write("p.json", c.prizes).string()});
    long long sum = 0;  // in cents x kAllDraws
    // For the example at face this gives 4060000 + 6525000 + 5250000 + 2500000 = 18335000.
    for (int k = 0; k <= 5; ++k) sum += kWays[k] * c.centsByMatch[k];
    // Own value: EV = S + P(2) EV, so EV = S / (1 - P(2)) = sum / (kAllDraws - ways(2)).
    const long long over = (c.ownValueOfMatch2 ? kAllDraws - kWays[2] : kAllDraws) * 100;
    // The factor 100 in the divisor turns cents into whole units. At face 18335000 / 32463200
    // reduces to 91675/162316. At its own value the sum is 14275000 and the divisor (324632 -
    // 40600) x 100 = 28403200, so a ticket is worth about 0.5026.
    EXPECT_EQ(ev["expected_value_exact"], Reduced(sum, over)) << ev;
    EXPECT_EQ(ev["per_unit_spent_exact"], Reduced(sum, over)) << "a ticket costs 1.00";
    // Six rows although the table names four tiers: matches 1 and 0 are listed as well, so that
    // the chances cover every draw.
    ASSERT_EQ(ev["tiers"].size(), 6u);
    for (int k = 0; k <= 5; ++k) {
        // The rows run from match 5 down to match 0, so match k is found at 5 - k.
        const Json& tier = ev["tiers"][5 - k];
        EXPECT_EQ(tier["match"], k);
        EXPECT_EQ(tier["chance"], Reduced(kWays[k], kAllDraws)) << k;
    }
    // The odds follow from the game and not from the prizes, so the same texts hold for every
    // table: 324632 / 150 = 2164.21, / 4350 = 74.63, and / 40600 = 7.996, shown as 8.00.
    EXPECT_EQ(ev["tiers"][0]["odds"], "1 in 324,632");
    EXPECT_EQ(ev["tiers"][1]["odds"], "1 in 2,164.21");
    EXPECT_EQ(ev["tiers"][2]["odds"], "1 in 74.63");
    EXPECT_EQ(ev["tiers"][3]["odds"], "1 in 8.00");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EvExact,
    testing::Values(
        EvCase{"ExampleAtFace", ExamplePrizes(), {0, 0, 100, 1500, 35000, 2500000}, false},
        EvCase{"ExampleAtOwnValue",
               ExamplePrizes("2018-09-24", "own_ev"),
               {0, 0, 0, 1500, 35000, 2500000},
               true},
        EvCase{"PariMutuelOddCents",
               Replaced(ExamplePrizes(), R"("kind":"fixed","amount":350)",
                        R"("kind":"pari_mutuel","estimate":412.37,"minimum":100)"),
               {0, 0, 100, 1500, 41237, 2500000},
               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tickets, EvSaysWhatIsExactAndWhatIsFloatingPoint) {
    const std::string prizes = Write("p.json", ExamplePrizes()).string();
    const Json ev = RunJson({"ev", "--prizes", prizes});
    // 25000 x 1 + the other tiers' 158350 cents... makes the price: J = 324632 - 158350.
    EXPECT_EQ(ev["break_even_jackpot"], "166282.00");
    EXPECT_EQ(ev["break_even_jackpot_exact"], "166282");
    EXPECT_EQ(ev["free_ticket_value"], "face");
    EXPECT_EQ(ev["shared_cap_left_out"], true);
    // Without --sold everything in the answer is a fraction, so the part for floating point must
    // be missing, not merely empty.
    EXPECT_FALSE(ev.contains("floating"));

    const Json shared =
        RunJson({"ev", "--prizes", prizes, "--jackpot", "2500000", "--sold", "1000000"});
    EXPECT_EQ(shared["jackpot"], "2500000.00");
    // The table calls this tier fixed; a jackpot on the command line takes its place and is shared
    // among its winners.
    EXPECT_EQ(shared["tiers"][0]["kind"], "pari_mutuel");
    EXPECT_EQ(shared["floating"]["others_sold"], 1000000);
    // The mean number of other winning tickets, about 3.08. With a Poisson count of them, the
    // average share is (1 - e^-np) / np of the jackpot, here about 0.31 or some 774,000. The
    // exponential is why this figure cannot be an exact fraction.
    const double np = 1000000.0 / 324632.0;
    EXPECT_NEAR(shared["floating"]["expected_share"].get<double>(),
                2500000.0 * (1 - std::exp(-np)) / np, 1e-6);
    const RunResult text =
        Run({"ev", "--prizes", prizes, "--jackpot", "2500000", "--sold", "1000000"});
    EXPECT_NE(text.out.find("(floating point"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("return per unit spent: "), std::string::npos) << text.out;

    // This test stores no table, so ev without --prizes has nothing to work with. That is exit
    // code 1; the misused option below is a usage error and gives 2.
    const RunResult noTable = Run({"ev"});
    EXPECT_EQ(noTable.exitCode, 1);
    EXPECT_NE(noTable.err.find("no prize table is stored"), std::string::npos) << noTable.err;
    EXPECT_EQ(Run({"ev", "--sold", "5"}).exitCode, 2) << "--sold needs --jackpot";
}

TEST_F(Tickets, ACorrectionSettlesAgainAndTheLedgerAndTheLogSaySo) {
    SetPrizes();
    std::vector<std::string> add = {"ticket", "add"};
    // Read from the program, so the ticket matches all five numbers of draw 435 whatever they are.
    const std::vector<std::string> drawn = DrawWords(435);
    add.insert(add.end(), drawn.begin(), drawn.end());
    add.insert(add.end(), {"--draw", "435"});
    ASSERT_EQ(Run(add).exitCode, 0);
    // The starting point for what follows: the play is settled as a jackpot before the draw is
    // corrected.
    EXPECT_EQ(RunJson({"ledger"})["won"], "25000.00");

    ASSERT_EQ(Run({"set", "435", "1", "2", "3", "4", "5"}).exitCode, 0);
    Json ledger = RunJson({"ledger"});
    EXPECT_EQ(ledger["settled_again"], 1);
    // What the play wins now depends on how many of its numbers are among 1 to 5, so the check is
    // that it is no longer the jackpot.
    EXPECT_NE(ledger["won"], "25000.00");
    EXPECT_NE(Run({"ledger"})
                  .out.find("plays settled again after a change of their draw, table or payout: 1"),
              std::string::npos);
    const Json log = RunJson({"history", "log"});
    // Must hold before the last two entries are read below.
    ASSERT_GE(log["corrections"].size(), 3u) << log;
    // The newest entry comes last. The settling is logged after the correction that caused it,
    // which is therefore the entry before.
    const Json& last = log["corrections"].back();
    EXPECT_EQ(last["change"], "settled again");
    EXPECT_EQ(last["ticket"], 1);
    EXPECT_EQ(last["index"], 435);
    EXPECT_EQ(log["corrections"][log["corrections"].size() - 2]["change"], "correction");

    // Undo puts the drawn numbers back, which changes the draw once more and settles the play a
    // second time.
    ASSERT_EQ(Run({"history", "undo"}).exitCode, 0);
    ledger = RunJson({"ledger"});
    EXPECT_EQ(ledger["won"], "25000.00");
    EXPECT_EQ(ledger["settled_again"], 1) << "one play, settled again twice";
    // The ledger counts plays that were settled again; this field counts how often it happened to
    // the one play, once for the correction and once for the undo.
    EXPECT_EQ(RunJson({"ticket", "list", "--plays"})["plays"][0]["settled_again"], 2);
}

TEST_F(Tickets, ARemovalIsJournalledAndUndoGivesTheTicketBackWithWhatItPaid) {
    // Match 4 becomes a pool prize with an estimate, the kind for which the amount really paid can
    // be entered later.
    SetPrizes(Replaced(ExamplePrizes("1994-11-18"), R"("kind":"fixed","amount":350)",
                       R"("kind":"pari_mutuel","estimate":350)"));
    // A ticket that shares four numbers with draw 435.
    std::vector<std::string> words = DrawWords(435);
    // The fifth number gives way to 1, or to 2 when it is 1 itself. Four numbers stay in common as
    // long as the new one is not among the other four.
    words[4] = words[4] == "1" ? "2" : "1";
    std::vector<std::string> add = {"ticket", "add"};
    add.insert(add.end(), words.begin(), words.end());
    add.insert(add.end(), {"--draw", "435"});
    ASSERT_EQ(Run(add).exitCode, 0);
    // Until now the play counted at the estimate of 350.00; the paid amount takes its place in the
    // ledger.
    const RunResult paid = Run({"--format", "json", "ticket", "paid", "1", "412.37"});
    ASSERT_EQ(paid.exitCode, 0) << paid.err;
    EXPECT_EQ(Json::parse(paid.out)["counted_before"], "350.00");
    EXPECT_EQ(RunJson({"ledger"})["won"], "412.37");

    ASSERT_EQ(Run({"ticket", "remove", "1"}).exitCode, 0);
    EXPECT_EQ(RunJson({"ticket", "list"})["tickets"].size(), 0u);
    EXPECT_EQ(RunJson({"history", "log"})["corrections"].back()["change"], "ticket removed");
    // The ticket comes back under its old number 1, and its payout record with it.
    const RunResult undone = Run({"--format", "json", "history", "undo"});
    ASSERT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(Json::parse(undone.out)["ticket"], 1);
    EXPECT_EQ(Json::parse(undone.out)["payouts"], 1);
    EXPECT_EQ(Json::parse(undone.out)["undid"], "ticket removal");
    // The paid 412.37 and not the estimate of 350.00: this is what shows that the payout was
    // restored and the play not just settled afresh.
    EXPECT_EQ(RunJson({"ledger"})["won"], "412.37");
    // Undo adds an entry of its own to the log; the entry for the removal is not taken out in
    // silence.
    EXPECT_EQ(RunJson({"history", "log"})["corrections"].back()["change"], "ticket restored");

    // A fixed prize takes no paid amount; a ticket that is not there, none either.
    const RunResult fixed = Run({"ticket", "paid", "1", "5", "--draw", "3"});
    // Ticket 1 plays draw 435 alone, so it is the draw that is refused here, before any question
    // of the prize.
    EXPECT_EQ(fixed.exitCode, 1);
    EXPECT_NE(fixed.err.find("ticket 1 is not for draw 3"), std::string::npos) << fixed.err;
    // Ticket 1 is the one ticket this history has had, so 7 names none.
    EXPECT_EQ(Run({"ticket", "remove", "7"}).exitCode, 1);
    const RunResult badAmount = Run({"ticket", "paid", "1", "0.001"});
    // An amount that cannot be read is a usage error, code 2, unlike the two refusals above, which
    // concern what the history holds.
    EXPECT_EQ(badAmount.exitCode, 2);
    EXPECT_EQ(LineCount(badAmount.err), 1u) << badAmount.err;
}

// Undo takes back the newest change first, whichever journal holds it, and stops at an import
// for a removed ticket as for a correction.
TEST_F(Tickets, UndoTakesTheNewestChangeFirstAndStopsAtAnImportForARemovalToo) {
    SetPrizes();
    ASSERT_EQ(Run({"ticket", "add", "1", "2", "3", "4", "5", "--draw", "430"}).exitCode, 0);
    ASSERT_EQ(Run({"ticket", "add", "6", "7", "8", "9", "10", "--draw", "431"}).exitCode, 0);
    // Kept to compare with after the undo; the correction below overwrites these numbers.
    const Json at433 = Draw(433)["numbers"];
    // The order of these two commands is the point of the test: removal first, correction second,
    // so that undo has to choose by age and not by kind.
    ASSERT_EQ(Run({"ticket", "remove", "1"}).exitCode, 0);
    ASSERT_EQ(Run({"set", "433", "1", "2", "3", "4", "5"}).exitCode, 0);
    // The correction came after the removal: it is taken back first, then the removal.
    const Json first = RunJson({"history", "undo"});
    EXPECT_EQ(first["undid"], "correction");
    EXPECT_EQ(Draw(433)["numbers"], at433);
    // Still one ticket: the first undo took back the correction and left the removal standing.
    EXPECT_EQ(RunJson({"ticket", "list"})["tickets"].size(), 1u);
    const Json second = RunJson({"history", "undo"});
    EXPECT_EQ(second["undid"], "ticket removal");
    EXPECT_EQ(RunJson({"ticket", "list"})["tickets"].size(), 2u);

    // A ticket removed before an import stays removed: an import starts the journal anew.
    ASSERT_EQ(Run({"ticket", "remove", "2"}).exitCode, 0);
    // The import brings in the very draws that were exported. It still replaces the whole history,
    // so it bars undo even though no draw differs.
    const RunResult exported = Run({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const RunResult imported = Run({"import", Write("draws.csv", exported.out).string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Taken after the import, so that the comparison below covers the refused undo and nothing
    // before it.
    const auto before = Snapshot(m_folder);
    const RunResult stopped = Run({"history", "undo"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("before the whole history was replaced (an import)"),
              std::string::npos)
        << stopped.err;
    EXPECT_EQ(Snapshot(m_folder), before);
    // Ticket 1, restored above, outlives the import; ticket 2, removed before it, is not brought
    // back.
    EXPECT_EQ(RunJson({"ticket", "list"})["tickets"].size(), 1u);
}

// The ticket list counts a free ticket won as its table values it, and says how.
TEST_F(Tickets, TheTicketListSaysHowAFreeTicketCounts) {
    // Both rounds run on one history: the second replaces the table of the same date and leaves
    // the ticket in place, so the same plays are valued first one way and then the other.
    for (const auto& [value, words] : std::vector<std::pair<std::string, std::string>>{
             {"face", "counts at face, the table's ticket price"},
             {"own_ev",
              "counts at its own expected value (the ticket's expected prize, a fixed point)"}}) {
        // Names the round in a failure message, as the lines below are the same for both.
        SCOPED_TRACE(value);
        SetPrizes(ExamplePrizes("1994-11-18", value));
        // True in the first round alone. The 52 draws are 380 to 431, all of them held, so every
        // play is settled.
        if (RunJson({"ticket", "list"})["tickets"].empty()) {
            ASSERT_EQ(
                Run({"ticket", "add", "1", "2", "3", "4", "5", "--draw", "380", "--draws", "52"})
                    .exitCode,
                0);
        }
        const Json plays = RunJson({"ticket", "list", "--plays"});
        // The notes checked below appear on account of a free ticket won. If the plays held none,
        // their absence would say nothing, so the test stops here with a reason.
        ASSERT_TRUE(std::any_of(plays["plays"].begin(), plays["plays"].end(), [](const Json& play) {
            return play["basis"] == "free_ticket";
        })) << "the fixture wins no free ticket";
        const std::string note = "a free ticket (table of 1994-11-18) " + words;
        // The two views end the note differently, since the amount is part of a ticket's total in
        // one and of a single play's prize in the other.
        EXPECT_NE(Run({"ticket", "list"}).out.find(note + ", in won\n"), std::string::npos);
        EXPECT_NE(Run({"ticket", "list", "--plays"}).out.find(note + ", in its prize\n"),
                  std::string::npos);
        // JSON and CSV, which carry no notes, say it as a field.
        const Json counted =
            Json::array({{{"valid_from", "1994-11-18"}, {"free_ticket_value", value}}});
        // The whole array is compared, so a second entry or an additional field would fail as
        // well.
        EXPECT_EQ(plays["free_tickets"], counted);
        EXPECT_EQ(RunJson({"ticket", "list"})["free_tickets"], counted);
        const std::string csv = Run({"--format", "csv", "ticket", "list"}).out;
        EXPECT_NE(csv.find(value + " from 1994-11-18"), std::string::npos) << csv;
    }
}

TEST_F(Tickets, EveryCommandHasItsHelp) {
    // The first element spells out its type because the type of the list is deduced from it; the
    // bare braces that follow could not supply one.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"prizes", "set"},
                                                    {"prizes", "show"},
                                                    {"ticket", "add"},
                                                    {"ticket", "import"},
                                                    {"ticket", "list"},
                                                    {"ticket", "remove"},
                                                    {"ticket", "paid"},
                                                    {"ledger"},
                                                    {"ev"}}) {
        // A copy, as the commands in the list are const and the option has to go at the end.
        std::vector<std::string> arguments = command;
        arguments.push_back("--help");
        const RunResult help = Run(arguments);
        EXPECT_EQ(help.exitCode, 0) << command.back() << ": " << help.err;
        EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
    }
    EXPECT_FALSE(fs::exists(m_history)) << "asking for help makes no history";
}

}  // namespace
}  // namespace kelvara
