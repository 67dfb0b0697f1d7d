// Temporary output files that outlive their run: those a killed run of export or render left
// are removed by the next write to the same name, those a running program holds stay, and the
// ending signals remove the one being written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run_kelvara.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::RunKelvara;
using test_support::RunResult;

// chown takes a bare number, so no account with this id has to exist on the machine.
constexpr uid_t kOtherUser = 12345;

// HeldFile and OtherUsersFile start out as ordinary files; Plant then locks the one and gives the
// other away.
enum class Kind { File, HeldFile, OtherUsersFile, Link, Folder };
enum class Fate { Removed, Kept };

// For the file kinds, `why` is also the content written to the file, so ExpectFates can tell a
// file left alone from one that was rewritten under the same name.
struct Planted {
    const char* why;
    std::string name;
    Kind kind;
    Fate fate;
};

// One space follows each name, so an empty folder gives "" and a folder with out.csv alone gives
// "out.csv ". The iteration order is unspecified, so an exact comparison suits a folder of one
// entry at most.
std::string Names(const fs::path& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names += entry.path().filename().string() + " ";
    }
    return names;
}

class OutputLitter : public testing::Test {
  protected:
    // EndedWhileWriting compares the whole content of m_folder, so it relies on these runs leaving
    // no none.sqlite3 behind.
    RunResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--history", (m_folder / "none.sqlite3").string()});
        return RunKelvara(arguments);
    }

    // Each entry as the table says; a held file is locked (flock, as a run that writes it
    // holds it) by a program that runs, as one process, until the test ends.
    void Plant(const std::vector<Planted>& table) {
        for (const Planted& row : table) {
            const fs::path path = m_folder.Path() / row.name;
            switch (row.kind) {
                case Kind::Folder:
                    ASSERT_TRUE(fs::create_directory(path));
                    break;
                case Kind::Link:
                    // The target lies beside the link and has content of its own, so that
                    // ExpectFates can see whether a removal or a write followed the link.
                    std::ofstream(m_folder / "linked") << "linked";
                    fs::create_symlink("linked", path);
                    break;
                default:
                    std::ofstream(path) << row.why;
                    ASSERT_TRUE(fs::is_regular_file(path));
            }
            if (row.kind == Kind::OtherUsersFile) {
                // Only root can give a file away; other users run the rest of the table.
                if (chown(path.c_str(), kOtherUser, kOtherUser) != 0) {
                    // Left in place, the file would belong to the user running the test and be a
                    // plain leftover like the Removed rows, so the row's Kept could not hold. It
                    // is taken out and ExpectFates skips its name.
                    fs::remove(path);
                    m_notMade.push_back(row.name);
                }
            }
            if (row.kind == Kind::HeldFile) {
                // With --no-fork, flock becomes the command instead of starting it as a child, and
                // each exec keeps the locked descriptor open, so one process holds the lock for as
                // long as it lives.
                m_holders.push_back(std::make_unique<ChildProcess>(
                    "/usr/bin/flock", std::vector<std::string>{
                                          "--exclusive", "--nonblock", "--no-fork", path.string(),
                                          "sh", "-c", "echo held && exec sleep infinity"}));
                // The shell starts only once flock has the lock, so reading "held" proves that the
                // lock is in place before kelvara runs. With --nonblock a failed lock ends flock
                // at once and the line never comes.
                ASSERT_EQ(m_holders.back()->ReadLine(), "held") << row.why;
            }
        }
    }

    void ExpectFates(const std::vector<Planted>& table) {
        for (const Planted& row : table) {
            if (std::find(m_notMade.begin(), m_notMade.end(), row.name) != m_notMade.end()) {
                continue;
            }
            SCOPED_TRACE(row.why);
            const fs::path path = m_folder.Path() / row.name;
            // symlink_status looks at the link itself; plain exists(path) would follow it and
            // answer for the target.
            const bool there = fs::exists(fs::symlink_status(path));
            EXPECT_EQ(there, row.fate == Fate::Kept) << Names(m_folder.Path());
            if (there && row.kind != Kind::Folder && row.kind != Kind::Link) {
                EXPECT_EQ(test_support::ReadBytes(path.string()), row.why) << "changed";
            }
            if (row.kind == Kind::Link) {
                // A link that survives is not enough: its target must keep its content too.
                EXPECT_EQ(test_support::ReadBytes((m_folder / "linked").string()), "linked");
            }
        }
    }

    test_support::TempFolder m_folder;
    // Declared after m_folder and so destroyed before it: the holders go while the folder object
    // still exists.
    std::vector<std::unique_ptr<ChildProcess>> m_holders;
    // Names of rows that Plant could not set up; ExpectFates passes over them.
    std::vector<std::string> m_notMade;
};

// What a folder may hold beside out.csv when the next write to it starts.
const std::vector<Planted>& BesideTheOutput(const std::string& output) {
    static const std::vector<Planted> kTable = [&] {
        const std::string head = "." + output + ".tmp-";
        // The Removed rows have tails of six letters or digits. 424242 is six long as well but
        // digits alone, and stays, while abcXYZ shows that no digit is needed; so neither length
        // nor the presence of letters and digits together decides.
        return std::vector<Planted>{
            {"a killed run's temporary", head + "k1LLed", Kind::File, Fate::Removed},
            {"another killed run's, of letters alone", head + "abcXYZ", Kind::File, Fate::Removed},
            {"one a running program holds", head + "Held01", Kind::HeldFile, Fate::Kept},
            {"an earlier release's process id", head + "424242", Kind::File, Fate::Kept},
            {"a longer tail", head + "k1LLed7", Kind::File, Fate::Kept},
            {"a shorter tail", head + "k1LLe", Kind::File, Fate::Kept},
            {"another name's temporary", ".other.csv.tmp-k1LLed", Kind::File, Fate::Kept},
            {"the name without its dot", output + ".tmp-k1LLed", Kind::File, Fate::Kept},
            {"another user's", head + "0therU", Kind::OtherUsersFile, Fate::Kept},
            {"a link", head + "L1nk00", Kind::Link, Fate::Kept},
            {"a folder", head + "F0lder", Kind::Folder, Fate::Kept},
        };
    }();
    return kTable;
}

TEST_F(OutputLitter, ExportRemovesWhatKilledRunsLeftAndNothingElse) {
    const std::vector<Planted>& table = BesideTheOutput("out.csv");
    Plant(table);
    const fs::path output = m_folder / "out.csv";
    const RunResult result = Run({"export", output.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A run without a file name writes the same CSV to standard output, which gives the expected
    // bytes without spelling them out here.
    EXPECT_EQ(test_support::ReadBytes(output.string()), Run({"export"}).out);
    ExpectFates(table);
}

// A file with two names is written in place, without a temporary file of its own; what
// killed runs left beside it goes all the same.
TEST_F(OutputLitter, AnOutputWrittenInPlaceRemovesWhatKilledRunsLeft) {
    const std::string head = ".out.csv.tmp-";
    const std::vector<Planted> table{
        {"a killed run's temporary", head + "k1LLed", Kind::File, Fate::Removed},
        {"one a running program holds", head + "Held01", Kind::HeldFile, Fate::Kept},
    };
    Plant(table);
    const fs::path output = m_folder / "out.csv";
    std::ofstream(output) << "old";
    // The second name shows the new bytes only if out.csv is written in place. A temporary file
    // renamed over out.csv would leave "old" under second-name.csv.
    fs::create_hard_link(output, m_folder / "second-name.csv");
    const RunResult result = Run({"export", output.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test_support::ReadBytes((m_folder / "second-name.csv").string()),
              Run({"export"}).out);
    ExpectFates(table);
}

// The leftover of out.csv stays although no program holds it: a run clears only the temporaries
// named after its own output, here main.png.
TEST_F(OutputLitter, RenderRemovesWhatKilledRunsLeft) {
    const std::string head = ".main.png.tmp-";
    const std::vector<Planted> table{
        {"a killed run's temporary", head + "k1LLed", Kind::File, Fate::Removed},
        {"one a running program holds", head + "Held01", Kind::HeldFile, Fate::Kept},
        {"another name's temporary", ".out.csv.tmp-k1LLed", Kind::File, Fate::Kept},
    };
    Plant(table);
    const fs::path output = m_folder / "main.png";
    const RunResult result = Run({"render", "main", "--output", output.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A PNG file opens with one non-text byte and then the letters PNG, hence the offset of 1.
    EXPECT_EQ(test_support::ReadBytes(output.string()).substr(1, 3), "PNG");
    ExpectFates(table);
}

// strace delivers a signal at a chosen system call, so that a run is ended at the same
// point every time: the sync of the temporary file, when all of it is written.
constexpr const char* kStrace = "/usr/bin/strace";

// An installed strace may still be forbidden to trace, as in some containers, so a trial run on
// /bin/true decides.
bool StraceRuns() {
    return fs::exists(kStrace) &&
           test_support::RunProcess(kStrace, {"-o", "/dev/null", "/bin/true"}).exitCode == 0;
}

// `signal` gives the expected exit code and `signalName` goes into strace's arguments, so both
// must mean the same signal. `command` has to end where the output path belongs, which for render
// is after --output.
struct EndingCase {
    const char* name;
    int signal;
    const char* signalName;
    std::vector<std::string> command;  // the output's name is appended
    std::string output;
    friend void PrintTo(const EndingCase& row, std::ostream* os) { *os << row.name; }
};

class EndedWhileWriting : public OutputLitter, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndedWhileWriting, LeavesNoTemporaryAndEndsAsTheSignalEnds) {
    if (!StraceRuns()) GTEST_SKIP() << "needs a strace that may trace (scripts/setup-deps)";
    const EndingCase& row = GetParam();
    // The strace logs get a folder of their own because the test compares the full listing of
    // m_folder.
    const test_support::TempFolder logs;
    // The order matters: the first pass must leave the folder empty, and the second then starts
    // with nothing but the old file. Reversed, that file would still be there when "" is expected.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file" : "making a file");
        const fs::path output = m_folder / row.output;
        if (existing) std::ofstream(output) << "the old file";
        const fs::path log = logs / (std::string(row.name) + (existing ? "-replacing" : ""));
        // -f follows threads and child processes, and -y prints the path behind each descriptor,
        // which is what lets the log be searched for the temporary's name. when=1 sends the signal
        // at the first matching call.
        std::vector<std::string> arguments{
            "-f",        "-y",
            "-o",        log.string(),
            "-e",        "trace=fsync,fdatasync",
            "-e",        std::string("inject=fsync,fdatasync:signal=") + row.signalName + ":when=1",
            "--",        KELVARA_EXE,
            "--history", (m_folder / "none.sqlite3").string()};
        arguments.insert(arguments.end(), row.command.begin(), row.command.end());
        arguments.push_back(output.string());
        const RunResult result = test_support::RunProcess(kStrace, arguments);
        // A death by signal reads as 128 plus its number: 143 for SIGTERM (15), 130 for SIGINT
        // (2).
        EXPECT_EQ(result.exitCode, 128 + row.signal) << result.err;
        const std::string trace = test_support::ReadBytes(log.string());
        // Without this check a run that ended before it made a temporary would pass the listing
        // below for the wrong reason.
        EXPECT_NE(trace.find("/." + row.output + ".tmp-"), std::string::npos)
            << "the signal came before the temporary file was written:\n"
            << trace;
        EXPECT_EQ(Names(m_folder.Path()), existing ? row.output + " " : "");
        if (existing) {
            EXPECT_EQ(test_support::ReadBytes(output.string()), "the old file");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EndingSignals, EndedWhileWriting,
    testing::Values(
        EndingCase{"ExportTerm", SIGTERM, "SIGTERM", {"export"}, "out.csv"},
        EndingCase{"ExportInt", SIGINT, "SIGINT", {"export"}, "out.csv"},
        EndingCase{"ExportHup", SIGHUP, "SIGHUP", {"export"}, "out.csv"},
        EndingCase{"RenderTerm", SIGTERM, "SIGTERM", {"render", "main", "--output"}, "main.png"}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kelvara
