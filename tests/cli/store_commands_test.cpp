/*
 * Drives add, set, check, import and export as separate processes and reads the result back
 * through the JSON of `report draws`. A test starts without a history file, and the commands then
 * work on the built-in 436 draws, indices 0 to 435. Accepted changes must show in the next
 * process; refused ones must leave the file as it was, or still absent. Import replaces the whole
 * history and keeps the former one in a .bak file beside it. The last test lets several processes
 * append to one history at once.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    return test_support::ReadBytes(file.string());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next run opens it.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each test works on a history file of its own in a fresh folder.
class StoreCommands : public test_support::OwnHistoryTest {
  protected:
    // Each call starts a new process, so what it returns was read from storage and not from the
    // memory of the command before.
    Json Draws() { return RunJson({"report", "draws"}); }
};

TEST_F(StoreCommands, AddedDrawIsInTheReportOfANewProcess) {
    const RunResult added = Run({"add", "30", "4", "17", "9", "22"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The built-in draws end at index 435, so the added one gets 436 and the count becomes 437.
    EXPECT_NE(added.out.find("436"), std::string::npos);
    EXPECT_NE(added.out.find("Thursday February 27, 1997"), std::string::npos);

    const Json draws = Draws();
    EXPECT_EQ(draws["draw_count"], 437);
    EXPECT_EQ(draws["draws"][436]["numbers"], Json::parse("[4,9,17,22,30]"));
    // Added numbers come back in ascending order, but a built-in draw keeps the order it has: here
    // 29 stands after 34.
    EXPECT_EQ(draws["draws"][64]["numbers"], Json::parse("[5,19,26,34,29]"));
}

TEST_F(StoreCommands, SetChangesOneOfTheLastTwoHundredOnly) {
    // With 436 draws the last 200 begin at 436 - 200 = 236, the oldest index that set accepts. The
    // 35 is given first to show that set sorts as well.
    const Json set = RunJson({"set", "236", "35", "1", "2", "3", "4"});
    EXPECT_EQ(set, Json::parse(R"({"index":236,"date":"1996-06-27",
        "date_text":"Thursday June 27, 1996","numbers":[1,2,3,4,35]})"));
    EXPECT_EQ(Draws()["draws"][236]["numbers"], Json::parse("[1,2,3,4,35]"));

    const RunResult older = Run({"set", "235", "1", "2", "3", "4", "5"});
    EXPECT_EQ(older.exitCode, 2);
    EXPECT_NE(older.err.find("older than the last 200 draws (236 to 435)"), std::string::npos)
        << older.err;
    // 436 would be the next draw; set does not append.
    EXPECT_EQ(Run({"set", "436", "1", "2", "3", "4", "5"}).exitCode, 2);
}

// The last 200 draws of the built-in history are 236 (the oldest) to 435 (the newest).
struct SetEdge {
    const char* name;
    const char* index;
    int exitCode;
    friend void PrintTo(const SetEdge& row, std::ostream* os) { *os << row.name; }
};

class SetEdges : public StoreCommands, public testing::WithParamInterface<SetEdge> {};

TEST_P(SetEdges, AcceptTheLastTwoHundredAndRefuseOnePastEachEnd) {
    const SetEdge& c = GetParam();
    const Json before = Draws();
    const RunResult set = Run({"set", c.index, "7", "14", "21", "28", "35"});
    EXPECT_EQ(set.exitCode, c.exitCode) << set.err;
    const Json after = Draws();
    // An accepted set replaces a draw in place, so the count stays 436. A refused one must name
    // the index and leave the whole report equal to the one taken before.
    if (c.exitCode == 0) {
        EXPECT_EQ(after["draws"][std::stoi(c.index)]["numbers"], Json::parse("[7,14,21,28,35]"));
        EXPECT_EQ(after["draw_count"], 436);
    } else {
        EXPECT_NE(set.err.find(c.index), std::string::npos) << set.err;
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetEdges,
                         testing::Values(SetEdge{"one_before_the_oldest", "235", 2},
                                         SetEdge{"the_oldest", "236", 0},
                                         SetEdge{"the_newest", "435", 0},
                                         SetEdge{"one_past_the_newest", "436", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadNumbers {
    const char* name;
    std::vector<std::string> numbers;
    friend void PrintTo(const BadNumbers& row, std::ostream* os) { *os << row.name; }
};

class StoreCommandNumbers : public StoreCommands, public testing::WithParamInterface<BadNumbers> {};

TEST_P(StoreCommandNumbers, AreRefusedAsUsageAndStoreNothing) {
    for (const char* command : {"add", "check"}) {
        std::vector<std::string> arguments = {command};
        arguments.insert(arguments.end(), GetParam().numbers.begin(), GetParam().numbers.end());
        const RunResult result = Run(arguments);
        // Exit code 2 marks a wrong command line, whereas bad content in a file gives 1, as the
        // import tests below expect.
        EXPECT_EQ(result.exitCode, 2) << command << ": " << result.err;
        EXPECT_NE(result.err, "");
    }
    // Both commands share this check: a refusal must come before any history file is made.
    EXPECT_FALSE(fs::exists(m_history));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreCommandNumbers,
                         testing::Values(BadNumbers{"Duplicate", {"1", "2", "3", "4", "4"}},
                                         BadNumbers{"Zero", {"0", "2", "3", "4", "5"}},
                                         BadNumbers{"ThirtySix", {"1", "2", "3", "4", "36"}},
                                         BadNumbers{"FourNumbers", {"1", "2", "3", "4"}},
                                         BadNumbers{"SixNumbers", {"1", "2", "3", "4", "5", "6"}},
                                         BadNumbers{"NotANumber", {"1", "2", "x", "4", "5"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreCommands, ExportThenImportLeavesTheHistoryIdentical) {
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0);
    // One added and one changed draw make the history differ from the built-in one, so an import
    // that merely fell back to the built-in draws would not pass.
    ASSERT_EQ(Run({"set", "300", "6", "7", "8", "9", "10"}).exitCode, 0);
    const Json before = Draws();
    const fs::path csv = m_folder / "draws.csv";
    const RunResult exported = Run({"export", csv.string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(Run({"export"}).out, ReadBytes(csv));
    // 57 characters are the 26 of the header line, the 27 of draw 0 and the first 4 of draw 1,
    // line ends included.
    EXPECT_EQ(ReadBytes(csv).substr(0, 57),
              "index,date,n1,n2,n3,n4,n5\n0,1994-11-18,3,16,18,28,35\n1,19");

    const RunResult imported = Run({"import", csv.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("437 draws imported"), std::string::npos) << imported.out;
    EXPECT_EQ(Draws(), before);
    EXPECT_TRUE(fs::exists(m_history.string() + ".bak"));
}

TEST_F(StoreCommands, ImportCanBeUndoneFromTheBackup) {
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0);
    const Json before = Draws();
    std::string plain;
    // No header, semicolons and CRLF line ends: a layout unlike the one export writes. The 250
    // draws replace the 437, where appending would give 687.
    for (int i = 0; i < 250; ++i) plain += "11;12;13;14;15\r\n";
    WriteBytes(m_folder / "plain.csv", plain);
    ASSERT_EQ(Run({"import", (m_folder / "plain.csv").string()}).exitCode, 0);
    EXPECT_EQ(Draws()["draw_count"], 250);

    // The backup is opened as a history in its own right. Run would put the test's own history in
    // front, so RunKelvara is called directly.
    const RunResult fromBackup = RunKelvara(
        {"--history", m_history.string() + ".bak", "report", "draws", "--format", "json"});
    ASSERT_EQ(fromBackup.exitCode, 0) << fromBackup.err;
    EXPECT_EQ(Json::parse(fromBackup.out), before);
}

TEST_F(StoreCommands, BadFileIsRefusedWithItsLinesAndChangesNothing) {
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0);
    const std::string before = ReadBytes(m_history);
    std::string text = "# my draws\n";
    for (int i = 0; i < 240; ++i) {
        text += i == 5 ? "1,2,2,4,5\n" : i == 9 ? "1,2,3,4,36\n" : "1,2,3,4,5\n";
    }
    const fs::path csv = m_folder / "bad.csv";
    WriteBytes(csv, text);

    // A dry run must report a bad file exactly as a real import does, with the same messages and
    // exit code.
    for (auto mode : {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
        std::vector<std::string> arguments = {"import", csv.string()};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, csv.string() + ":7: number 2 appears twice\n" + csv.string() +
                                  ":11: 36 is outside 1 to 35\nkelvara: " + csv.string() +
                                  ": not imported; nothing was changed\n");
    }
    // Comparing the raw bytes of the database is stricter than comparing reports: even a rewrite
    // with equal draws could show.
    EXPECT_EQ(ReadBytes(m_history), before);
    EXPECT_FALSE(fs::exists(m_history.string() + ".bak"));
}

TEST_F(StoreCommands, ImportShowsTwentyProblemsThenHowManyMore) {
    std::string text;
    // The first 30 lines have four numbers; 20 of them are listed and the remaining 10 are only
    // counted.
    for (int i = 0; i < 230; ++i) text += i < 30 ? "1 2 3 4\n" : "1 2 3 4 5\n";
    const fs::path csv = m_folder / "short.csv";
    WriteBytes(csv, text);
    const RunResult result = Run({"import", csv.string()});
    EXPECT_EQ(result.exitCode, 1);
    std::istringstream lines(result.err);
    std::string line;
    for (int n = 1; n <= 20; ++n) {
        std::getline(lines, line);
        // rfind with position 0 can match only at the start, so 0 means that the line begins with
        // this text.
        EXPECT_EQ(line.rfind(csv.string() + ":" + std::to_string(n) + ": 4 fields", 0), 0u) << line;
    }
    std::getline(lines, line);
    EXPECT_EQ(line, csv.string() + ": 10 more problems");
    EXPECT_FALSE(fs::exists(m_history));
}

TEST_F(StoreCommands, DryRunChecksAndWritesNothing) {
    // A UTF-8 byte order mark, tabs and CRLF together: the mark must not be taken as part of the
    // first number.
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 200; ++i) text += "1\t2\t3\t4\t5\r\n";
    WriteBytes(m_folder / "good.csv", text);
    const RunResult result = Run({"import", (m_folder / "good.csv").string(), "--dry-run"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("200 draws, every line good; nothing was written"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(m_history));
}

TEST_F(StoreCommands, CheckCountsMatchesOverEveryStoredDraw) {
    // The added draw repeats the numbers of draw 0, so a ticket with these five has two full
    // matches.
    ASSERT_EQ(Run({"add", "3", "16", "18", "28", "35"}).exitCode, 0);
    const Json check = RunJson({"check", "35", "28", "18", "16", "3"});
    EXPECT_EQ(check["numbers"], Json::parse("[3,16,18,28,35]"));
    // Parsing into Json sorts the keys, so their order in the output can be checked only on the
    // raw text.
    const std::string raw = Run({"check", "3", "16", "18", "28", "35", "--format", "json"}).out;
    EXPECT_EQ(raw.substr(0, 60), R"({"numbers":[3,16,18,28,35],"matches":{"5":2,"4":0,"3":6,"2":)");
    EXPECT_EQ(raw.substr(raw.find(R"(,"draws":[)"), 23), R"(,"draws":[{"index":0,"d)");

    // The same counts, worked out here from the draws report.
    const std::set<int> ticket = {3, 16, 18, 28, 35};
    std::map<int, int> matching;
    Json listed = Json::array();
    const Json draws = Draws();
    for (const Json& draw : draws["draws"]) {
        std::vector<int> matched;
        for (int n : draw["numbers"]) {
            if (ticket.count(n)) matched.push_back(n);
        }
        // Built-in draws need not be ascending, so the matches are sorted before they are compared
        // with the command's list.
        std::sort(matched.begin(), matched.end());
        ++matching[static_cast<int>(matched.size())];
        // Draws with two matches are counted in "matches" but not listed; the list starts at
        // three.
        if (matched.size() >= 3) {
            listed.push_back({{"index", draw["index"]},
                              {"date_text", draw["date_text"]},
                              {"numbers", draw["numbers"]},
                              {"matched", matched}});
        }
    }
    EXPECT_EQ(matching[5], 2);  // the first draw and the added one
    for (int count = 2; count <= 5; ++count) {
        // matching[count] gives 0 for a count that never occurred, which agrees with the explicit
        // "4":0 in the output.
        EXPECT_EQ(check["matches"][std::to_string(count)], matching[count]) << count;
    }
    EXPECT_EQ(check["draws"], listed);
}

TEST_F(StoreCommands, DamagedFileStopsEveryCommandAndStaysAsItWas) {
    const std::string damaged = "this is not a database, but it is the user's file\n";
    WriteBytes(m_history, damaged);
    // Commands that only read are included: none may fall back to the built-in draws when the
    // history file exists but cannot be used.
    const std::vector<std::vector<std::string>> commands = {{"report", "draws"},
                                                            {"report", "frequency"},
                                                            {"export"},
                                                            {"add", "1", "2", "3", "4", "5"},
                                                            {"set", "400", "1", "2", "3", "4", "5"},
                                                            {"check", "1", "2", "3", "4", "5"}};
    for (const auto& command : commands) {
        const RunResult result = Run(command);
        EXPECT_EQ(result.exitCode, 1) << command[0];
        EXPECT_EQ(result.err.rfind("kelvara: " + m_history.string() + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("file is not a database"), std::string::npos) << result.err;
    }
    // The CSV is good, so the refusal can come only from the damaged history. No backup may appear
    // either, since nothing was replaced.
    std::string good;
    for (int i = 0; i < 200; ++i) good += "1 2 3 4 5\n";
    WriteBytes(m_folder / "good.csv", good);
    EXPECT_EQ(Run({"import", (m_folder / "good.csv").string()}).exitCode, 1);
    EXPECT_EQ(ReadBytes(m_history), damaged);
    EXPECT_FALSE(fs::exists(m_history.string() + ".bak"));
}

// Process p appends its k-th draw as p+1 followed by k in base 7 spread over three bands,
// so that every draw says who wrote it and in which order.
std::vector<std::string> WorkerDraw(int process, int k) {
    return {std::to_string(process + 1), std::to_string(5 + k % 7), std::to_string(12 + k / 7 % 7),
            std::to_string(19 + k / 49 % 7), "30"};
}

TEST_F(StoreCommands, FourProcessesAppendAThousandDrawsTogether) {
    constexpr int kProcesses = 4;
    constexpr int kEach = 250;
    std::vector<pid_t> workers;
    const fs::path failures = m_folder / "failures.txt";
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t worker = fork();
        if (worker == 0) {
            for (int k = 0; k < kEach; ++k) {
                std::vector<std::string> arguments = {"--history", m_history.string(), "add"};
                for (auto& n : WorkerDraw(p, k)) arguments.push_back(n);
                const RunResult result = RunKelvara(arguments);
                if (result.exitCode != 0 || !result.err.empty()) {
                    // A gtest failure recorded in the child would not reach the parent, so the
                    // message goes to a file that the parent checks. Append mode keeps the lines
                    // of several failing workers.
                    std::ofstream(failures, std::ios::app) << p << " " << k << ": " << result.err;
                    _exit(1);
                }
            }
            // _exit ends the child without returning into gtest or destroying the fixture, which
            // belongs to the parent.
            _exit(0);
        }
        workers.push_back(worker);
    }
    for (pid_t worker : workers) {
        int status = 0;
        waitpid(worker, &status, 0);
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(fs::exists(failures)) << ReadBytes(failures);

    const Json draws = Draws();
    ASSERT_EQ(draws["draw_count"], 436 + kProcesses * kEach);
    // next[p] is the k expected from process p. The processes may interleave in any way, but each
    // one's own draws must appear in the order it added them; a lost or doubled draw breaks the
    // match.
    std::vector<int> next(kProcesses, 0);
    for (int d = 436; d < 436 + kProcesses * kEach; ++d) {
        const Json& numbers = draws["draws"][d]["numbers"];
        const int p = numbers[0].get<int>() - 1;
        // This check must stop the test, because p is used as an index into next just below.
        ASSERT_TRUE(p >= 0 && p < kProcesses) << numbers;
        std::vector<std::string> expected = WorkerDraw(p, next[p]++);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(std::to_string(numbers[i].get<int>()), expected[i]);
    }
    EXPECT_EQ(next, std::vector<int>(kProcesses, kEach));
}

}  // namespace
}  // namespace kelvara
