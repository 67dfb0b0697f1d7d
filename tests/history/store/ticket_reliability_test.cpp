// The tickets under SIGKILL: a child stores draws, corrections and tickets in a loop, each
// change settling the tickets it touches in its own transaction, and is killed at a random
// moment; every change reported survives, and the settlements kept are always exactly those
// the file's draws give.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "analysis/example_prize_table.h"  // tests/
#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

using test_support::Day;
using test_support::ExampleTable;
using test_support::SeededDraw;
using test_support::TempFolder;

// Change k: a ticket for the next three draws, the next draw, then a correction of the newest
// draw (which settles the ticket of three draws before again).
enum class ChangeKind { Ticket, Draw, Correction };
ChangeKind KindOf(unsigned k) {
    return static_cast<ChangeKind>(k % 3);
}

[[noreturn]] void RunChangingChild(const std::filesystem::path& file, unsigned first, int fd) {
    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    if (!load.Ok()) _exit(3);
    DrawHistory history = std::move(*load.history);
    for (unsigned k = first;; ++k) {
        bool stored = false;
        switch (KindOf(k)) {
            case ChangeKind::Ticket:
                stored = AddTickets(store,
                                    {{0, SeededDraw(k), history.DrawCount(), 3, std::nullopt}}, {})
                             .Ok();
                break;
            case ChangeKind::Draw:
                stored = CommitDraw(store, history, history.DrawCount(), SeededDraw(k + 7000)).Ok();
                break;
            case ChangeKind::Correction:
                stored = CommitDraw(store, history, history.DrawCount() - 1, SeededDraw(k + 9000),
                                    ChangeSource::CommandLine)
                             .Ok();
                break;
        }
        if (!stored) _exit(4);
        if (write(fd, &k, sizeof k) != sizeof k) _exit(5);
    }
}

// The tickets and draws the first `changes` changes leave.
std::pair<std::size_t, int> Expected(unsigned changes) {
    std::size_t tickets = 0;
    int draws = BuiltInHistory().DrawCount();
    for (unsigned k = 0; k < changes; ++k) {
        if (KindOf(k) == ChangeKind::Ticket) ++tickets;
        if (KindOf(k) == ChangeKind::Draw) ++draws;
    }
    return {tickets, draws};
}

TEST(TicketCrashSafety, EveryReportedChangeSurvivesSigkillAndEveryTicketIsSettledOnce) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    {
        SqliteDrawStore store(file);
        ASSERT_TRUE(StorePrizeTable(store, ExampleTable(Day(1994, 11, 18))).Ok());
    }
    unsigned committed = 0;
    std::mt19937 random(20270102);
    constexpr int kKills = 40;
    for (int run = 0; run < kKills; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunChangingChild(file, committed, fds[1]);
        }
        close(fds[1]);
        unsigned k = 0;
        const bool firstReported = read(fds[0], &k, sizeof k) == sizeof k;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(firstReported) << "run " << run << ": the child committed nothing";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << ": the child ended by itself with " << WEXITSTATUS(status);
        for (bool more = true; more; more = read(fds[0], &k, sizeof k) == sizeof k) {
            ASSERT_EQ(k, committed);
            ++committed;
        }
        close(fds[0]);

        SqliteDrawStore check(file);
        std::string error;
        const std::optional<TicketBook> book = ReadTicketBook(check, error);
        ASSERT_TRUE(book && book->history) << "run " << run << ": " << error;
        const std::pair<std::size_t, int> found{book->rows.tickets.size(),
                                                book->history->DrawCount()};
        if (found != Expected(committed)) {
            // Killed between its commit and its report: exactly one change more is there.
            ++committed;
            ASSERT_EQ(found, Expected(committed)) << "run " << run << " lost or mangled a change";
        }
        test_support::ExpectSettledAsTheFileHolds(file, "run " + std::to_string(run));
        if (testing::Test::HasFailure()) return;
    }
    RecordProperty("committed_changes", static_cast<int>(committed));
    EXPECT_GT(committed, 6u);
}

}  // namespace
}  // namespace kelvara
