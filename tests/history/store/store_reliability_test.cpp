// The store under crashes, read-only files and full disks, each in a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

using test_support::ReadBytes;
using test_support::SeededDraw;
using test_support::TempFolder;

struct ChildResult {
    int exitCode = -1;
    std::string text;  // what the child wrote to its report pipe
};

// Runs `body` in a forked child; the child's exit code is the body's result. The body writes
// its findings to the descriptor it is given.
ChildResult RunInChild(const std::function<int(int reportFd)>& body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    ChildResult result;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void Report(int fd, const std::string& text) {
    if (write(fd, text.data(), text.size()) < 0) _exit(90);
}

void Apply(DrawHistory& history, DrawIndex index, const DrawRecord& record) {
    if (index == history.DrawCount()) {
        history.AppendDraw(record);
    } else {
        history.ReplaceDraw(index, record);
    }
}

// Change k of the crash child: two appends, then a replacement among the last 200 draws.
std::pair<DrawIndex, DrawRecord> ChangeFor(unsigned k, int drawCount) {
    const DrawRecord record = SeededDraw(k + 1000);
    if (k % 3 == 2) return {drawCount - 1 - static_cast<int>(k * 7 % 200), record};
    return {drawCount, record};
}

// Changes the history in a loop, reporting the number of each change once it is committed.
[[noreturn]] void RunChangingChild(const std::filesystem::path& file, unsigned firstChange,
                                   int reportFd) {
    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    if (!load.Ok()) _exit(3);
    DrawHistory history = std::move(*load.history);
    for (unsigned k = firstChange;; ++k) {
        const auto [index, record] = ChangeFor(k, history.DrawCount());
        if (!CommitDraw(store, history, index, record).Ok()) _exit(4);
        if (write(reportFd, &k, sizeof k) != sizeof k) _exit(5);
    }
}

TEST(StoreCrashSafety, EveryReportedChangeSurvivesSigkill) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    DrawHistory model = BuiltInHistory();
    unsigned committed = 0;
    std::mt19937 random(20240601);
    constexpr int kKills = 60;
    for (int run = 0; run < kKills; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunChangingChild(file, committed, fds[1]);
        }
        close(fds[1]);
        // The kill lands at a random moment after the child's first commit, however slow this
        // machine is: waiting for that report keeps every run making progress.
        unsigned k = 0;
        const bool firstReported = read(fds[0], &k, sizeof k) == sizeof k;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(firstReported) << "run " << run << ": the child committed nothing";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended by itself with " << WEXITSTATUS(status);

        for (bool more = true; more; more = read(fds[0], &k, sizeof k) == sizeof k) {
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
    RecordProperty("committed_changes", static_cast<int>(committed));
    EXPECT_GT(committed, 0u);
}

// A stored history of the built-in draws and one more.
DrawHistory MakeStored(const std::filesystem::path& file) {
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    EXPECT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    return history;
}

TEST(StoreFailure, ReadOnlyDatabaseReportsAndKeepsTheHistory) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const DrawHistory stored = MakeStored(file);
    // Root ignores permission bits, so the child gives up root before it tries to write.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string before = ReadBytes(file);

    const ChildResult result = RunInChild([&](int fd) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 10;
        SqliteDrawStore store(file);
        HistoryLoad load = store.Load();
        if (!load.Ok()) {
            Report(fd, load.error);
            return 11;
        }
        DrawHistory history = std::move(*load.history);
        const DrawHistory was = history;
        const StoreOutcome appended = CommitDraw(store, history, 437, SeededDraw(2));
        const StoreOutcome replaced = CommitDraw(store, history, 400, SeededDraw(3));
        Report(fd, appended.reason + "\n" + replaced.reason);
        if (appended.status != StoreStatus::Failed || replaced.status != StoreStatus::Failed) {
            return 12;
        }
        return history == was ? 0 : 13;
    });
    EXPECT_EQ(result.exitCode, 0) << result.text;
    EXPECT_EQ(result.text.rfind(file.string() + ": ", 0), 0u) << result.text;
    EXPECT_NE(result.text.find("attempt to write a readonly database"), std::string::npos)
        << result.text;
    EXPECT_EQ(ReadBytes(file), before);
    chmod(file.c_str(), 0644);
    SqliteDrawStore check(file);
    EXPECT_EQ(*check.Load().history, stored);
}

TEST(StoreFailure, FullDiskReportsAndKeepsTheHistory) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file);

    const ChildResult result = RunInChild([&](int fd) {
        SqliteDrawStore store(file);
        DrawHistory history = *store.Load().history;
        if (!CommitDraw(store, history, 437, SeededDraw(2)).Ok()) return 10;
        // From here on no file may grow past its present size: the disk is full.
        signal(SIGXFSZ, SIG_IGN);
        // One page: the write-ahead log of the next change cannot hold its first frame.
        const auto limit = static_cast<rlim_t>(4096);
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 11;

        const DrawHistory was = history;
        const StoreOutcome appended = CommitDraw(store, history, 438, SeededDraw(3));
        std::vector<DrawRecord> imported(5000, SeededDraw(4));
        const StoreOutcome import = store.ReplaceHistory(imported);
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

    DrawHistory expected = BuiltInHistory();
    expected.AppendDraw(SeededDraw(1));
    expected.AppendDraw(SeededDraw(2));
    SqliteDrawStore check(file);
    const HistoryLoad load = check.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(*load.history, expected);
    EXPECT_FALSE(std::filesystem::exists(check.BackupFile()));
}

}  // namespace
}  // namespace kelvara
