// The store under crashes, read-only files and full disks, each in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"
#include "support/as_nobody.h"

namespace kelvara {
namespace {

using test_support::LoadOk;
using test_support::ReadBytes;
using test_support::SeededDraw;
using test_support::TempFolder;
using test_support::UserVersionOf;

struct ChildResult {
    // WEXITSTATUS gives 0 to 255, so -1 cannot be mistaken for a code that a child returned.
    int exitCode = -1;
    std::string text;  // what the child wrote to its report pipe
};

// Runs `body` in a forked child; the child's exit code is the body's result. The body writes
// its findings to the descriptor it is given.
ChildResult RunInChild(const std::function<int(int reportFd)>& body) {
    // The pipe has to exist before the fork so that both processes share it. Each side then closes
    // the end it does not use.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // _exit skips the destructors and exit handlers inherited from the parent. The child
        // therefore neither cleans up objects that the parent still owns nor goes on running the
        // test program after the body.
        _exit(body(fds[1]));
    }
    // With the parent's copy of the write end still open, the read loop below would never see end
    // of file and the test would hang.
    close(fds[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.text.append(buffer, n);
    // Reading to the end comes before waitpid on purpose: a child with more to say than the pipe
    // holds would block in write while the parent waited for its exit.
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal is mapped the way shells do it: SIGKILL, signal 9, becomes 137. No body
    // returns a code that high, so the two kinds of ending stay apart.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void Report(int fd, const std::string& text) {
    // 90 lies outside the codes the child bodies return, 0 and 10 to 14, so a broken report pipe
    // can be told from a failed check.
    if (write(fd, text.data(), text.size()) < 0) _exit(90);
}

// Repeats in memory what CommitDraw did in the child: an index equal to the draw count appends,
// another one replaces the draw there. The crash test uses it to keep its model in step without
// going through a store.
void Apply(DrawHistory& history, DrawIndex index, const DrawRecord& record) {
    if (index == history.DrawCount()) {
        history.AppendDraw(record);
    } else {
        history.ReplaceDraw(index, record);
    }
}

// Change k of the crash child: two appends, then a replacement among the last 200 draws.
std::pair<DrawIndex, DrawRecord> ChangeFor(unsigned k, int drawCount) {
    // The result depends on k and the draw count alone. The parent can therefore rebuild the
    // child's change from the reported number, as long as its model holds as many draws as the
    // child's history did.
    const DrawRecord record = SeededDraw(k + 1000);
    // The offset k * 7 % 200 runs from 0 to 199, so the history needs at least 200 draws. Starting
    // from 436 draws, changes 0 and 1 append and make 438; change 2 has offset 14 and replaces
    // index 423. After two more appends, change 5 has offset 35 and replaces index 440 - 1 - 35 =
    // 404.
    if (k % 3 == 2) return {drawCount - 1 - static_cast<int>(k * 7 % 200), record};
    return {drawCount, record};
}

// Changes the history in a loop, reporting the number of each change once it is committed.
[[noreturn]] void RunChangingChild(const std::filesystem::path& file, unsigned firstChange,
                                   int reportFd) {
    // The store is made after the fork, since a SQLite connection must not be carried from one
    // process into another.
    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    if (!load.Ok()) _exit(3);
    DrawHistory history = std::move(*load.history);
    // The loop has no end of its own: the process stops by SIGKILL or by one of the exit codes 3,
    // 4 and 5, which the parent prints when it finds that the child was not killed.
    for (unsigned k = firstChange;; ++k) {
        const auto [index, record] = ChangeFor(k, history.DrawCount());
        // The commit must come before the report. A number in the pipe then proves a finished
        // commit, and at most one committed change can be unreported when the kill lands.
        if (!CommitDraw(store, history, index, record).Ok()) _exit(4);
        // A write this small to a pipe is atomic, so a kill leaves either the whole number or
        // nothing, and the parent never reads half of one.
        if (write(reportFd, &k, sizeof k) != sizeof k) _exit(5);
    }
}

// The parent keeps a model of the history and replays in it the change numbers that each killed
// child reported. After each kill the file must equal the model, or the model plus the single
// change whose report was cut off. File and model carry over from run to run, so later runs also
// start from files that earlier kills left behind.
TEST(StoreCrashSafety, EveryReportedChangeSurvivesSigkill) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    DrawHistory model = BuiltInHistory();
    unsigned committed = 0;
    // The fixed seed repeats the sequence of delays from one test run to the next, although the
    // point each kill reaches still depends on scheduling.
    std::mt19937 random(20240601);
    constexpr int kKills = 60;
    for (int run = 0; run < kKills; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // The function does not return, so the child cannot fall through into the parent's
            // half of the loop. It starts at the first change that the model does not hold yet.
            RunChangingChild(file, committed, fds[1]);
        }
        close(fds[1]);
        // The kill lands at a random moment after the child's first commit, however slow this
        // machine is: waiting for that report keeps every run making progress.
        unsigned k = 0;
        // This blocks until the first report arrives. If the child ends without one, its write end
        // closes and read returns 0 instead of waiting on.
        const bool firstReported = read(fds[0], &k, sizeof k) == sizeof k;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, its file locks are gone and nothing more can enter the pipe,
        // so the reports and the file can be compared at rest. The assertions wait until here so
        // that a failing one leaves no child running.
        waitpid(child, &status, 0);
        ASSERT_TRUE(firstReported) << "run " << run << ": the child committed nothing";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended by itself with " << WEXITSTATUS(status);

        // The first pass uses the number already read above. The later ones drain what the child
        // wrote before it died, which stays readable in the pipe until end of file.
        for (bool more = true; more; more = read(fds[0], &k, sizeof k) == sizeof k) {
            // Reports must count up without a gap or a repeat, also across runs, because each
            // child starts at the committed count it was given.
            ASSERT_EQ(k, committed);
            const auto [index, record] = ChangeFor(k, model.DrawCount());
            Apply(model, index, record);
            ++committed;
        }
        close(fds[0]);

        SqliteDrawStore check(file);
        HistoryLoad load = check.Load();
        ASSERT_TRUE(load.Ok()) << "run " << run << ": " << load.error;
        if (*load.history != model) {
            // Killed between its commit and its report: exactly one change more is there.
            const auto [index, record] = ChangeFor(committed, model.DrawCount());
            Apply(model, index, record);
            ++committed;
            ASSERT_EQ(*load.history, model) << "run " << run << " lost or mangled a change";
        }
    }
    // The number of changes reached varies with the speed of the machine, so it is recorded and
    // not compared with a fixed value.
    RecordProperty("committed_changes", static_cast<int>(committed));
    EXPECT_GT(committed, 0u);
}

// A stored history of the built-in draws and one more.
DrawHistory MakeStored(const std::filesystem::path& file) {
    // In a folder without a history file, Load gives the 436 built-in draws, indices 0 to 435.
    // Index 436 is therefore an append, and the returned history has 437 draws.
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    EXPECT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    return history;
}

// The full disk is imitated by a limit on file size, which ends with the child and does not touch
// the parent's later check. One commit succeeds before the limit is set; the append and the import
// after it must both fail and leave the stored draws as they were.
TEST(StoreFailure, FullDiskReportsAndKeepsTheHistory) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file);

    const ChildResult result = RunInChild([&](int fd) {
        SqliteDrawStore store(file);
        DrawHistory history = *store.Load().history;
        // A commit without the limit shows first that this store can write, so the failures below
        // come from the limit.
        if (!CommitDraw(store, history, 437, SeededDraw(2)).Ok()) return 10;
        // From here on no file may grow past its present size: the disk is full.
        signal(SIGXFSZ, SIG_IGN);
        // One page: the write-ahead log of the next change cannot hold its first frame.
        const auto limit = static_cast<rlim_t>(4096);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG, "File too large", where
        // the signal would otherwise end the child. The log has a 32-byte header and each frame
        // adds 24 bytes to its page, so with pages of 4096 bytes the first frame would end at byte
        // 4152. The report pipe is no regular file and stays usable.
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 11;

        const DrawHistory was = history;
        const StoreOutcome appended = CommitDraw(store, history, 438, SeededDraw(3));
        // Equal draws at different indices will do here, since the import is meant to fail for its
        // size and not for its content.
        std::vector<DrawRecord> imported(5000, SeededDraw(4));
        const StoreOutcome import = store.ReplaceHistory(imported);
        // The line break separates the two reasons: the parent cuts the text there to examine the
        // append's reason by itself.
        Report(fd, appended.reason + "\n" + import.reason);
        if (appended.status != StoreStatus::Failed || import.status != StoreStatus::Failed) {
            return 12;
        }
        return history == was ? 0 : 13;
    });
    EXPECT_EQ(result.exitCode, 0) << result.text;
    // Both reasons name the file and the refused write: SQLite calls it "disk I/O error" or
    // "database or disk is full", the system "File too large".
    const std::string appendedReason = result.text.substr(0, result.text.find('\n'));
    EXPECT_EQ(appendedReason.rfind(file.string() + ": ", 0), 0u) << result.text;
    EXPECT_NE(appendedReason.find("(File too large)"), std::string::npos) << result.text;
    // The reason is the failure's own, never SQLite's word for a call that succeeded.
    EXPECT_EQ(result.text.find("not an error"), std::string::npos) << result.text;

    // The 436 built-in draws, the one from MakeStored and the one committed before the limit make
    // 438. Neither the refused append nor anything of the import may show.
    DrawHistory expected = BuiltInHistory();
    expected.AppendDraw(SeededDraw(1));
    expected.AppendDraw(SeededDraw(2));
    SqliteDrawStore check(file);
    const HistoryLoad load = check.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(*load.history, expected);
    // An import that failed must not leave a backup behind, as if a history had been replaced.
    EXPECT_FALSE(std::filesystem::exists(check.BackupFile()));
}

// The customary id of the unprivileged user on Linux, used below for both user and group.
constexpr uid_t kNobody = 65534;

// Root ignores permission bits: a child that checks them gives up root first.
bool BecomeNobody() {
    // For a user other than root the first operand already gives true and nothing is changed. For
    // root the order matters, as setgid would be refused once setuid had taken effect.
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

// A failed ASSERT leaves just this function, and the calling test goes on. For a user other than
// root there is nothing to do, because the files are that user's own already.
void GiveToNobody(const std::filesystem::path& path) {
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ReadOnlyChangeCase {
    const char* name;
    bool version1;  // a file of version 1, which a change first copies and upgrades
    friend void PrintTo(const ReadOnlyChangeCase& row, std::ostream* os) { *os << row.name; }
};

class ReadOnlyHistory : public testing::TestWithParam<ReadOnlyChangeCase> {};

// As a user who may not write the history (mode 444) in a folder of their own: every change
// fails with the cause, and leaves nothing beside the file (no -wal or -shm of the file's
// mode, no backup); once the user may write it again, the next change succeeds.
TEST_P(ReadOnlyHistory, AChangeThatMayNotWriteLeavesNothingAndTheNextOneIsFree) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    DrawHistory stored = BuiltInHistory();
    if (GetParam().version1) {
        test_support::MakeDatabase(file, stored.DrawArchive());
    } else {
        stored = MakeStored(file);
    }
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    GiveToNobody(folder.Path());
    GiveToNobody(file);
    if (const auto why = test_support::NobodyCannotReach(file)) GTEST_SKIP() << *why;
    const std::string before = ReadBytes(file);

    const ChildResult result = RunInChild([&](int fd) {
        if (!BecomeNobody()) return 10;
        if (chmod(file.c_str(), 0444) != 0) return 11;
        {
            SqliteDrawStore store(file);
            HistoryLoad load = store.Load();
            if (!load.Ok()) {
                Report(fd, load.error);
                return 12;
            }
            DrawHistory history = std::move(*load.history);
            const DrawHistory was = history;
            std::vector<DrawRecord> imported = was.DrawArchive();
            imported.push_back(SeededDraw(4));
            const StoreOutcome outcomes[] = {
                CommitDraw(store, history, history.DrawCount(), SeededDraw(2)),
                CommitDraw(store, history, history.DrawCount() - 1, SeededDraw(3)),
                store.ReplaceHistory(imported)};
            for (const StoreOutcome& outcome : outcomes) {
                Report(fd, outcome.reason + "\n");
                if (outcome.status != StoreStatus::Failed) return 13;
            }
            if (!(history == was)) return 14;
        }
        const std::vector<std::string> left = NamesIn(folder.Path());
        if (left != std::vector<std::string>{"history.sqlite3"} || ReadBytes(file) != before) {
            for (const std::string& name : left) Report(fd, "left: " + name + "\n");
            return 15;
        }
        if (chmod(file.c_str(), 0644) != 0) return 16;
        SqliteDrawStore next(file);
        DrawHistory history = *next.Load().history;
        const StoreOutcome outcome = CommitDraw(next, history, history.DrawCount(), SeededDraw(5));
        Report(fd, outcome.reason);
        return outcome.Ok() ? 0 : 17;
    });
    EXPECT_EQ(result.exitCode, 0) << result.text;
    EXPECT_EQ(result.text.rfind(file.string() + ": ", 0), 0u) << result.text;
    EXPECT_NE(result.text.find("the file may not be written (its permissions)"), std::string::npos)
        << result.text;
    stored.AppendDraw(SeededDraw(5));
    EXPECT_EQ(LoadOk(file), stored);
}

INSTANTIATE_TEST_SUITE_P(Versions, ReadOnlyHistory,
                         testing::Values(ReadOnlyChangeCase{"Version2", false},
                                         ReadOnlyChangeCase{"Version1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreFailure, ReadingAReadOnlyFileLeavesNothingThatBlocksALaterWriter) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const DrawHistory stored = MakeStored(file);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    GiveToNobody(folder.Path());
    GiveToNobody(file);
    if (const auto why = test_support::NobodyCannotReach(file)) GTEST_SKIP() << *why;

    const ChildResult result = RunInChild([&](int fd) {
        if (!BecomeNobody()) return 10;
        if (chmod(file.c_str(), 0444) != 0) return 11;
        {
            SqliteDrawStore reader(file);
            HistoryLoad load = reader.Load();
            if (!load.Ok()) {
                Report(fd, load.error);
                return 12;
            }
        }
        if (chmod(file.c_str(), 0644) != 0) return 13;
        SqliteDrawStore writer(file);
        DrawHistory history = *writer.Load().history;
        const StoreOutcome outcome = CommitDraw(writer, history, 437, SeededDraw(2));
        Report(fd, outcome.reason);
        return outcome.Ok() ? 0 : 14;
    });
    EXPECT_EQ(result.exitCode, 0) << result.text;
    DrawHistory expected = stored;
    expected.AppendDraw(SeededDraw(2));
    SqliteDrawStore check(file);
    EXPECT_EQ(*check.Load().history, expected);
}

// One way in which a history cannot be written although its own mode allows it. The cause "folder"
// is a marker that the test replaces with a sentence holding the real path, which is not known
// until the test runs.
struct ReadOnlyCase {
    const char* name;
    // 0555 lets a user enter and list the folder but not create files such as a -wal in it; 0755
    // lets the owner do that too.
    mode_t folderMode;
    bool foreignIndex;  // a -shm file of another user's beside the history
    const char* cause;  // what the reason must say
};

class ReadOnlyCauseTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyCauseTest, TheReasonNamesTheRealCause) {
    if (GetParam().foreignIndex && geteuid() != 0) GTEST_SKIP() << "needs a second user";
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file);
    GiveToNobody(folder.Path());
    GiveToNobody(file);
    if (const auto why = test_support::NobodyCannotReach(file)) GTEST_SKIP() << *why;
    if (GetParam().foreignIndex) {
        // Another user's program has the history open: its index file is that user's.
        std::filesystem::path shm = file;
        shm += "-shm";
        test_support::WriteBytes(shm, std::string(32768, '\0'));
        ASSERT_EQ(chmod(shm.c_str(), 0644), 0);
    }
    ASSERT_EQ(chmod(folder.Path().c_str(), GetParam().folderMode), 0);
    const std::string before = ReadBytes(file);

    const ChildResult result = RunInChild([&](int fd) {
        if (!BecomeNobody()) return 10;
        SqliteDrawStore store(file);
        HistoryLoad load = store.Load();
        if (!load.Ok()) {
            Report(fd, load.error);
            return 11;
        }
        const StoreOutcome outcome = CommitDraw(store, *load.history, 437, SeededDraw(2));
        Report(fd, outcome.reason);
        return outcome.status == StoreStatus::Failed ? 0 : 12;
    });
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(result.exitCode, 0) << result.text;
    EXPECT_EQ(result.text.rfind(file.string() + ": ", 0), 0u) << result.text;
    const std::string cause = std::string(GetParam().cause) == "folder"
                                  ? "the folder " + folder.Path().string() + " may not be written"
                                  : std::string(GetParam().cause);
    EXPECT_NE(result.text.find(cause), std::string::npos) << result.text;
    EXPECT_EQ(ReadBytes(file), before);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, ReadOnlyCauseTest,
    testing::Values(ReadOnlyCase{"read_only_folder", 0555, false, "folder"},
                    ReadOnlyCase{"another_users_index", 0755, true, "belongs to another user"}),
    [](const testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

// Names of files beside the history that only a run in progress may have.
std::vector<std::string> Litter(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".kelvara-", 0) == 0 || name.find(".new-") != std::string::npos ||
            name.find(".bak.tmp") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// The kill may strike while a history is created, while a backup is copied or between two passes.
// Whatever it leaves must load, accept one more draw and, after that draw, show no temporary
// names. Both histories share the folder, so the check also sees leftovers of the other one.
TEST(StoreCrashSafety, KillsDuringCreationAndBackupLeaveNoLitterAfterTheNextChange) {
    TempFolder folder;
    std::mt19937 random(20261223);
    std::vector<DrawRecord> imported;
    for (unsigned d = 0; d < 3000; ++d) imported.push_back(SeededDraw(d + 77));
    constexpr int kKills = 40;
    for (int run = 0; run < kKills; ++run) {
        // Odd runs create a history from nothing; even runs import, copying the old one first.
        const auto file = folder / ("history" + std::to_string(run % 2) + ".sqlite3");
        if (run % 2 == 1) {
            std::filesystem::remove(file);
            std::filesystem::path wal = file;
            // The += changes the path in place and returns it, so the removal gets the name with
            // its suffix. Removing a file that does not exist is no error.
            std::filesystem::remove(wal += "-wal");
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const char ready = 'r';
            // This byte says that the child is running, not that it has committed anything, so the
            // kill may also hit the very first creation.
            if (write(fds[1], &ready, 1) != 1) _exit(5);
            for (;;) {
                SqliteDrawStore store(file);
                if (!store.Load().Ok()) _exit(3);
                if (!store.ReplaceHistory(imported).Ok()) _exit(4);
                // Removing the history makes the next pass create it again, so the child goes
                // through creation and import until it is killed.
                std::filesystem::remove(file);
            }
        }
        close(fds[1]);
        char ready = 0;
        const bool started = read(fds[0], &ready, 1) == 1;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "run " << run << ": ended by itself with " << WEXITSTATUS(status);

        // A removal between runs can leave a -wal or -shm of the removed file; a new history
        // refuses to meet them, so they go with it.
        if (!std::filesystem::exists(file)) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                std::filesystem::path left = file;
                std::filesystem::remove(left += suffix);
            }
        }
        SqliteDrawStore next(file);
        HistoryLoad load = next.Load();
        ASSERT_TRUE(load.Ok()) << "run " << run << ": " << load.error;
        // The position is taken from the loaded history because the kill decides what is there:
        // 436 built-in draws or the 3000 imported ones, possibly with draws added by earlier runs.
        const StoreOutcome outcome =
            CommitDraw(next, *load.history, load.history->DrawCount(), SeededDraw(run));
        ASSERT_TRUE(outcome.Ok()) << "run " << run << ": " << outcome.reason;
        EXPECT_EQ(Litter(folder.Path()), std::vector<std::string>()) << "run " << run;
    }
}

// An upgrade from each older version this program reads: the file and the backup it leaves.
struct UpgradeCase {
    const char* name;
    int version;
    const char* backup;
    friend void PrintTo(const UpgradeCase& row, std::ostream* out) { *out << row.name; }
};

const auto kUpgrades = testing::Values(UpgradeCase{"FromVersion1", 1, ".v1.bak"},
                                       UpgradeCase{"FromVersion2", 2, ".v2.bak"});

class UpgradeKilled : public testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeKilled, AtAnyPointLeavesTheOldFileOrEveryDrawUpgraded) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    std::vector<DrawRecord> archive;
    for (unsigned d = 0; d < 3000; ++d) archive.push_back(SeededDraw(d + 5));
    const DrawHistory original = DrawHistory::FromArchive(archive);
    const DrawRecord appended = SeededDraw(99);
    std::mt19937 random(20261224);
    constexpr int kKills = 30;
    int upgradedByTheChild = 0;
    // The kills spread over the time a whole upgrade takes on this machine, measured by the
    // first run, which is not killed.
    std::chrono::microseconds upgradeTime{0};
    for (int run = 0; run <= kKills; ++run) {
        for (const char* suffix : {"", "-wal", "-shm", ".v1.bak", ".v2.bak"}) {
            std::filesystem::path old = file;
            std::filesystem::remove(old += suffix);
        }
        test_support::MakeDatabaseOfVersion(GetParam().version, file, archive);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            SqliteDrawStore store(file);
            HistoryLoad load = store.Load();
            if (!load.Ok()) _exit(3);
            const char ready = 'r';
            if (write(fds[1], &ready, 1) != 1) _exit(5);
            if (!CommitDraw(store, *load.history, 3000, appended).Ok()) _exit(4);
            _exit(0);
        }
        close(fds[1]);
        char ready = 0;
        const bool started = read(fds[0], &ready, 1) == 1;
        const auto start = std::chrono::steady_clock::now();
        if (run > 0) {
            const auto span = std::max<long>(1, upgradeTime.count() * 3 / 2);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (run == 0) {
            upgradeTime = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
        }
        close(fds[0]);
        ASSERT_TRUE(started) << "run " << run;
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
            << "run " << run << ": the change failed with " << WEXITSTATUS(status);

        SqliteDrawStore check(file);
        HistoryLoad load = check.Load();
        ASSERT_TRUE(load.Ok()) << "run " << run << ": " << load.error;
        const int version = UserVersionOf(file);
        if (version == GetParam().version) {
            EXPECT_EQ(*load.history, original) << "run " << run;
        } else {
            // A file of version 1 goes straight to the newest, in the same transaction.
            ASSERT_EQ(version, kStoreSchemaVersion) << "run " << run;
            if (run > 0) ++upgradedByTheChild;
            DrawHistory expected = original;
            expected.AppendDraw(appended);
            EXPECT_EQ(*load.history, expected) << "run " << run << ": a mix";
            EXPECT_EQ(UserVersionOf(file.string() + GetParam().backup), GetParam().version)
                << "run " << run << ": the backup is the file as it was";
        }
        // The next change completes what was cut off.
        DrawHistory history = std::move(*load.history);
        const StoreOutcome next =
            CommitDraw(check, history, history.DrawCount(), SeededDraw(run + 200));
        ASSERT_TRUE(next.Ok()) << "run " << run << ": " << next.reason;
        EXPECT_EQ(UserVersionOf(file), kStoreSchemaVersion) << "run " << run;
        SqliteDrawStore after(file);
        EXPECT_EQ(*after.Load().history, history) << "run " << run;
    }
    RecordProperty("upgraded_by_the_child", upgradedByTheChild);
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeKilled, kUpgrades,
                         [](const auto& info) { return std::string(info.param.name); });

class UpgradeOnAFullDisk : public testing::TestWithParam<UpgradeCase> {};

// The disk fills at every point of the upgrade in turn: the copy beside the history, the
// write-ahead log, the checkpoint. Each change either is stored whole, upgraded, or fails with
// the file's name and leaves the old file as it was.
TEST_P(UpgradeOnAFullDisk, LeavesTheOldFileOrTheWholeUpgrade) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    std::vector<DrawRecord> archive;
    for (unsigned d = 0; d < 5000; ++d) archive.push_back(SeededDraw(d + 5));
    test_support::MakeDatabaseOfVersion(GetParam().version, file, archive);
    const std::string before = ReadBytes(file);
    std::vector<DrawRecord> appended = archive;
    appended.push_back(SeededDraw(1));

    int failed = 0;
    int stored = 0;
    constexpr int kSteps = 16;
    for (int step = 0; step <= kSteps; ++step) {
        test_support::WriteBytes(file, before);
        for (const char* suffix : {"-wal", "-shm", ".v1.bak", ".v2.bak"}) {
            std::filesystem::remove(file.string() + suffix);
        }
        // From a tenth of the file to ten times its size (a version 1 file's upgrade writes
        // its draws again, with their dates, beside the old ones, into the log): the last
        // leaves room for everything.
        const auto limit =
            static_cast<rlim_t>(before.size() / 10 + before.size() * 10 * step / kSteps);
        const ChildResult result = RunInChild([&](int fd) {
            SqliteDrawStore store(file);
            HistoryLoad load = store.Load();
            if (!load.Ok()) return 10;
            signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 11;
            const StoreOutcome outcome = CommitDraw(store, *load.history, 5000, SeededDraw(1));
            Report(fd, outcome.reason);
            return outcome.Ok() ? 0 : outcome.status == StoreStatus::Failed ? 1 : 12;
        });
        ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1)
            << "limit " << limit << ": " << result.exitCode << " " << result.text;
        SqliteDrawStore check(file);
        const HistoryLoad load = check.Load();
        ASSERT_TRUE(load.Ok()) << "limit " << limit << ": " << load.error;
        if (result.exitCode == 1) {
            ++failed;
            EXPECT_EQ(result.text.rfind(file.string() + ": ", 0), 0u) << result.text;
            EXPECT_EQ(UserVersionOf(file), GetParam().version) << "limit " << limit;
            EXPECT_EQ(load.history->DrawArchive(), archive) << "limit " << limit;
            // The copy the failed change made goes with it: the next upgrade is no second one.
            EXPECT_FALSE(std::filesystem::exists(file.string() + GetParam().backup))
                << "limit " << limit;
        } else {
            ++stored;
            EXPECT_EQ(UserVersionOf(file), kStoreSchemaVersion) << "limit " << limit;
            EXPECT_EQ(load.history->DrawArchive(), appended) << "limit " << limit;
        }
    }
    EXPECT_GT(failed, 0) << "no limit was tight enough to fail the upgrade";
    EXPECT_GT(stored, 0) << "no limit left room for the upgrade";
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeOnAFullDisk, kUpgrades,
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
