// The command line's bad values: each refused with exit 2 and a line that names the option and
// what it takes, and none changes a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
namespace fs = std::filesystem;

// Runs the program with values it must refuse and proves that the refusal touched nothing on disk.
// The suite first builds one folder with a stored history and an old picture, and all rows of the
// table share it. For each row the body maps every path to its bytes, runs the command, checks
// exit code and message, then maps the folder again and compares. A separate test at the end
// covers values that look odd but are valid, numbers with a leading zero, and uses its own folder
// because it does add a draw.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        // Inserting an empty file's buffer sets the stream's fail bit, but str() still returns an
        // empty string, so an empty file is recorded as empty rather than lost.
        bytes << in.rdbuf();
        files[entry.path().string()] = bytes.str();
    }
    return files;
}

struct BadValue {
    const char* name;
    std::vector<std::string> arguments;  // HISTORY stands for the stored history, OUT for a PNG
    std::vector<std::string> words;      // what the one line on stderr must hold
    friend void PrintTo(const BadValue& row, std::ostream* os) { *os << row.name; }
};

class BadValues : public testing::TestWithParam<BadValue> {
  protected:
    // Runs once before the first row, so the history is created a single time. The draw is added
    // through the program itself, and the assertion stops the setup if that fails.
    static void SetUpTestSuite() {
        s_temp = std::make_unique<test_support::TempFolder>();
        s_folder = s_temp->Path();
        const RunResult made = RunKelvara(
            {"--history", (s_folder / "history.sqlite3").string(), "add", "1", "2", "3", "4", "5"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the first row takes its snapshot.
        std::ofstream(s_folder / "old.png") << "the old picture";
    }
    // Releases the folder object when the suite ends instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_temp.reset(); }

    // One history for the whole table: every row must leave it as it was.
    static std::unique_ptr<test_support::TempFolder> s_temp;
    static fs::path s_folder;
};
std::unique_ptr<test_support::TempFolder> BadValues::s_temp;
fs::path BadValues::s_folder;

TEST_P(BadValues, AreRefusedByNameAndChangeNothing) {
    const auto& given = GetParam().arguments;
    std::vector<std::string> arguments;
    // The shared history is put in front only when the row names none itself. Otherwise
    // HistoryTwice would pass the option three times, and EmptyHistory would be given it twice and
    // could fail for that reason instead of for the empty value.
    if (std::find(given.begin(), given.end(), "--history") == given.end()) {
        arguments = {"--history", (s_folder / "history.sqlite3").string()};
    }
    for (const std::string& a : GetParam().arguments) {
        // OUT becomes the path of a file that already exists, so a picture written in spite of the
        // refusal shows up as changed bytes.
        arguments.push_back(a == "OUT" ? (s_folder / "old.png").string() : a);
    }
    const auto before = Snapshot(s_folder);
    const RunResult result = RunKelvara(arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // All the words must occur, in any order, so a row can demand both the offending value and the
    // advice on what would be accepted.
    for (const std::string& word : GetParam().words) {
        EXPECT_NE(result.err.find(word), std::string::npos) << word << " in: " << result.err;
    }
    // Compared by name, so that a failure does not print a whole database.
    const auto after = Snapshot(s_folder);
    // Walking the later snapshot catches new files, whose count is 0, and altered ones. The count
    // is tested first because at() would throw for a name missing from the earlier snapshot.
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(before.count(name) == 1 && before.at(name) == bytes) << name << " changed";
    }
    // A deleted file is not visited by the loop above; it shows only as a smaller size here.
    EXPECT_EQ(after.size(), before.size());
}

using Args = std::vector<std::string>;
using Words = std::vector<std::string>;

// Several rows differ only in the reason expected: -1 and +1 must be refused for their sign, 0x10
// as not decimal, an empty string as empty. The rows that give a view an option it does not take
// also expect another view's name in the message, such as random for --set.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadValues,
    testing::Values(
        BadValue{"HexInNumbers", Args{"add", "0x10", "020", "30", "31", "32"},
                 Words{"NUMBERS", "'0x10'"}},
        BadValue{"EmptyInNumbers", Args{"check", "", "2", "3", "4", "5"},
                 Words{"NUMBERS", "empty"}},
        BadValue{"HexIndex", Args{"report", "draws", "--from", "0x10"}, Words{"--from", "decimal"}},
        BadValue{"HexNumber", Args{"report", "regression", "--number", "0x1"},
                 Words{"--number", "1 to 35"}},
        BadValue{"SignedNumber", Args{"add", "+1", "2", "3", "4", "5"}, Words{"NUMBERS", "sign"}},
        BadValue{"NegativeStart", Args{"report", "trend", "--start", "-1"},
                 Words{"--start", "sign"}},
        BadValue{"BlankInNumber", Args{"report", "trend", "--start", " 5"},
                 Words{"--start", "' 5'"}},
        BadValue{"HugeNumber", Args{"report", "chart", "--to", "99999999999"},
                 Words{"--to", "draw index"}},
        BadValue{"EmptySpan", Args{"report", "frequency", "--span", ""},
                 Words{"--span", "empty", "200, 100"}},
        BadValue{"EmptySpanAssigned", Args{"report", "frequency", "--span="},
                 Words{"--span", "empty"}},
        BadValue{"EmptyIndex", Args{"render", "chart-date", "--index", "", "--output", "OUT"},
                 Words{"--index", "empty"}},
        BadValue{"EmptyHistory", Args{"--history", "", "add", "1", "2", "3", "4", "5"},
                 Words{"--history", "empty"}},
        BadValue{"HistoryTwice", Args{"--history", "a", "--history", "b", "report", "draws"},
                 Words{"--history", "twice"}},
        BadValue{"EmptyExportFile", Args{"export", ""}, Words{"FILE", "empty"}},
        BadValue{"EmptyOutput", Args{"render", "main", "--output", ""}, Words{"--output", "empty"}},
        BadValue{"WordForSpan", Args{"report", "frequency", "--span", "abc"},
                 Words{"--span", "'abc'", "200, 100, 50, 25 or 10"}},
        BadValue{"AllForFrequency", Args{"report", "frequency", "--span", "all"},
                 Words{"--span", "'all'"}},
        BadValue{"WordForIndex", Args{"render", "chart", "--index", "abc", "--output", "OUT"},
                 Words{"--index", "'abc'", "draw index"}},
        BadValue{"UnknownReport", Args{"report", "foo"},
                 Words{"report", "'foo'", "draws, calendar"}},
        BadValue{"NoReport", Args{"report"}, Words{"report", "draws, calendar"}},
        BadValue{"FourNumbers", Args{"check", "1", "2", "3", "4"},
                 Words{"NUMBERS", "4 given", "five"}},
        BadValue{"UnknownFormat", Args{"report", "draws", "--format", "xml"},
                 Words{"--format", "text, json or csv"}},
        BadValue{"UnknownView", Args{"render", "calendar", "--output", "OUT"},
                 Words{"VIEW", "'calendar'", "main"}},
        BadValue{"SetTrailingComma",
                 Args{"render", "random", "--set", "1,2,3,4,5,", "--output", "OUT"},
                 Words{"--set", "a,b,c,d,e"}},
        BadValue{"SetOctal", Args{"render", "random", "--set", "1,2,3,4,0x10", "--output", "OUT"},
                 Words{"--set"}},
        BadValue{"SetOnAViewWithoutSet",
                 Args{"render", "chart", "--set", "1,2,3,4,5", "--output", "OUT"},
                 Words{"--set", "random"}},
        BadValue{"NumberOnFrequency",
                 Args{"render", "frequency", "--number", "3", "--output", "OUT"},
                 Words{"--number", "regression"}},
        BadValue{"SpanOnRegression",
                 Args{"render", "regression", "--span", "10", "--output", "OUT"},
                 Words{"--span", "frequency"}},
        BadValue{"SpanAllOnFrequency",
                 Args{"render", "frequency", "--span", "all", "--output", "OUT"},
                 Words{"--span", "skips"}},
        BadValue{"IndexOnOverdue", Args{"render", "overdue", "--index", "3", "--output", "OUT"},
                 Words{"--index", "chart-date"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A leading zero is a decimal digit, as everywhere else: 010 is ten, never eight.
TEST(DecimalValues, LeadingZeroIsADecimalDigit) {
    // Both ends are 010, so the report should hold the single draw with index 10; read as octal it
    // would be index 8.
    const auto report =
        RunKelvara({"report", "draws", "--from", "010", "--to", "010", "--format", "csv"},
                   {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // The newline in front ties the match to the start of a row, so an index such as 110 cannot
    // satisfy it.
    EXPECT_NE(report.out.find("\n10,1994-12-23,"), std::string::npos) << report.out;

    const test_support::TempFolder folder;
    const std::string history = (folder / "history.sqlite3").string();
    // Read as octal, 010 and 020 would be stored as 8 and 16 instead of 10 and 20.
    const auto added = RunKelvara(
        {"--history", history, "add", "010", "020", "30", "31", "32", "--format", "json"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(added.out.find("\"numbers\":[10,20,30,31,32]"), std::string::npos) << added.out;
    // Here the last number is 032, which would be 26 in octal. Only a decimal reading gives back
    // the five numbers just added, so the count under five matches must be 1.
    const auto checked = RunKelvara(
        {"--history", history, "check", "010", "020", "30", "31", "032", "--format", "json"});
    EXPECT_NE(checked.out.find("\"numbers\":[10,20,30,31,32],\"matches\":{\"5\":1"),
              std::string::npos)
        << checked.out;
}

}  // namespace
}  // namespace kelvara
