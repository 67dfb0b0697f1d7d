// What a hostile user tries against the command's outputs and options: the history itself as an
// output, files the user may not write, leftover temporary names, file size limits, names at
// the longest a folder takes, pipes by name, bytes that are not UTF-8 in a JSON report, values
// with control characters or twenty digits, and words after "--".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "run_kelvara.h"
#include "support/as_nobody.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
namespace fs = std::filesystem;

using test_support::kNobody;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every file in the folder (links not followed) and a digest of its bytes; folders as "<folder>".
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // An ordered map keyed by relative path, so that two snapshots compare with == and a file
    // added, removed or changed makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // SQLite's own companions come and go with every reader.
        const std::string name = entry.path().filename().string();
        // Left out of the comparison, so a test that cares what was written into these two must
        // read them itself, as the one for the history as an output does.
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        const fs::path relative = entry.path().lexically_relative(folder);
        // Asked before is_directory, which follows links: a link to a folder would otherwise be
        // recorded as a folder, and a link to a file by the bytes it leads to.
        if (entry.is_symlink()) {
            files[relative.string()] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            files[relative.string()] = "<folder>";
        } else {
            // A digest, so that a difference is shown short.
            const std::string bytes = test_support::ReadBytes(entry.path().string());
            // std::hash promises equal results only within one run of a program, which is enough
            // here because both snapshots are taken in the same test.
            files[relative.string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                       std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return files;
}

// Looks in the folder itself, not below it, for names such as ".x.csv.tmp-123". An empty result
// means that no half-written output was left.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (Holds(name, ".tmp-")) found.push_back(name);
    }
    return found;
}

// No file in the child may grow past `bytes`, and SIGXFSZ is left as the shell leaves it
// (ending the process), as under `ulimit -f`.
test_support::ChildSetup FileSizeLimit(rlim_t bytes) {
    // The limit is captured by value because the setup runs after this function has returned. Soft
    // and hard limit are equal, so an ordinary user's process cannot raise it again.
    return [bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

class Hostile : public testing::Test {
  protected:
    void SetUp() override {
        m_folder = m_root / "work";
        fs::create_directories(m_folder);
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "run");
        // Only the name is set. Until a test makes a change there is no file, and the program
        // works on the built-in draws.
        m_history = m_folder / "history.sqlite3";
    }

    std::vector<std::string> Environment() const {
        return {"XDG_DATA_HOME=" + (m_root / "data").string(),
                "XDG_RUNTIME_DIR=" + (m_root / "run").string()};
    }
    RunResult Run(std::vector<std::string> arguments, const test_support::ChildSetup& setup = {}) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        return RunKelvara(arguments, Environment(), setup);
    }

    // The program and the window library it loads from beside itself, where nobody may run
    // them: the build's may lie where nobody may not enter (a checkout in root's home). Made
    // by the tests that run as nobody, which skip with the reason where nobody cannot run them.
    const test_support::FilesForNobody& ForNobody() {
        if (!m_forNobody) {
            const fs::path program = KELVARA_EXE;
            m_forNobody.emplace(
                m_root / "for-nobody",
                std::vector<fs::path>{program, program.parent_path() / "libkelvara_gui.so"});
        }
        return *m_forNobody;
    }
    // Runs that copy as nobody; the folders it works in must be open to nobody.
    RunResult RunAsNobody(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        std::vector<std::string> environment = Environment();
        for (const std::string& entry : ForNobody().Environment()) environment.push_back(entry);
        return test_support::RunProcess((ForNobody() / "kelvara").string(), arguments, environment,
                                        test_support::BecomeNobody);
    }
    void MakeHistory() {
        const RunResult made = Run({"add", "1", "2", "3", "4", "5"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        std::ofstream(m_history.string() + ".bak") << "an older history";
    }
    std::string Exported() { return Run({"export"}).out; }

    test_support::TempFolder m_temp;
    fs::path m_root = m_temp.Path();
    fs::path m_folder;
    fs::path m_history;
    std::optional<test_support::FilesForNobody> m_forNobody;
};

// ---- the history as an output -------------------------------------------------------------

struct HistoryTargetCase {
    const char* name;
    std::vector<std::string> command;  // the output's name is appended
    std::function<std::string(const fs::path& folder, const fs::path& history)> target;
    const char* words;
    // Makes googletest print the case's name in its messages instead of the bytes of the struct.
    friend void PrintTo(const HistoryTargetCase& row, std::ostream* os) { *os << row.name; }
};

class HistoryAsOutput : public Hostile, public testing::WithParamInterface<HistoryTargetCase> {};

TEST_P(HistoryAsOutput, IsRefusedAndNothingChanges) {
    MakeHistory();
    const HistoryTargetCase& row = GetParam();
    // Called before the snapshot, because it may create a link; taken the other way round, that
    // link would look like a change made by the program.
    const std::string target = row.target(m_folder, m_history);
    const auto before = Snapshot(m_folder);
    std::vector<std::string> arguments = row.command;
    arguments.push_back(target);
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Holds(result.err, row.words)) << result.err;
    EXPECT_TRUE(Holds(result.err, "not written")) << result.err;
    EXPECT_EQ(Snapshot(m_folder), before);
    // The snapshot skips these two files, so they are searched here for the start of an output:
    // the PNG signature for a render, the CSV header for an export.
    for (const char* tail : {"-wal", "-shm"}) {
        const std::string bytes = test_support::ReadBytes(m_history.string() + tail);
        EXPECT_FALSE(bytes.starts_with("\x89PNG") || bytes.starts_with("index,")) << tail;
    }
    // Index 436 is the draw added by MakeHistory, so this shows that the stored history can still
    // be opened and read.
    EXPECT_EQ(Run({"report", "draws", "--from", "436"}).exitCode, 0);
}

std::string Name(const fs::path& history, const std::string& tail) {
    return history.string() + tail;
}

// The cases reach the history by its own name, by its companion files and by other routes. The
// path with "." differs only as text, the hard link shares the file under an unrelated name, and
// the symlink has to be followed. Comparing the path strings alone would therefore miss three of
// them.
INSTANTIATE_TEST_SUITE_P(
    Outputs, HistoryAsOutput,
    testing::Values(
        HistoryTargetCase{"ExportOntoTheHistory",
                          {"export"},
                          [](const fs::path&, const fs::path& h) { return h.string(); },
                          "is the history"},
        HistoryTargetCase{"RenderOntoTheHistory",
                          {"render", "main", "--output"},
                          [](const fs::path&, const fs::path& h) { return h.string(); },
                          "is the history"},
        HistoryTargetCase{"ExportOntoTheWal",
                          {"export"},
                          [](const fs::path&, const fs::path& h) { return Name(h, "-wal"); },
                          "a file of the history"},
        HistoryTargetCase{"RenderOntoTheShm",
                          {"render", "main", "--output"},
                          [](const fs::path&, const fs::path& h) { return Name(h, "-shm"); },
                          "a file of the history"},
        HistoryTargetCase{"ExportOntoTheBackup",
                          {"export"},
                          [](const fs::path&, const fs::path& h) { return Name(h, ".bak"); },
                          "a file of the history"},
        HistoryTargetCase{
            "ExportOntoAnotherSpellingOfTheHistory",
            {"export"},
            [](const fs::path& f, const fs::path& h) { return (f / "." / h.filename()).string(); },
            "is the history"},
        HistoryTargetCase{"ExportOntoAHardLinkOfTheHistory",
                          {"export"},
                          [](const fs::path& f, const fs::path& h) {
                              fs::create_hard_link(h, f / "same.sqlite3");
                              return (f / "same.sqlite3").string();
                          },
                          "is the history"},
        HistoryTargetCase{"RenderThroughASymlinkToTheHistory",
                          {"render", "main", "--output"},
                          [](const fs::path& f, const fs::path& h) {
                              // The link holds only the file name, which is resolved in the link's
                              // own folder, where the history lies.
                              fs::create_symlink(h.filename(), f / "picture.png");
                              return (f / "picture.png").string();
                          },
                          "is the history"}),
    [](const auto& info) { return std::string(info.param.name); });

// The history's name before the file exists (a first change would create it there).
TEST_F(Hostile, ExportOntoTheNameOfAHistoryNotYetMadeIsRefused) {
    // MakeHistory is not called, so there is no file whose identity could be compared and the name
    // alone must be enough. Otherwise the export would put a CSV file where the next change
    // expects a database.
    const RunResult result = Run({"export", m_history.string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Holds(result.err, "is the history")) << result.err;
    EXPECT_FALSE(fs::exists(m_history));
}

// ---- files the user may not write --------------------------------------------------------

TEST_F(Hostile, AFileOfModeFourFourFourIsNotReplaced) {
    const fs::path target = m_folder / "draws.csv";
    std::ofstream(target) << "kept";
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    // Root may write any file, as its shell redirect may: the refusal is tried as nobody.
    const bool asNobody = geteuid() == 0;
    if (asNobody) {
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_folder.c_str(), 0777), 0);
        ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
        if (ForNobody().Problem()) GTEST_SKIP() << *ForNobody().Problem();
    }
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"export", target.string()}, {"render", "main", "--output", target.string()}}) {
        const RunResult result = asNobody ? RunAsNobody(command) : Run(command);
        EXPECT_EQ(result.exitCode, 1) << command[0] << ": " << result.err;
        EXPECT_TRUE(Holds(result.err, target.string() + ": may not be written")) << result.err;
        EXPECT_EQ(test_support::ReadBytes(target.string()), "kept");
        EXPECT_TRUE(Temporaries(m_folder).empty());
    }
}

// The mode of root's file decides the outcome; each mode is tried with and without the sticky bit,
// which must make no difference to it.
struct OwnerCase {
    const char* name;
    mode_t mode;        // of root's file in a folder everyone may write
    bool folderSticky;  // /tmp's rule: only the owner replaces a file
    int exitCode;
    bool written;
    friend void PrintTo(const OwnerCase& row, std::ostream* os) { *os << row.name; }
};

class AnotherUsersFile : public Hostile, public testing::WithParamInterface<OwnerCase> {};

// A shell redirect by nobody: refused where root's file is not writable for others, written
// into (root keeping it) where it is; never replaced by a file of nobody's.
TEST_P(AnotherUsersFile, IsWrittenAsARedirectWouldAndKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as nobody";
    const OwnerCase& row = GetParam();
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), row.folderSticky ? 01777 : 0777), 0);
    const fs::path target = m_folder / "root.csv";
    std::ofstream(target) << "root's";
    ASSERT_EQ(chmod(target.c_str(), row.mode), 0);
    if (ForNobody().Problem()) GTEST_SKIP() << *ForNobody().Problem();

    const RunResult result = RunAsNobody({"export", target.string()});
    EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u) << "the file changed hands";
    EXPECT_EQ(status.st_mode & 07777, row.mode);
    if (row.written) {
        EXPECT_EQ(test_support::ReadBytes(target.string()), Exported());
    } else {
        EXPECT_EQ(test_support::ReadBytes(target.string()), "root's");
        EXPECT_TRUE(Holds(result.err, "may not be written")) << result.err;
    }
    EXPECT_TRUE(Temporaries(m_folder).empty());
}

// With 0644 others may only read, so the export exits 1 and the file keeps its text; with 0666 it
// exits 0 and the file holds the export.
INSTANTIATE_TEST_SUITE_P(Owners, AnotherUsersFile,
                         testing::Values(OwnerCase{"ReadOnlyForOthers", 0644, false, 1, false},
                                         OwnerCase{"ReadOnlyInAStickyFolder", 0644, true, 1, false},
                                         OwnerCase{"WritableForOthers", 0666, false, 0, true},
                                         OwnerCase{"WritableInAStickyFolder", 0666, true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A third user's file in a sticky folder everyone may write (as in /tmp): written exactly
// when a shell redirect by the same user may write it (the kernel's fs.protected_regular
// decides), and never handed to another owner.
TEST_F(Hostile, AThirdUsersFileInAStickyFolderIsWrittenWhenARedirectMayWriteIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as nobody";
    constexpr uid_t kThirdUser = 12345;
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_folder.c_str(), 01777), 0);
    const fs::path target = m_folder / "third.csv";
    const fs::path probe = m_folder / "probe.csv";
    for (const fs::path& file : {target, probe}) {
        std::ofstream(file) << "the third user's";
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(chown(file.c_str(), kThirdUser, kThirdUser), 0);
    }
    if (ForNobody().Problem()) GTEST_SKIP() << *ForNobody().Problem();
    const std::string redirect = "sh -c ': > " + probe.string() + "' 2>/dev/null";
    const pid_t shell = fork();
    if (shell == 0) {
        test_support::RestoreDefaultSignals();
        test_support::BecomeNobody();
        _exit(system(redirect.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    const bool redirectMayWrite = WIFEXITED(status) && WEXITSTATUS(status) == 0;

    const RunResult result = RunAsNobody({"export", target.string()});
    EXPECT_EQ(result.exitCode, redirectMayWrite ? 0 : 1) << result.err;
    EXPECT_EQ(test_support::ReadBytes(target.string()),
              redirectMayWrite ? Exported() : std::string("the third user's"));
    struct stat owner {};
    ASSERT_EQ(stat(target.c_str(), &owner), 0);
    EXPECT_EQ(owner.st_uid, kThirdUser);
    EXPECT_TRUE(Temporaries(m_folder).empty());
}

// ---- temporary files ---------------------------------------------------------------------

// A killed run of an earlier container left the temporary name this process's id would give.
TEST_F(Hostile, ALeftoverTemporaryOfTheSameProcessIdBlocksNothing) {
    const fs::path target = m_folder / "x.csv";
    const fs::path folder = m_folder;
    // Runs in the child, so getpid gives the id of the process that becomes the program. For id
    // 123 the stale file is ".x.csv.tmp-123", exactly the name the program might want to use.
    const auto leaveStale = [folder] {
        std::ofstream(folder / (".x.csv.tmp-" + std::to_string(getpid()))) << "stale";
    };
    const RunResult result = Run({"export", target.string()}, leaveStale);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test_support::ReadBytes(target.string()), Exported());
    // One file left means two things: the program removed its own temporary, and it did not take
    // over or delete the one it found.
    EXPECT_EQ(Temporaries(m_folder).size(), 1u) << "only the stale one, untouched";
}

struct LimitCase {
    const char* name;
    std::vector<std::string> command;  // the output's name is appended
    friend void PrintTo(const LimitCase& row, std::ostream* os) { *os << row.name; }
};

class FileSizeLimited : public Hostile, public testing::WithParamInterface<LimitCase> {};

// On the built-in history (no stored file to read under the limit).
TEST_P(FileSizeLimited, FailsWithTheLimitNamedAndLeavesNoTemporary) {
    // The first round has no output file and must leave none; the second puts one there, which
    // must keep its content.
    for (const bool existing : {false, true}) {
        const fs::path target = m_folder / "out.file";
        if (existing) std::ofstream(target) << "old";
        std::vector<std::string> arguments = GetParam().command;
        arguments.push_back(target.string());
        // 2048 bytes are fewer than either output needs, so writing fails part of the way through.
        // Only the child is limited.
        const RunResult result = Run(arguments, FileSizeLimit(2048));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        // This is the system's text for EFBIG. A process gets to see that error only if SIGXFSZ
        // does not end it first, and the setup leaves the signal at its default, so the program
        // itself must deal with it.
        EXPECT_TRUE(Holds(result.err, "File too large")) << result.err;
        EXPECT_TRUE(Holds(result.err, "ulimit -f")) << result.err;
        EXPECT_TRUE(Temporaries(m_folder).empty());
        if (existing) {
            // The old bytes are still there, so the output is not emptied or overwritten before
            // the new content is complete.
            EXPECT_EQ(test_support::ReadBytes(target.string()), "old");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FileSizeLimited,
                         testing::Values(LimitCase{"Export", {"export"}},
                                         LimitCase{"Render", {"render", "main", "--output"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class LongName : public Hostile, public testing::WithParamInterface<int> {};

TEST_P(LongName, IsWrittenAndLeavesNoTemporary) {
    const int length = GetParam();
    // Four characters go to ".csv", so the whole name has exactly the given length.
    const fs::path target = m_folder / (std::string(length - 4, 'd') + ".csv");
    for (int round = 0; round < 2; ++round) {  // made, then replaced
        const RunResult result = Run({"export", target.string()});
        ASSERT_EQ(result.exitCode, 0) << length << " bytes: " << result.err;
        EXPECT_EQ(test_support::ReadBytes(target.string()), Exported());
        EXPECT_TRUE(Temporaries(m_folder).empty());
    }
}

// 255 bytes is the longest name common Linux file systems take. A temporary name made by adding a
// dot, ".tmp-" and a process id would not always fit: 245 + 6 + 5 digits is 256, and 250 + 6 is
// already too long without the id. A name of 200 leaves room enough.
INSTANTIATE_TEST_SUITE_P(Bytes, LongName, testing::Values(200, 245, 250, 255));

// ---- pipes by name -----------------------------------------------------------------------

struct PipeCase {
    const char* name;
    const char* output;
    friend void PrintTo(const PipeCase& row, std::ostream* os) { *os << row.name; }
};

class PipeByName : public Hostile, public testing::WithParamInterface<PipeCase> {};

TEST_P(PipeByName, IsWrittenIntoAsCatWould) {
    const std::string expected = Exported();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Runs in the child: its standard output becomes the pipe's write end, after which the two
    // original descriptors are closed. Capturing by reference is fine because the array outlives
    // the call to Run.
    const auto stdoutIntoPipe = [&ends] {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
    };
    // The export is smaller than a pipe's buffer: the child need not wait for a reader.
    ASSERT_LT(expected.size(), 60000u);
    const RunResult result = Run({"export", GetParam().output}, stdoutIntoPipe);
    // The test's own write end must be closed before reading. While it is open, read would wait
    // for more data instead of returning 0 at the end, and the loop below would not finish.
    close(ends[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(ends[0]);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(received, expected);
}

// Three names for the same thing, descriptor 1 of the process that opens them, so they must lead
// to the pipe and not to a new file beside them.
INSTANTIATE_TEST_SUITE_P(Names, PipeByName,
                         testing::Values(PipeCase{"DevStdout", "/dev/stdout"},
                                         PipeCase{"ProcSelfFd", "/proc/self/fd/1"},
                                         PipeCase{"DevFd", "/dev/fd/1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- JSON with names that are not UTF-8 --------------------------------------------------

TEST_F(Hostile, JsonImportWithAByteFFInItsNamesSaysItImported) {
    // The byte FF occurs nowhere in valid UTF-8, yet a Linux file name may hold it, and a JSON
    // string may not.
    const fs::path csv = m_folder / "draws\xFF.csv";
    std::ofstream(csv) << Exported();
    // Changed before the first run that stores anything, so that add creates the history under
    // this name and the import then finds it there.
    m_history = m_folder / "h\xFF.sqlite3";
    ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0);

    const RunResult result = Run({"--format", "json", "import", csv.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["stored"], true);
    // The history held 437 draws after the add; 436 shows that an import replaces them and does
    // not append.
    EXPECT_EQ(report["draw_count"], 436);
    // The byte that is not UTF-8 became U+FFFD; the rest of the name is as it was.
    EXPECT_TRUE(Holds(report["file"].get<std::string>(), "draws\xEF\xBF\xBD.csv"));
    EXPECT_TRUE(Holds(report["history"].get<std::string>(), "h\xEF\xBF\xBD.sqlite3"));
    EXPECT_EQ(Exported(), test_support::ReadBytes(csv.string()));
}

// Standard output fails after the draws are stored: the message says that they were.
TEST_F(Hostile, AnImportWhoseReportCannotBeWrittenSaysTheDrawsWereStored) {
    // On Linux each write to this device fails with "No space left on device", which makes
    // standard output fail on demand.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path csv = m_folder / "draws.csv";
    // Exported before MakeHistory adds a draw, so the file holds the 436 built-in draws that the
    // messages below must name.
    std::ofstream(csv) << Exported();
    MakeHistory();
    const auto stdoutFull = [] {
        const int fd = open("/dev/full", O_WRONLY);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    };
    // The failure comes in the report, after the import itself, so the exit code is 1 although the
    // draws are stored. The message must tell the user this and where the previous history is.
    for (const char* format : {"json", "text"}) {
        const RunResult result = Run({"--format", format, "import", csv.string()}, stdoutFull);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(Holds(result.err, "436 draws were imported into " + m_history.string()))
            << result.err;
        EXPECT_TRUE(Holds(result.err, "the previous history is in " + m_history.string() + ".bak"))
            << result.err;
        EXPECT_TRUE(Holds(result.err, "standard output could not be written: No space left"))
            << result.err;
        // Exit code 1 alone would not tell the two outcomes apart, so the stored history is read
        // back and compared with the imported file.
        EXPECT_EQ(Exported(), test_support::ReadBytes(csv.string()));
    }
}

// A new file in a folder the user may not write: refused, with the folder named.
TEST_F(Hostile, ANewFileInAFolderThatMayNotBeWrittenNamesTheFolder) {
    const fs::path closed = m_folder / "closed";
    fs::create_directories(closed);
    const bool asNobody = geteuid() == 0;
    if (asNobody) {
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
        if (ForNobody().Problem()) GTEST_SKIP() << *ForNobody().Problem();
    }
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    const std::vector<std::string> command = {"export", (closed / "new.csv").string()};
    const RunResult result = asNobody ? RunAsNobody(command) : Run(command);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Holds(result.err,
                      "cannot be created: Permission denied (the folder " + closed.string() + ")"))
        << result.err;
    EXPECT_TRUE(fs::is_empty(closed));
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
}

// ---- values and words the command line refuses -------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> words;  // each in the message
    friend void PrintTo(const UsageCase& row, std::ostream* os) { *os << row.name; }
};

class HostileUsage : public Hostile, public testing::WithParamInterface<UsageCase> {};

TEST_P(HostileUsage, ExitsTwoWithAPrintableReasonAndWritesNothing) {
    const RunResult result = Run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    for (const std::string& word : GetParam().words) {
        EXPECT_TRUE(Holds(result.err, word)) << word << " not in: " << result.err;
    }
    // Asserted first because size() - 1 on an empty string would wrap round to a huge number in
    // the lines below.
    ASSERT_FALSE(result.err.empty());
    // One line, no escape or other control character from the value.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    for (const char c : result.err.substr(0, result.err.size() - 1)) {
        // The cast matters where char is signed: a byte of 0x80 or above would be negative there
        // and be taken for a control character.
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << result.err;
    }
    // Not even the history may have been created by a refused command.
    EXPECT_TRUE(fs::is_empty(m_folder)) << "a file was written";
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileUsage,
    testing::Values(
        UsageCase{"CommandAfterDashDash",
                  {"--", "add", "1", "2", "3", "4", "5"},
                  {"'add' is not taken after \"--\""}},
        UsageCase{"SpanWithANewlineAndAnEscape",
                  {"report", "frequency", "--span", "1\n\x1b[31mred"},
                  {"--span: '1??[31mred' is not a span"}},
        UsageCase{"SetWithAnEscape",
                  {"render", "random", "--output", "x.png", "--set", "1,2\x1b]0;title\a"},
                  {"--set: '2?]0;title?' is not a whole number"}},
        UsageCase{"NumberOfTwentyDigits",
                  {"report", "regression", "--number", "99999999999999999999"},
                  {"--number: '99999999999999999999' is outside 1 to 35"}},
        UsageCase{"IndexOfTwentyDigits",
                  {"render", "entry", "--output", "x.png", "--index", "18446744073709551616"},
                  {"--index: '18446744073709551616' is outside 0 to 27999"}},
        UsageCase{"DrawNumberOfTwentyDigits",
                  {"add", "1", "2", "3", "4", "00000000000000000036"},
                  {"NUMBERS: 36 is outside 1 to 35"}},
        UsageCase{"DrawNumberPastTheIntRange",
                  {"check", "1", "2", "3", "4", "2147483648"},
                  {"NUMBERS: '2147483648' is outside 1 to 35"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- names with control characters ----------------------------------------------------

// The lines of a command's output, each checked to hold no control character: a name's line
// end, carriage return or escape would break a table's rows or drive the terminal.
std::vector<std::string> PrintableLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        for (const char c : lines.back()) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << lines.back();
        }
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

constexpr const char* kNastyName = "a\nb\x1b[2J\r\a.csv";
constexpr const char* kNastyShown = "a?b?[2J??.csv";

TEST_F(Hostile, AFileNameWithControlCharactersIsMaskedInHistoryImports) {
    const std::string csv = (m_folder / kNastyName).string();
    std::ofstream(csv) << Exported();
    const RunResult imported = Run({"import", csv});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::vector<std::string> said = PrintableLines(imported.out);
    ASSERT_EQ(said.size(), 2u) << imported.out;  // imported, and the columns taken
    EXPECT_EQ(said[0], (m_folder / kNastyShown).string() + ": 436 draws imported into " +
                           m_history.string());

    // One row under the header, in the text and in CSV.
    const RunResult table = Run({"history", "imports"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    const std::vector<std::string> rows = PrintableLines(table.out);
    ASSERT_EQ(rows.size(), 2u) << table.out;
    EXPECT_TRUE(rows[1].starts_with(std::string(kNastyShown) + "  ")) << rows[1];
    const RunResult csvTable = Run({"--format", "csv", "history", "imports"});
    const std::vector<std::string> csvRows = PrintableLines(csvTable.out);
    ASSERT_EQ(csvRows.size(), 2u) << csvTable.out;
    EXPECT_TRUE(csvRows[1].starts_with(std::string(kNastyShown) + ",")) << csvRows[1];
    // JSON escapes every control character: it carries the name as it is.
    const RunResult json = Run({"--format", "json", "history", "imports"});
    EXPECT_EQ(PrintableLines(json.out).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(json.out)["imports"][0]["file"], kNastyName);
}

// Every message that names a file: a problem of its lines, a file that is not there, an export
// to it, a history of that name that cannot be read.
TEST_F(Hostile, AFileNameWithControlCharactersIsMaskedInEveryMessage) {
    const fs::path bad = m_folder / kNastyName;
    std::ofstream(bad) << "1 2 3 4 99\n";
    const RunResult problems = Run({"import", bad.string()});
    EXPECT_EQ(problems.exitCode, 1);
    for (const std::string& line : PrintableLines(problems.err)) {
        EXPECT_TRUE(Holds(line, (m_folder / kNastyShown).string() + ":")) << line;
    }
    fs::remove(bad);

    const RunResult missing = Run({"import", bad.string()});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(PrintableLines(missing.err).size(), 1u) << missing.err;
    EXPECT_TRUE(Holds(missing.err, (m_folder / kNastyShown).string() + ": cannot be read"))
        << missing.err;

    const RunResult exported = Run({"export", bad.string()});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_EQ(PrintableLines(exported.err).size(), 1u) << exported.err;
    EXPECT_TRUE(Holds(exported.err, "exported to " + (m_folder / kNastyShown).string()));

    // A history of that name that is no history: the store's own message names it.
    m_history = bad;
    const RunResult notHistory = Run({"report", "draws"});
    EXPECT_EQ(notHistory.exitCode, 1);
    ASSERT_EQ(PrintableLines(notHistory.err).size(), 1u) << notHistory.err;
    EXPECT_TRUE(Holds(notHistory.err, (m_folder / kNastyShown).string())) << notHistory.err;
}

// The length of the text must not be mistaken for the size of the number: leading zeros do not
// count towards an overflow.
TEST_F(Hostile, LeadingZerosBeyondNineDigitsAreStillTheNumber) {
    const RunResult padded = Run({"--format", "json", "report", "regression", "--number",
                                  "0000000000000000000000000000007"});
    ASSERT_EQ(padded.exitCode, 0) << padded.err;
    const RunResult plain = Run({"--format", "json", "report", "regression", "--number", "7"});
    // The whole outputs are compared, so the padded spelling may not show anywhere in the report
    // either.
    EXPECT_EQ(padded.out, plain.out);
    EXPECT_EQ(nlohmann::json::parse(padded.out)["number"], 7);
}

}  // namespace
}  // namespace kelvara
