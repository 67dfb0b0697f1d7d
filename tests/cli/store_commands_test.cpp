/*
 * Drives the built kelvara program through the commands that read and change a stored history, and
 * checks exit codes, messages and what ends up on disk. Each test has a history path in a fresh
 * folder; until something is written there, reports answer from the 436 built-in draws. A change
 * made by one run is read back by another, so it has passed through the file. Refused input must
 * end with exit code 2 and a damaged history with 1, and neither may change what is stored.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The qualified call matters: a plain ReadBytes would find this overload again, since a string
// converts to a path, and never end. A file that cannot be read gives an empty string.
std::string ReadBytes(const fs::path& file) {
    return test_support::ReadBytes(file.string());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each test works on a history file of its own in a fresh folder.
class StoreCommands : public test_support::OwnHistoryTest {
  protected:
    Json Draws() { return RunJson({"report", "draws"}); }
};

// The numbers go in unsorted and must be stored ascending. The built-in draws have indices 0 to
// 435, so the new one gets 436 and the count becomes 437. The program supplies the date.
TEST_F(StoreCommands, AddedDrawIsInTheReportOfANewProcess) {
    const RunResult added = Run({"add", "30", "4", "17", "9", "22"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(added.out.find("436"), std::string::npos);
    EXPECT_NE(added.out.find("Thursday February 27, 1997"), std::string::npos);

    const Json draws = Draws();
    EXPECT_EQ(draws["draw_count"], 437);
    EXPECT_EQ(draws["draws"][436]["numbers"], Json::parse("[4,9,17,22,30]"));
    // An older draw whose numbers are out of order, 34 before 29: adding a draw must not sort the
    // others.
    EXPECT_EQ(draws["draws"][64]["numbers"], Json::parse("[5,19,26,34,29]"));
}

TEST_F(StoreCommands, SetChangesOneOfTheLastTwoHundredOnly) {
    const Json set = RunJson({"set", "236", "35", "1", "2", "3", "4"});
    EXPECT_EQ(set, Json::parse(R"({"index":236,"date":"1996-06-27",
        "date_text":"Thursday June 27, 1996","numbers":[1,2,3,4,35]})"));
    EXPECT_EQ(Draws()["draws"][236]["numbers"], Json::parse("[1,2,3,4,35]"));

    const RunResult older = Run({"set", "235", "1", "2", "3", "4", "5"});
    EXPECT_EQ(older.exitCode, 2);
    EXPECT_NE(older.err.find("older than the last 200 draws (236 to 435)"), std::string::npos)
        << older.err;
    // Index 436 would be the next draw: set replaces and does not append.
    EXPECT_EQ(Run({"set", "436", "1", "2", "3", "4", "5"}).exitCode, 2);
}

// The last 200 draws of the built-in history are 236 (the oldest) to 435 (the newest).
struct SetEdge {
    const char* name;
    const char* index;
    int exitCode;
    friend void PrintTo(const SetEdge& row, std::ostream* os) { *os << row.name; }
};

// StoreCommands already derives from testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class SetEdges : public StoreCommands, public testing::WithParamInterface<SetEdge> {};

TEST_P(SetEdges, AcceptTheLastTwoHundredAndRefuseOnePastEachEnd) {
    const SetEdge& c = GetParam();
    const Json before = Draws();
    const RunResult set = Run({"set", c.index, "7", "14", "21", "28", "35"});
    EXPECT_EQ(set.exitCode, c.exitCode) << set.err;
    const Json after = Draws();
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
    const char* mistake;  // what the message says, the same in every command
    friend void PrintTo(const BadNumbers& row, std::ostream* os) { *os << row.name; }
};

class StoreCommandNumbers : public StoreCommands, public testing::WithParamInterface<BadNumbers> {};

// One reader of five numbers: the same mistake is refused in the same words by every command
// that takes five numbers, whether as five words or as one list a,b,c,d,e, and nothing is
// stored or drawn.
TEST_P(StoreCommandNumbers, AreRefusedInOneWordingAndStoreNothing) {
    const std::vector<std::string>& numbers = GetParam().numbers;
    std::string list;
    // EmptyNumber becomes 1,2,,4,5 here, so the gap reaches the reader in both forms.
    for (const std::string& n : numbers) list += (list.empty() ? "" : ",") + n;
    const std::string png = (m_folder / "random.png").string();
    struct Call {
        std::string name;  // as the message names the numbers
        std::vector<std::string> arguments;
    };
    // Index 435 is a draw that set accepts, which leaves the numbers as the only mistake in the
    // call.
    std::vector<Call> calls = {
        {"NUMBERS", {"add"}}, {"NUMBERS", {"set", "435"}}, {"NUMBERS", {"check"}}};
    for (Call& call : calls)
        call.arguments.insert(call.arguments.end(), numbers.begin(), numbers.end());
    calls.push_back({"TICKET", {"backtest", "ticket", list}});
    calls.push_back({"--set", {"render", "random", "--set", list, "--output", png}});

    std::set<std::string> wordings;
    for (const Call& call : calls) {
        const RunResult result = Run(call.arguments);
        EXPECT_EQ(result.exitCode, 2) << call.arguments[0] << ": " << result.err;
        EXPECT_EQ(result.out, "");
        const std::string prefix = "kelvara: " + call.name + ": ";
        ASSERT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(GetParam().mistake), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The list's form is named where a command takes the list.
        std::string wording = result.err.substr(prefix.size());
        const std::string form = ", written a,b,c,d,e";
        if (const std::size_t at = wording.find(form); at != std::string::npos) {
            wording.erase(at, form.size());
        }
        wordings.insert(wording);
    }
    // The five calls put their wordings in a set, where equal ones collapse, so a size of 1 means
    // that all agree.
    EXPECT_EQ(wordings.size(), 1u) << "one mistake, one wording";
    EXPECT_FALSE(fs::exists(m_history));
    EXPECT_FALSE(fs::exists(png));
}

// +2 is refused for its sign although 2 itself is in range.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCommandNumbers,
    testing::Values(BadNumbers{"Duplicate", {"1", "2", "3", "4", "4"}, "4 is given twice"},
                    BadNumbers{"Zero", {"0", "2", "3", "4", "5"}, "0 is outside 1 to 35"},
                    BadNumbers{"ThirtySix", {"1", "2", "3", "4", "36"}, "36 is outside 1 to 35"},
                    BadNumbers{"FourNumbers", {"1", "2", "3", "4"}, "4 given"},
                    BadNumbers{"SixNumbers", {"1", "2", "3", "4", "5", "6"}, "6 given"},
                    BadNumbers{
                        "NotANumber", {"1", "2", "x", "4", "5"}, "'x' is not a whole number"},
                    BadNumbers{"Signed", {"1", "+2", "3", "4", "5"}, "'+2' has a sign"},
                    BadNumbers{"EmptyNumber", {"1", "2", "", "4", "5"}, "a number is left empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// check, add and set take the numbers as one list a,b,c,d,e too, as backtest ticket does.
TEST_F(StoreCommands, FiveWordsOrOneListAreTheSameNumbers) {
    EXPECT_EQ(RunJson({"check", "35,28,18,16,3"}), RunJson({"check", "35", "28", "18", "16", "3"}));
    EXPECT_EQ(RunJson({"add", "30,4,17,9,22"})["numbers"], Json::parse("[4,9,17,22,30]"));
}

TEST_F(StoreCommands, DryRunChecksAndWritesNothing) {
    // A byte order mark, tabs and CRLF line ends, all of which the import has to accept: taken as
    // part of a number, they would make a line bad.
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
    // The same five numbers as built-in draw 0, so the count of full matches must be 2 and the new
    // draw must take part.
    ASSERT_EQ(Run({"add", "3", "16", "18", "28", "35"}).exitCode, 0);
    const Json check = RunJson({"check", "35", "28", "18", "16", "3"});
    EXPECT_EQ(check["numbers"], Json::parse("[3,16,18,28,35]"));
    // The raw text is needed for the order of the fields, because parsing into Json sorts the
    // keys. It shows the counts running from 5 down, with 4 present although it is 0.
    const std::string raw = Run({"check", "3", "16", "18", "28", "35", "--format", "json"}).out;
    EXPECT_EQ(raw.substr(0, 60), R"({"numbers":[3,16,18,28,35],"matches":{"5":2,"4":0,"3":6,"2":)");
    EXPECT_EQ(raw.substr(raw.find(R"(,"draws":[)"), 23), R"(,"draws":[{"index":0,"d)");

    // The same counts, worked out here from the draws report.
    const std::set<int> ticket = {3, 16, 18, 28, 35};
    // A count that no draw reaches, as happens for 4, is created as 0 by operator[] and compares
    // equal to the report's 0.
    std::map<int, int> matching;
    Json listed = Json::array();
    const Json draws = Draws();
    for (const Json& draw : draws["draws"]) {
        std::vector<int> matched;
        for (int n : draw["numbers"]) {
            if (ticket.count(n)) matched.push_back(n);
        }
        std::sort(matched.begin(), matched.end());
        ++matching[static_cast<int>(matched.size())];
        // Two matches are counted but not listed; the list starts at three and keeps the order of
        // the draws.
        if (matched.size() >= 3) {
            listed.push_back({{"index", draw["index"]},
                              {"date_text", draw["date_text"]},
                              {"numbers", draw["numbers"]},
                              {"matched", matched}});
        }
    }
    EXPECT_EQ(matching[5], 2);  // the first draw and the added one
    for (int count = 2; count <= 5; ++count) {
        EXPECT_EQ(check["matches"][std::to_string(count)], matching[count]) << count;
    }
    EXPECT_EQ(check["draws"], listed);
}

TEST_F(StoreCommands, DamagedFileStopsEveryCommandAndStaysAsItWas) {
    const std::string damaged = "this is not a database, but it is the user's file\n";
    WriteBytes(m_history, damaged);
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
    std::string good;
    for (int i = 0; i < 200; ++i) good += "1 2 3 4 5\n";
    WriteBytes(m_folder / "good.csv", good);
    // The imported file is good, so exit code 1 can only come from the history. Import replaces a
    // whole history, yet it must neither overwrite one it cannot read nor set it aside as .bak.
    EXPECT_EQ(Run({"import", (m_folder / "good.csv").string()}).exitCode, 1);
    EXPECT_EQ(ReadBytes(m_history), damaged);
    EXPECT_FALSE(fs::exists(m_history.string() + ".bak"));
}

// Process p appends its k-th draw as p+1 followed by k in base 7 spread over three bands,
// so that every draw says who wrote it and in which order.
std::vector<std::string> WorkerDraw(int process, int k) {
    // For k = 249 the base 7 digits are 4, 0 and 5, giving 9, 12 and 24. The bands 1 to 4, 5 to
    // 11, 12 to 18, 19 to 25 and the fixed 30 do not overlap, so a draw is valid and already
    // ascending, as add stores it. Three digits tell 343 draws apart, enough for the 250 of each
    // process.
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
                    // A failed GoogleTest check in the child would not reach the parent, so the
                    // reason goes to a file, opened to append because several workers may fail.
                    // The temporary stream closes before _exit, which would drop unflushed text.
                    std::ofstream(failures, std::ios::app) << p << " " << k << ": " << result.err;
                    _exit(1);
                }
            }
            // _exit keeps the child from going on into the parent's part of the test and from
            // flushing output buffers copied from the parent.
            _exit(0);
        }
        workers.push_back(worker);
    }
    for (pid_t worker : workers) {
        int status = 0;
        // All workers have to end before the history is read. One killed by a signal fails as
        // well, since WIFEXITED is false for it.
        waitpid(worker, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(fs::exists(failures)) << ReadBytes(failures);

    const Json draws = Draws();
    ASSERT_EQ(draws["draw_count"], 436 + kProcesses * kEach);
    std::vector<int> next(kProcesses, 0);
    for (int d = 436; d < 436 + kProcesses * kEach; ++d) {
        const Json& numbers = draws["draws"][d]["numbers"];
        const int p = numbers[0].get<int>() - 1;
        // The first number is the process plus one; it is checked because it indexes next below.
        ASSERT_TRUE(p >= 0 && p < kProcesses) << numbers;
        // Draws of different processes may interleave freely, but those of one process must appear
        // in the order it wrote them. A lost or doubled draw shifts its writer's sequence and
        // fails here.
        std::vector<std::string> expected = WorkerDraw(p, next[p]++);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(std::to_string(numbers[i].get<int>()), expected[i]);
    }
    EXPECT_EQ(next, std::vector<int>(kProcesses, kEach));
}

}  // namespace
}  // namespace kelvara
