// The history's journal and imports on the command line: history log, undo and imports, and
// add on a date of its own, each run as a separate process on a history of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunResult;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Adds one shortcut to the shared fixture; its tests drive the program through Run and RunJson and
// look at the stored file through m_history.
class HistoryJournal : public test_support::OwnHistoryTest {
  protected:
    // Both ends of the range are inclusive, so equal ends give a list of one and element 0 is the
    // draw wanted. The JSON is copied out before the temporary report ends.
    Json Draw(int index) {
        return RunJson({"report", "draws", "--from", std::to_string(index), "--to",
                        std::to_string(index)})["draws"][0];
    }
};

TEST_F(HistoryJournal, SetIsJournalledAndLoggedInEveryFormat) {
    const Json original = Draw(435)["numbers"];
    ASSERT_EQ(Run({"set", "435", "5", "4", "3", "2", "1"}).exitCode, 0);

    const Json log = RunJson({"history", "log"});
    ASSERT_EQ(log["corrections"].size(), 1u) << log;
    const Json& entry = log["corrections"][0];
    EXPECT_EQ(entry["index"], 435);
    EXPECT_EQ(entry["old"], original);
    EXPECT_EQ(entry["new"], Json::parse("[1,2,3,4,5]"));
    EXPECT_EQ(entry["source"], "command line");
    const std::string at = entry["at"];
    ASSERT_EQ(at.size(), 20u) << at;
    EXPECT_EQ(at[4], '-');
    EXPECT_EQ(at[10], 'T');
    EXPECT_EQ(at.back(), 'Z');

    const RunResult csv = Run({"history", "log", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "index,old,new,at,source,change,ticket,detail");
    EXPECT_NE(csv.out.find("435,8 17 27 30 35,1 2 3 4 5," + at + ",command line,correction,,\n"),
              std::string::npos)
        << csv.out;
    const RunResult text = Run({"history", "log"});
    EXPECT_NE(text.out.find("command line"), std::string::npos) << text.out;
}

TEST_F(HistoryJournal, UndoTakesBackTheNewestChangeThenTheOneBefore) {
    const Json at435 = Draw(435)["numbers"];
    const Json at400 = Draw(400)["numbers"];
    ASSERT_EQ(Run({"set", "435", "1", "2", "3", "4", "5"}).exitCode, 0);
    // A later change, of another draw, and a new draw.
    ASSERT_EQ(Run({"set", "400", "6", "7", "8", "9", "10"}).exitCode, 0);
    ASSERT_EQ(Run({"add", "11", "12", "13", "14", "15"}).exitCode, 0);

    // The added draw is taken away first: the one way to mend a mistaken add.
    const Json removal = RunJson({"history", "undo"});
    EXPECT_EQ(removal, Json::parse(R"({"index":436,"restored":[],"replaced":[11,12,13,14,15],)"
                                   R"("undid":"add"})"));
    EXPECT_EQ(RunJson({"report", "draws"})["draw_count"], 436);

    const Json first = RunJson({"history", "undo"});
    EXPECT_EQ(first, Json::parse(R"({"index":400,"restored":)" + at400.dump() +
                                 R"(,"replaced":[6,7,8,9,10],"undid":"correction"})"));
    EXPECT_EQ(Draw(400)["numbers"], at400);
    EXPECT_EQ(Draw(435)["numbers"], Json::parse("[1,2,3,4,5]"));

    const Json second = RunJson({"history", "undo"});
    EXPECT_EQ(second["index"], 435);
    EXPECT_EQ(Draw(435)["numbers"], at435);

    const RunResult none = Run({"history", "undo"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no change to undo"), std::string::npos) << none.err;

    // Each change and each undo is journalled itself, the add from no draw and its undo to none.
    const Json log = RunJson({"history", "log"});
    ASSERT_EQ(log["corrections"].size(), 6u) << log;
    EXPECT_EQ(log["corrections"][2]["change"], "add");
    EXPECT_EQ(log["corrections"][2]["old"], Json::array());
    EXPECT_EQ(log["corrections"][3]["change"], "removal");
    EXPECT_EQ(log["corrections"][3]["source"], "undo");
    EXPECT_EQ(log["corrections"][3]["new"], Json::array());
    EXPECT_EQ(log["corrections"][4]["source"], "undo");
    EXPECT_EQ(log["corrections"][4]["old"], Json::parse("[6,7,8,9,10]"));
    EXPECT_EQ(log["corrections"][4]["new"], at400);
    EXPECT_EQ(RunJson({"report", "draws"})["draw_count"], 436);
}

// An import starts the journal anew: what was corrected before it is never undone into the
// imported history, even where the imported file holds the corrected numbers (so that the
// draw seems unchanged), and what came after it is undone as before.
TEST_F(HistoryJournal, UndoStopsAtAnImportAndSaysSo) {
    ASSERT_EQ(Run({"set", "435", "1", "2", "3", "4", "5"}).exitCode, 0);
    const RunResult exported = Run({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_EQ(Run({"set", "434", "1", "2", "3", "4", "6"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(Import("draws.csv", exported.out));
    const Json logBefore = RunJson({"history", "log"});

    const RunResult stopped = Run({"history", "undo"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("before the whole history was replaced (an import)"),
              std::string::npos)
        << stopped.err;
    EXPECT_NE(stopped.err.find("nothing was changed"), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(Draw(435)["numbers"], Json::parse("[1,2,3,4,5]"));
    EXPECT_EQ(RunJson({"history", "log"}), logBefore);
    EXPECT_EQ(logBefore["corrections"].back()["change"], "import");

    // A change after the import is undone; then the journal stops there again.
    const Json at400 = Draw(400)["numbers"];
    ASSERT_EQ(Run({"set", "400", "6", "7", "8", "9", "10"}).exitCode, 0);
    const Json undone = RunJson({"history", "undo"});
    EXPECT_EQ(undone["index"], 400);
    EXPECT_EQ(Draw(400)["numbers"], at400);
    EXPECT_EQ(Run({"history", "undo"}).exitCode, 1);
    EXPECT_EQ(Draw(435)["numbers"], Json::parse("[1,2,3,4,5]"));
    EXPECT_EQ(Draw(434)["numbers"], Json::parse("[4,15,20,29,32]"));
}

TEST_F(HistoryJournal, SetWithTheNumbersADrawHoldsChangesAndJournalsNothing) {
    const Json held = Draw(435)["numbers"];
    std::vector<std::string> set{"set", "435"};
    for (const auto& n : held) set.push_back(std::to_string(n.get<int>()));
    set.insert(set.end(), {"--format", "json"});
    const RunResult same = Run(set);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_NE(same.err.find("draw 435 holds 8 17 27 30 35 already; nothing was changed"),
              std::string::npos)
        << same.err;
    EXPECT_EQ(Json::parse(same.out)["numbers"], held);
    // No history was made for it.
    EXPECT_FALSE(fs::exists(m_history));
    // Nor is a journal entry made in one that is there.
    ASSERT_EQ(Run({"set", "435", "1", "2", "3", "4", "5"}).exitCode, 0);
    const std::string before = test_support::ReadBytes(m_history.string());
    ASSERT_EQ(Run({"set", "435", "5", "4", "3", "2", "1"}).exitCode, 0);
    EXPECT_EQ(test_support::ReadBytes(m_history.string()), before);
    EXPECT_EQ(RunJson({"history", "log"})["corrections"].size(), 1u);
}

TEST_F(HistoryJournal, UndoOfADrawChangedSinceSaysSoAndChangesNothing) {
    ASSERT_EQ(Run({"set", "435", "1", "2", "3", "4", "5"}).exitCode, 0);
    // Another program changes the draw without a journal entry of its own.
    const RunResult changed = test_support::RunProcess(
        "/usr/bin/sqlite3",
        {m_history.string(), "UPDATE draws SET n1=21, n2=22, n3=23, n4=24, n5=25 WHERE idx=435"});
    if (changed.exitCode == 127) GTEST_SKIP() << "needs Debian's sqlite3 (scripts/setup-deps)";
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    const Json logBefore = RunJson({"history", "log"});

    const RunResult undo = Run({"history", "undo"});
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_NE(undo.err.find("draw 435 has changed since it was corrected (it holds 21 22 23 24 "
                            "25, the correction stored 1 2 3 4 5); nothing was changed"),
              std::string::npos)
        << undo.err;
    EXPECT_EQ(undo.out, "");
    EXPECT_EQ(Draw(435)["numbers"], Json::parse("[21,22,23,24,25]"));
    EXPECT_EQ(RunJson({"history", "log"}), logBefore);
}

TEST_F(HistoryJournal, ImportsAreRecordedWithTheFilesDigest) {
    // A history without imports gives an empty list, not a missing key.
    EXPECT_EQ(RunJson({"history", "imports"}), Json::parse(R"({"imports":[]})"));
    std::string plain;
    for (int i = 0; i < 250; ++i) plain += "11;12;13;14;15\n";
    const fs::path csv = Write("plain.csv", plain);
    ASSERT_EQ(Run({"import", csv.string()}).exitCode, 0);

    const Json imports = RunJson({"history", "imports"});
    ASSERT_EQ(imports["imports"].size(), 1u) << imports;
    const Json& entry = imports["imports"][0];
    // The import was given a full path, but the record keeps the file's name alone.
    EXPECT_EQ(entry["file"], "plain.csv");
    // sha256sum of 250 lines "11;12;13;14;15\n", worked out once with coreutils.
    EXPECT_EQ(entry["sha256"], "5e168aadb4456f2e812e1a67b736c16069aee85bba9b3c247cd2875150b77f98");
    EXPECT_EQ(entry["lines"], 250);
    EXPECT_EQ(entry["draws"], 250);
    EXPECT_EQ(entry["off_schedule"], 0);
    // The same bytes again are a second import with an entry of its own; an equal digest does not
    // merge the two.
    const RunResult again = Run({"import", csv.string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const Json twice = RunJson({"history", "imports"});
    ASSERT_EQ(twice["imports"].size(), 2u);
    EXPECT_EQ(twice["imports"][1]["sha256"], entry["sha256"]);
}

TEST_F(HistoryJournal, AnImportWithItsOwnDatesIsStoredOnThoseDatesAndRecorded) {
    // The built-in history with its newest draw two days late, as a published file has it.
    const RunResult exported = Run({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string text = exported.out;
    // The leading newline ties the match to the start of a row, so that the same digits inside
    // another row cannot match.
    const std::size_t newest = text.find("\n435,1997-02-26,");
    ASSERT_NE(newest, std::string::npos);
    // The 16 characters are the newline, "435,", the date of 10 and the comma. The replacement is
    // as long, so the rest of the row stays as exported.
    text.replace(newest, 16, "\n435,1997-02-28,");
    const fs::path csv = Write("published.csv", text);

    const RunResult imported = Run({"import", csv.string(), "--dates-as-given"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(Draw(435)["date"], "1997-02-28");
    EXPECT_EQ(Draw(435)["date_text"], "Friday February 28, 1997");
    EXPECT_EQ(Draw(434)["date"], "1997-02-25");
    const Json imports = RunJson({"history", "imports"});
    ASSERT_EQ(imports["imports"].size(), 1u) << imports;
    EXPECT_EQ(imports["imports"][0]["file"], "published.csv");
    EXPECT_EQ(imports["imports"][0]["draws"], 436);
    // Draw 435 is certainly off the schedule; the test leaves open whether other dates are counted
    // too.
    EXPECT_GE(imports["imports"][0]["off_schedule"].get<int>(), 1);
    // The next draw follows the stored one, not the schedule's.
    const Json added = RunJson({"add", "1", "2", "3", "4", "5"});
    EXPECT_EQ(added["index"], 436);
    // Dates written YYYY-MM-DD sort as text in the order of the days, so comparing the strings is
    // enough.
    EXPECT_LT(std::string("1997-02-28"), added["date"].get<std::string>());
}

// One date given to add and its outcome. Exit code 1 is for a real day that comes too early, 2 for
// text that is no day at all.
struct DateCase {
    const char* name;
    const char* date;
    int exitCode;
    const char* said;  // on stderr when refused, in the JSON date when stored
};

class AddOnADate : public HistoryJournal, public testing::WithParamInterface<DateCase> {};

TEST_P(AddOnADate, StoresTheDayOrRefusesIt) {
    const RunResult added =
        Run({"add", "1", "2", "3", "4", "5", "--date", GetParam().date, "--format", "json"});
    EXPECT_EQ(added.exitCode, GetParam().exitCode) << added.err;
    if (GetParam().exitCode == 0) {
        EXPECT_EQ(Json::parse(added.out)["date"], GetParam().said);
        // The built-in draws end at index 435, so the stored one is read back at 436. A refused
        // one must leave the count at 436.
        EXPECT_EQ(Draw(436)["date"], GetParam().said);
    } else {
        EXPECT_NE(added.err.find(GetParam().said), std::string::npos) << added.err;
        EXPECT_EQ(RunJson({"report", "draws"})["draw_count"], 436);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, AddOnADate,
    testing::Values(DateCase{"moved_draw", "1997-03-01", 0, "1997-03-01"},
                    DateCase{"the_expected_day", "1997-02-27", 0, "1997-02-27"},
                    DateCase{"same_day_as_newest", "1997-02-26", 1, "is not after the newest"},
                    DateCase{"before_the_newest", "1996-01-01", 1, "is not after the newest"},
                    DateCase{"no_such_day", "1997-02-30", 2, "is not a day written YYYY-MM-DD"},
                    DateCase{"not_iso", "27/02/1997", 2, "is not a day written YYYY-MM-DD"},
                    // The last day a draw may fall on: the next one after it still has a
                    // four-digit year.
                    DateCase{"the_last_draw_day", "9999-12-24", 0, "9999-12-24"},
                    DateCase{"past_the_last_draw_day", "9999-12-25", 2,
                             "--date: 9999-12-25 is outside 1900-01-01 to 9999-12-24"},
                    DateCase{"the_last_day_of_9999", "9999-12-31", 2,
                             "is outside 1900-01-01 to 9999-12-24"}),
    [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

// After a draw on the last day a draw may fall on, the next draw's day would lie past it: a
// plain add is refused with the range named, and nothing is stored.
TEST_F(HistoryJournal, NoDrawFollowsOneOnTheLastDrawDay) {
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5", "--date", "9999-12-24"}).exitCode, 0);
    const RunResult next = Run({"add", "6", "7", "8", "9", "10"});
    EXPECT_EQ(next.exitCode, 1);
    EXPECT_NE(next.err.find("is outside 1900-01-01 to 9999-12-24, the days a draw may fall on"),
              std::string::npos)
        << next.err;
    EXPECT_EQ(RunJson({"report", "draws"})["draw_count"], 437);
    EXPECT_EQ(Draw(436)["date_text"], "Friday December 24, 9999");
}

// An import with its own dates takes none outside the days a draw may fall on: the line says
// which, and nothing is imported.
TEST_F(HistoryJournal, AnImportWithADayPastTheLastDrawDayIsRefusedNamingTheLine) {
    const RunResult exported = Run({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string text = exported.out;
    const std::size_t newest = text.find("\n435,1997-02-26,");
    ASSERT_NE(newest, std::string::npos);
    text.replace(newest, 16, "\n435,9999-12-29,");
    const fs::path csv = Write("late.csv", text);
    const RunResult imported = Run({"import", csv.string(), "--dates-as-given"});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_NE(imported.err.find("late.csv:437: date 9999-12-29 is outside 1900-01-01 to "
                                "9999-12-24, the days a draw may fall on"),
              std::string::npos)
        << imported.err;
    EXPECT_FALSE(fs::exists(m_history));
}

TEST_F(HistoryJournal, TheStoredFileIsToldByItsApplicationId) {
    // A first change is what creates the history file, so there are bytes to read below.
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0);
    const std::string bytes = test_support::ReadBytes(m_history.string());
    ASSERT_GT(bytes.size(), 100u);
    // The length is given because the magic ends in a zero byte, at which a plain C string would
    // stop after 15 characters.
    EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    // SQLite keeps the application id in the four bytes at offset 68 of its 100-byte header, which
    // is why more than 100 bytes are asserted first.
    EXPECT_EQ(bytes.substr(68, 4), "KLVA");
}

}  // namespace
}  // namespace kelvara
