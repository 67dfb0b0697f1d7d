// The tickets in the stored history: reading a file of 10,000 tickets, adding them in one
// transaction that settles every one whose draw is stored, and the ledger over 10,000 stored
// tickets as `kelvara ledger` reads it (the store's read and the figures), on the built-in
// history and on 28,000 draws.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/example_prize_table.h"  // tests/, the example table
#include "cli/ticket_file.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_store.h"
#include "support/bench_histories.h"
#include "support/temp_folder.h"  // tests/

namespace kelvara {
namespace {

namespace fs = std::filesystem;

using Folder = test_support::TempFolder;

constexpr int kTickets = 10000;

// 10,000 single-draw tickets spread over the history's stored draws, numbers made from i.
std::vector<Ticket> Tickets(const DrawHistory& history) {
    std::vector<Ticket> tickets;
    for (int i = 0; i < kTickets; ++i) {
        std::array<int, 5> numbers = {1 + i % 7, 8 + i % 5, 14 + i % 6, 21 + i % 7, 29 + i % 7};
        std::string problem;
        tickets.push_back({0, *TicketNumbers(numbers, problem),
                           static_cast<DrawIndex>(i * 7919 % history.DrawCount()), 1,
                           std::nullopt});
    }
    return tickets;
}

// The history stored with the example table valid from its first draw.
fs::path StoreHistory(const Folder& folder, const DrawHistory& history, benchmark::State& state) {
    const fs::path file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    if (!store.ReplaceHistory(history.DrawArchive()).Ok() ||
        !StorePrizeTable(store, test_support::ExampleTable(history.DateOf(0))).Ok()) {
        state.SkipWithError("cannot store the history");
    }
    return file;
}

void BM_ReadTicketFile(benchmark::State& state) {
    std::string text = "n1,n2,n3,n4,n5,draw,cost\n";
    for (const Ticket& t : Tickets(bench::History(0))) {
        for (int n : t.numbers.numbers) text += std::to_string(n) + ",";
        text += std::to_string(t.firstDraw) + ",1.00\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(cli::ReadTicketFile(text));
}
BENCHMARK(BM_ReadTicketFile)->Unit(benchmark::kMillisecond);

// One transaction: the 10,000 tickets inserted, journalled once and settled, committed.
void BM_AddTenThousandTickets(benchmark::State& state) {
    Folder folder;
    const DrawHistory& history = bench::History(static_cast<int>(state.range(0)));
    const fs::path base = StoreHistory(folder, history, state);
    const fs::path file = folder / "work.sqlite3";
    const std::vector<Ticket> tickets = Tickets(history);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
        fs::copy_file(base, file);
        state.ResumeTiming();
        SqliteDrawStore store(file);
        TicketsAdded added;
        if (!AddTickets(store, tickets, "tickets.csv", &added).Ok() ||
            added.settled.settled != kTickets) {
            state.SkipWithError("not added");
        }
    }
    bench::Label(state);
}
BENCHMARK(BM_AddTenThousandTickets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ReadStoredLedger over 10,000 stored tickets: the read and the figures, the band most of them.
void BM_LedgerOfTenThousandStoredTickets(benchmark::State& state) {
    Folder folder;
    const DrawHistory& history = bench::History(static_cast<int>(state.range(0)));
    const fs::path file = StoreHistory(folder, history, state);
    {
        SqliteDrawStore store(file);
        if (!AddTickets(store, Tickets(history), "tickets.csv").Ok()) state.SkipWithError("add");
    }
    for (auto _ : state) {
        SqliteDrawStore store(file);
        std::string error;
        const std::optional<StoredLedger> ledger = ReadStoredLedger(store, {}, error);
        if (!ledger || !ledger->result.ledger || ledger->result.ledger->plays != kTickets) {
            state.SkipWithError("no ledger");
        }
        benchmark::DoNotOptimize(ledger);
    }
    bench::Label(state);
}
BENCHMARK(BM_LedgerOfTenThousandStoredTickets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara
