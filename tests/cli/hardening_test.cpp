// Failures that must not pass for success and files that must not be replaced: standard
// output that cannot be written, a full disk, links, FIFOs and devices as targets, a FIFO or a
// file: name as the history, a display that does not answer, and a CSV of any size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    return test_support::ReadBytes(file.string());
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// No file in the child may grow past `bytes`; the write fails with EFBIG, as on a full disk.
test_support::ChildSetup FileSizeLimit(rlim_t bytes) {
    // The limit is captured by value, because the returned setup runs after this function has
    // ended.
    return [bytes] {
        // The default action of SIGXFSZ kills the process. Ignored, it lets the write return
        // EFBIG, and an ignored signal stays ignored across exec.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are equal, so an unprivileged child cannot raise its own limit
        // again.
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Makes the file at the path the child's standard output, creating it or emptying it first. After
// dup2 the first descriptor is a spare and is closed.
test_support::ChildSetup StdoutTo(const std::string& path) {
    return [path] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    };
}

// Gives each test its own temporary folder with the history's path inside it. The history file
// does not exist until a command makes it, so a test that needs a stored one calls MakeHistory
// first.
class Hardening : public testing::Test {
  protected:
    // The history option goes in front of the arguments, so callers pass the command, or other
    // options followed by the command. The setup changes the child only; the next Run starts
    // without its limit or redirection.
    RunResult Run(std::vector<std::string> arguments, const test_support::ChildSetup& setup = {}) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        return RunKelvara(arguments, {}, setup);
    }
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    void MakeHistory() { ASSERT_EQ(Run({"add", "1", "2", "3", "4", "5"}).exitCode, 0); }
    // Takes the export from standard output, as the reference that files written by export are
    // compared with.
    std::string Exported() { return Run({"export"}).out; }
    // Only the named files are in the folder: no temporary file was left behind.
    void ExpectOnly(std::set<std::string> names) {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            found.insert(entry.path().filename().string());
        }
        // SQLite may keep its write-ahead log and shared-memory file beside the history, so these
        // are allowed. The check runs one way: a file outside the set fails, but a listed file
        // that is absent does not.
        names.insert({"history.sqlite3", "history.sqlite3-wal", "history.sqlite3-shm"});
        for (const auto& name : found) EXPECT_TRUE(names.count(name)) << name << " was left";
    }

    // Members are initialised in the order of declaration, and each of the next two paths is built
    // from the one before, so this order must stay.
    test_support::TempFolder m_temp;
    fs::path m_folder = m_temp.Path();
    fs::path m_history = m_folder / "history.sqlite3";
};

struct OutputCase {
    const char* name;
    std::vector<std::string> arguments;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in messages
    // instead of its raw bytes.
    friend void PrintTo(const OutputCase& row, std::ostream* os) { *os << row.name; }
};

class StandardOutput : public Hardening, public testing::WithParamInterface<OutputCase> {};

// On the built-in history: a stored one could not even be read under the size limit.
TEST_P(StandardOutput, ThatCannotBeWrittenIsAFailureWithItsReason) {
    // Every write to /dev/full fails with ENOSPC. It is missing on some systems, where only the
    // size limit below is tested.
    if (fs::exists("/dev/full")) {
        const RunResult full = Run(GetParam().arguments, StdoutTo("/dev/full"));
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_TRUE(Holds(full.err, "standard output: No space left on device")) << full.err;
    }
    // A file that may not grow: the same failure on any machine.
    const std::string file = (m_folder / "out.txt").string();
    // Redirects standard output to a regular file and then caps files at 100 bytes, so longer
    // output fails part way. Capturing by reference works because Run has finished with the setup
    // before the file name goes out of scope.
    const auto setup = [&] {
        StdoutTo(file)();
        FileSizeLimit(100)();
    };
    const RunResult limited = Run(GetParam().arguments, setup);
    EXPECT_EQ(limited.exitCode, 1) << limited.err;
    // Only the beginning of the reason is looked for. The limit may cut standard error too, and
    // the message up to "File too large" takes 56 bytes, while the full one with its bracket would
    // pass 100.
    EXPECT_TRUE(Holds(limited.err, "standard output: File too large")) << limited.err;
}

// The limit named: with room for the message in standard error, which the limit holds too.
TEST_F(Hardening, StandardOutputPastTheFileSizeLimitNamesIt) {
    const std::string file = (m_folder / "out.txt").string();
    const RunResult limited = Run({"report", "draws"}, [&] {
        StdoutTo(file)();
        FileSizeLimit(4096)();
    });
    EXPECT_EQ(limited.exitCode, 1) << limited.err;
    // The whole text is compared here, so any change of wording, or a second line, fails the test.
    EXPECT_EQ(limited.err,
              "kelvara: cannot write to standard output: File too large (the file size limit of "
              "this process, ulimit -f, is 4096 bytes)\n");
}

// The last argument turns each row's name into the end of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, StandardOutput,
                         testing::Values(OutputCase{"Export", {"export"}},
                                         OutputCase{"ExportByDash", {"export", "-"}},
                                         OutputCase{"ReportDraws", {"report", "draws"}},
                                         OutputCase{"Check", {"check", "1", "2", "3", "4", "5"}},
                                         OutputCase{"Help", {"--help"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A change whose report cannot be written is still stored: the failure says so, so that a
// script does not make it again.
struct StoredCase {
    const char* name;
    std::vector<std::vector<std::string>> before;  // the changes made first
    std::vector<std::string> change;
    std::vector<std::string> said;  // the message holds each, with HISTORY for the history's name
    int index;                      // the draw changed, and the numbers it then holds
    std::vector<int> numbers;
    friend void PrintTo(const StoredCase& row, std::ostream* os) { *os << row.name; }
};

class ChangeReport : public Hardening, public testing::WithParamInterface<StoredCase> {};

// Makes the earlier changes normally, then runs the tested change with standard output on
// /dev/full. The command must fail with one line saying what was stored, and a later report must
// show that it really was.
TEST_P(ChangeReport, ThatCannotBeWrittenSaysTheChangeWasStored) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const StoredCase& c = GetParam();
    for (const char* format : {"text", "json"}) {
        // Each format starts from no stored history, otherwise the second pass would add draw 437
        // where 436 is expected. The log and shared-memory file go too, since they belong to the
        // removed database. Removing a file that is not there is no error.
        fs::remove(m_history);
        fs::remove(m_history.string() + "-wal");
        fs::remove(m_history.string() + "-shm");
        for (const auto& before : c.before) ASSERT_EQ(Run(before).exitCode, 0) << before[0];
        std::vector<std::string> change = c.change;
        // Run later puts the history option before this, giving --history, --format and then the
        // command.
        change.insert(change.begin(), {"--format", format});
        const RunResult result = Run(change, StdoutTo("/dev/full"));
        EXPECT_EQ(result.exitCode, 1) << format;
        // One line feed means a message of one line, for json as well as for text.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Taken by value, since the placeholder is replaced in the copy and the parameter must
        // stay intact for the second format. The 7 below is the length of HISTORY.
        for (std::string said : c.said) {
            if (const std::size_t at = said.find("HISTORY"); at != std::string::npos) {
                said.replace(at, 7, m_history.string());
            }
            EXPECT_TRUE(Holds(result.err, said)) << format << ": " << result.err;
        }
        EXPECT_TRUE(Holds(result.err, "; but standard output could not be written: No space left"))
            << result.err;

        const std::string index = std::to_string(c.index);
        // Reads the draw back in a fresh process with a working standard output, limited to the
        // one draw by equal bounds.
        const RunResult stored =
            Run({"--format", "csv", "report", "draws", "--from", index, "--to", index});
        std::string numbers;
        // For the numbers 1 to 5 this builds ",1,2,3,4,5". The comma added in the check below
        // keeps a last number 5 from matching 50, and the line feed before the index makes it the
        // start of a row.
        for (int n : c.numbers) numbers += "," + std::to_string(n);
        EXPECT_TRUE(Holds(stored.out, "\n" + index + ",")) << stored.out;
        EXPECT_TRUE(Holds(stored.out, numbers + ",")) << stored.out;
    }
}

// These two serve both as the tested change and as the earlier changes of other cases. The first
// draw added is expected to be 436, so 430 is a draw that exists already and can be corrected.
const std::vector<std::string> kAdd = {"add", "1", "2", "3", "4", "5"};
const std::vector<std::string> kSet = {"set", "430", "6", "7", "8", "9", "10"};

// The message for Set is given in two parts because the draw's former numbers stand between them.
// Undo expects 5 19 23 30 31, the numbers draw 430 held before kSet changed it.
INSTANTIATE_TEST_SUITE_P(
    Commands, ChangeReport,
    testing::Values(
        StoredCase{"Add",
                   {},
                   kAdd,
                   {"kelvara: draw 436 (1 2 3 4 5 on 1997-02-27) was stored in HISTORY; "},
                   436,
                   {1, 2, 3, 4, 5}},
        StoredCase{"AddWithADate",
                   {kAdd},
                   {"add", "6", "7", "8", "9", "10", "--date", "1997-03-04"},
                   {"kelvara: draw 437 (6 7 8 9 10 on 1997-03-04) was stored in HISTORY; "},
                   437,
                   {6, 7, 8, 9, 10}},
        StoredCase{"Set",
                   {kAdd},
                   kSet,
                   {"kelvara: draw 430 was changed from ", " to 6 7 8 9 10 in HISTORY"},
                   430,
                   {6, 7, 8, 9, 10}},
        StoredCase{"Undo",
                   {kAdd, kSet},
                   {"history", "undo"},
                   {"kelvara: the correction of draw 430 was taken back in HISTORY"},
                   430,
                   {5, 19, 23, 30, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three renders: one stopped by the size limit, which must leave the old file whole; one into a
// device; and one without a limit, which must replace the old picture.
TEST_F(Hardening, RenderThatCannotWriteKeepsTheOldPictureAndFails) {
    const fs::path picture = m_folder / "view.png";
    std::ofstream(picture) << "the old picture";
    const RunResult failed =
        Run({"render", "main", "--output", picture.string()}, FileSizeLimit(1000));
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_TRUE(Holds(failed.err, picture.string() + ": cannot be written: File too large"))
        << failed.err;
    // The old text is shorter than the limit, so a picture written straight over it would show
    // here as changed bytes.
    EXPECT_EQ(ReadBytes(picture), "the old picture");
    ExpectOnly({"view.png"});

    if (fs::exists("/dev/full")) {
        const RunResult full = Run({"render", "main", "--output", "/dev/full"});
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_TRUE(Holds(full.err, "No space left on device")) << full.err;
        // Still a character device: the failed render did not put a regular file in its place.
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    const RunResult written = Run({"render", "main", "--output", picture.string()});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the offset of one.
    EXPECT_EQ(ReadBytes(picture).substr(1, 3), "PNG");
}

TEST_F(Hardening, ExportThroughALinkWritesItsTargetAndKeepsItsMode) {
    MakeHistory();
    const fs::path target = m_folder / "draws.csv";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // The link's target is relative and is resolved from the folder the link is in, not from the
    // working directory.
    fs::create_symlink("draws.csv", m_folder / "link.csv");
    // A hard link shares the target's contents. Had the export renamed a new file over draws.csv,
    // same.csv would still read "old".
    fs::create_hard_link(target, m_folder / "same.csv");

    const RunResult result = Run({"export", (m_folder / "link.csv").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(m_folder / "link.csv"));
    EXPECT_EQ(ReadBytes(target), Exported());
    EXPECT_EQ(ReadBytes(m_folder / "same.csv"), Exported());  // the hard link still shares it
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    ExpectOnly({"draws.csv", "link.csv", "same.csv"});
}

TEST_F(Hardening, ExportReplacesARegularFileWholeWithItsModeAndANewFileByTheUmask) {
    MakeHistory();
    const fs::path kept = m_folder / "kept.csv";
    std::ofstream(kept) << "old";
    // With the usual umask 0022 a new file would get 0644, so finding 0640 afterwards shows that
    // the mode was carried over.
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    ASSERT_EQ(Run({"export", kept.string()}).exitCode, 0);
    EXPECT_EQ(ReadBytes(kept), Exported());
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The mask can be read only by setting another one, so the second call puts the old one back
    // at once. The child inherits it: with 0022 the new file is expected to have 0666 & ~0022,
    // which is 0644.
    const mode_t mask = umask(0022);
    umask(mask);
    const fs::path fresh = m_folder / "new.csv";
    ASSERT_EQ(Run({"export", fresh.string()}).exitCode, 0);
    EXPECT_EQ(static_cast<mode_t>(fs::status(fresh).permissions() & fs::perms::mask), 0666 & ~mask);
    ExpectOnly({"kept.csv", "new.csv"});
}

TEST_F(Hardening, ExportIntoAFifoWritesIntoItAndLeavesItAFifo) {
    MakeHistory();
    const fs::path fifo = m_folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path received = m_folder / "received";
    // Opening a FIFO normally blocks until its other end is opened too, so the reader has to be a
    // process of its own, started before the export runs.
    const pid_t reader = fork();
    if (reader == 0) {
        std::ifstream in(fifo, std::ios::binary);
        // The output stream is a temporary, closed and flushed at the end of this statement, so
        // the bytes are in the file before _exit, which runs no destructors.
        std::ofstream(received, std::ios::binary) << in.rdbuf();
        // Leaves without the exit handlers and the buffered output copied from the test process,
        // which would otherwise run or appear twice.
        _exit(0);
    }
    const RunResult result = Run({"export", fifo.string()});
    int status = 0;
    // The received file is complete only once the reader has ended, so this wait comes before the
    // comparison.
    waitpid(reader, &status, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(ReadBytes(received), Exported());
}

TEST_F(Hardening, ExportRefusesAFolder) {
    MakeHistory();
    fs::create_directory(m_folder / "folder");
    const RunResult result = Run({"export", (m_folder / "folder").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.err, "is a folder")) << result.err;
    EXPECT_TRUE(fs::is_empty(m_folder / "folder"));
}

// Tries a command that only reads and one that writes. Both must name the FIFO as the cause, say
// nothing of a repair, and leave the FIFO in place.
TEST_F(Hardening, AFifoAsTheHistoryIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(m_history.c_str(), 0600), 0);
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"report", "draws"}, {"add", "1", "2", "3", "4", "5"}}) {
        const RunResult result = Run(command);
        EXPECT_EQ(result.exitCode, 1) << command[0];
        EXPECT_TRUE(Holds(result.err, m_history.string() + ": is a FIFO")) << result.err;
        EXPECT_FALSE(Holds(result.err, "repaired")) << result.err;
    }
    EXPECT_TRUE(fs::is_fifo(m_history));
}

TEST_F(Hardening, AHistoryNamedFileColonIsThatFileNotAUri) {
    // Relative names are what SQLite would read as URIs, so the child runs in the folder.
    const fs::path here = fs::current_path();
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // because an ASSERT that fails returns at once and would leave later tests in this folder.
    fs::current_path(m_folder);
    const RunResult real =
        RunKelvara({"--history", "real.sqlite3", "add", "1", "2", "3", "4", "5"});
    // Read as a URI, this name would mean real.sqlite3, and the draw would become 437 there. As a
    // plain file name it starts a second history, whose first added draw is 436 again.
    const RunResult added =
        RunKelvara({"--history", "file:real.sqlite3", "add", "6", "7", "8", "9", "10"});
    const RunResult report = RunKelvara(
        {"--history", "file:real.sqlite3", "report", "draws", "--from", "436", "--format", "csv"});
    fs::current_path(here);
    ASSERT_EQ(real.exitCode, 0) << real.err;
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_TRUE(fs::exists(m_folder / "file:real.sqlite3"));
    // The long date is in quotes because it contains a comma itself.
    EXPECT_TRUE(Holds(report.out, "436,1997-02-27,\"Thursday February 27, 1997\",6,7,8,9,10"))
        << report.out;
    // The file real.sqlite3 holds only its own draw.
    const RunResult plain = RunKelvara({"--history", (m_folder / "real.sqlite3").string(), "report",
                                        "draws", "--from", "436", "--format", "csv"});
    EXPECT_TRUE(Holds(plain.out, ",1,2,3,4,5,437\n")) << plain.out;
    // Neither new history may leave a file with ".new-" in its name in the folder.
    for (const auto& entry : fs::directory_iterator(m_folder)) {
        EXPECT_FALSE(Holds(entry.path().filename().string(), ".new-")) << entry.path();
    }
}

// A history that cannot grow must be reported as the limit's doing, not as a full disk or a
// damaged file. The same add without the limit then succeeds, which shows that the history is
// still usable.
TEST_F(Hardening, AFileSizeLimitIsNamedAndTheSoundFileIsNotCalledDamaged) {
    MakeHistory();
    const RunResult full = Run({"add", "6", "7", "8", "9", "10"}, FileSizeLimit(512));
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(Holds(full.err,
                      "(File too large); the file size limit (ulimit -f) of 512 bytes "
                      "was reached"))
        << full.err;
    EXPECT_FALSE(Holds(full.err, "the disk is full")) << full.err;
    EXPECT_FALSE(Holds(full.err, "repaired")) << full.err;
    const RunResult freed = Run({"add", "6", "7", "8", "9", "10"});
    EXPECT_EQ(freed.exitCode, 0) << freed.err;
}

// Under a file size limit smaller than SQLite's shared-memory file (32 KiB), a stored history
// cannot even be opened: every command that fails says the limit was reached, never that the
// disk is full, and leaves the history as it was.
struct LimitedCase {
    const char* name;
    std::vector<std::string> arguments;  // "CSV" stands for a file of the history's export
    friend void PrintTo(const LimitedCase& row, std::ostream* os) { *os << row.name; }
};

class UnderAFileSizeLimit : public Hardening, public testing::WithParamInterface<LimitedCase> {};

// Runs the command under two limits against one history and compares the export from before with
// the one after both.
TEST_P(UnderAFileSizeLimit, TheFailureNamesTheLimit) {
    MakeHistory();
    // Leaves a correction in the history, so that the Undo case has something to take back and
    // fails for the limit alone.
    ASSERT_EQ(Run({"set", "430", "6", "7", "8", "9", "10"}).exitCode, 0);
    const std::string before = Exported();
    const fs::path csv = m_folder / "draws.csv";
    // The import case reads the history's own export, so its input is a CSV the program itself
    // wrote.
    std::ofstream(csv) << before;
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& word : arguments) {
        if (word == "CSV") word = csv.string();
    }
    // Both limits are below the 32768 bytes of the shared-memory file. The history is not rebuilt
    // between them, since a failed command must not change it.
    for (const rlim_t limit : {rlim_t{8192}, rlim_t{24576}}) {
        const RunResult limited = Run(arguments, FileSizeLimit(limit));
        EXPECT_EQ(limited.exitCode, 1) << limited.err;
        EXPECT_EQ(std::count(limited.err.begin(), limited.err.end(), '\n'), 1) << limited.err;
        EXPECT_TRUE(Holds(limited.err, "File too large")) << limited.err;
        EXPECT_TRUE(Holds(limited.err, "the file size limit (ulimit -f) of " +
                                           std::to_string(limit) + " bytes was reached"))
            << limited.err;
        EXPECT_FALSE(Holds(limited.err, "the disk is full")) << limited.err;
    }
    // Read without a limit, the history must give the same bytes, with both the added draw and the
    // correction in them.
    EXPECT_EQ(Exported(), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnderAFileSizeLimit,
                         testing::Values(LimitedCase{"Add", {"add", "6", "7", "8", "9", "10"}},
                                         LimitedCase{"Set",
                                                     {"set", "431", "6", "7", "8", "9", "10"}},
                                         LimitedCase{"Undo", {"history", "undo"}},
                                         LimitedCase{"Import", {"import", "CSV"}},
                                         LimitedCase{"ReportDraws", {"report", "draws"}},
                                         LimitedCase{"Check", {"check", "1", "2", "3", "4", "5"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first change makes the history; past the limit the cause is named there too, and no
// history is left behind.
TEST_F(Hardening, ANewHistoryPastTheFileSizeLimitNamesTheLimit) {
    // No MakeHistory here: the add itself has to create the file, and it must not remain after the
    // failure.
    const RunResult limited = Run({"add", "6", "7", "8", "9", "10"}, FileSizeLimit(8192));
    EXPECT_EQ(limited.exitCode, 1) << limited.err;
    EXPECT_TRUE(Holds(limited.err, "the file size limit (ulimit -f) of 8192 bytes was reached"))
        << limited.err;
    EXPECT_FALSE(fs::exists(m_history));
}

TEST_F(Hardening, ImportOfAFolderSaysItIsAFolder) {
    const RunResult result = Run({"import", m_folder.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.err, m_folder.string() + ": is a folder")) << result.err;
    EXPECT_FALSE(fs::exists(m_history));
}

// Far less than the file: the reader holds one line and the draws.
constexpr long kMostResidentKb = 50 * 1024;

// GCC announces the sanitizer by a macro, Clang by __has_feature. The second test is nested
// because a compiler without __has_feature could not parse it in the same condition. Shadow memory
// raises the resident size, so the memory checks are skipped under the sanitizer.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST_F(Hardening, AHugeSparseCsvStopsAtItsFirstLineInLittleMemory) {
    const fs::path csv = m_folder / "huge.csv";
    {
        // Opened only to set the length. The block closes the file before the import reads it.
        const int fd = open(csv.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Extending by ftruncate leaves a hole, which reads as zeros and takes hardly any disk
        // space where the file system supports it. The shift is done in off_t because 2 << 30 is
        // 2147483648, one more than a 32-bit int can hold.
        ASSERT_EQ(ftruncate(fd, off_t{2} << 30), 0);  // 2 GB of zero bytes, no line end
        close(fd);
    }
    const RunResult result = Run({"import", csv.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.err, csv.string() + ":1: the line is longer than")) << result.err;
    if (!UnderAddressSanitizer()) {
        EXPECT_LT(result.maxResidentKb, kMostResidentKb);
    }
    EXPECT_FALSE(fs::exists(m_history));
}

TEST_F(Hardening, ACsvPastTheLastDrawStopsThereInLittleMemory) {
    const fs::path csv = m_folder / "long.csv";
    {
        std::ofstream out(csv);
        // One draw a line and no header, so line and draw numbers agree. The first line refused is
        // 28001, which leaves 11999 lines that must not be reported.
        for (int i = 0; i < 40000; ++i) out << "1 2 3 4 5\n";
    }
    const RunResult result = Run({"import", csv.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Holds(result.err, csv.string() + ":28001: draw 28001 of the file is more than"))
        << result.err;
    // One error past the limit is enough; a message for the next line would mean the reader went
    // on.
    EXPECT_FALSE(Holds(result.err, ":28002:")) << result.err;
    if (!UnderAddressSanitizer()) {
        EXPECT_LT(result.maxResidentKb, kMostResidentKb);
    }
}

// A display number with no X server behind it on this machine.
std::string FreeDisplay() {
    // A local X server has its socket at this path, so a missing one marks a free number: if X77
    // exists and X78 does not, the result is ":78". When all from 77 to 199 are taken, the last is
    // returned anyway.
    for (int n = 77; n < 200; ++n) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    }
    return ":199";
}

// Starts the program with no command, once for X and once for Wayland. RunKelvara is called
// directly, so the history's path comes through the environment instead of the option that Run
// adds.
TEST_F(Hardening, ADisplayThatDoesNotAnswerIsNamedAndExitsOne) {
    const std::string display = FreeDisplay();
    // Only DISPLAY names a display here, so a Wayland session or platform choice on the test
    // machine cannot take its place.
    const RunResult x = RunKelvara(
        {}, {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "DISPLAY=" + display,
             "XDG_RUNTIME_DIR=" + m_folder.string(), "KELVARA_HISTORY=" + m_history.string()});
    EXPECT_EQ(x.exitCode, 1) << x.err;
    EXPECT_TRUE(Holds(x.err, "cannot open the X display " + display)) << x.err;

    // A Wayland display name is looked up as a socket in XDG_RUNTIME_DIR. That is the test's own
    // folder, where nothing has made a socket of this name.
    const RunResult wayland = RunKelvara(
        {}, {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=kelvara-nobody",
             "XDG_RUNTIME_DIR=" + m_folder.string(), "KELVARA_HISTORY=" + m_history.string()});
    EXPECT_EQ(wayland.exitCode, 1) << wayland.err;
    EXPECT_TRUE(Holds(wayland.err, "cannot open the Wayland display kelvara-nobody"))
        << wayland.err;
}

}  // namespace
}  // namespace kelvara
