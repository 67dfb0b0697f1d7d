// The ticket ledger's core: settling 10,000 tickets against 28,000 draws, and the ledger over
// them (its sums, the expected return and the chance band, which is most of it), for one prize
// table, for two whose every prize differs, and for prizes with odd cents.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/example_prize_table.h"  // tests/, the example table
#include "analysis/ticket_ledger.h"
#include "analysis/ticket_settlement.h"
#include "analysis/winnings_distribution.h"
#include "support/bench_histories.h"

namespace kelvara {
namespace {

using test_support::Day;
using test_support::ExampleTable;

// From the draw 17000's date on: every prize doubled at a price of 2.00 (two groups whose tiers
// all differ), or pari-mutuel estimates with odd cents and a free ticket at its own value.
PrizeTables Tables(int which, const DrawHistory& history) {
    std::vector<PrizeTable> tables = {ExampleTable(Day(2018, 9, 24))};
    PrizeTable later = ExampleTable(history.DateOf(17000));
    if (which == 1) {
        later.ticketPrice = Money::Units(2);
        for (PrizeTier& tier : later.tiers) tier.amount = tier.amount * 2;
        later.tiers[0].cap->pool = later.tiers[0].cap->pool * 2;
    }
    if (which == 2) {
        later.freeTicketValue = FreeTicketValue::OwnEv;
        later.tiers[0] = {5, TierKind::PariMutuel, Money::Cents(123456789), std::nullopt,
                          std::nullopt};
        later.tiers[1] = {4, TierKind::PariMutuel, Money::Cents(41237), std::nullopt, std::nullopt};
        later.tiers[2] = {3, TierKind::PariMutuel, Money::Cents(1051), std::nullopt, std::nullopt};
    }
    if (which > 0) tables.push_back(later);
    return PrizeTables(tables);
}

const char* TablesLabel(int which) {
    return which == 0   ? "one table"
           : which == 1 ? "two tables, every prize differs"
                        : "two tables, odd cents";
}

// range(0) single-draw tickets, one on each draw from 12000 (half of 10,000 before draw
// 17000, half after).
std::vector<Ticket> Tickets(int count) {
    std::vector<Ticket> tickets;
    for (int i = 0; i < count; ++i) {
        const DrawRecord numbers = {{static_cast<std::uint8_t>(1 + i % 31),
                                     static_cast<std::uint8_t>(32), static_cast<std::uint8_t>(33),
                                     static_cast<std::uint8_t>(34), static_cast<std::uint8_t>(35)}};
        tickets.push_back({i + 1, numbers, 12000 + i, 1, std::nullopt});
    }
    return tickets;
}

void BM_SettleTickets(benchmark::State& state) {
    const DrawHistory& history = bench::History(1);
    const PrizeTables tables = Tables(0, history);
    const std::vector<Ticket> tickets = Tickets(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SettleTickets(tickets, history, tables, {}));
    state.SetLabel("synthetic 28000");
}
BENCHMARK(BM_SettleTickets)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Ledger(benchmark::State& state) {
    const DrawHistory& history = bench::History(1);
    const int which = static_cast<int>(state.range(1));
    const PrizeTables tables = Tables(which, history);
    const std::vector<Settlement> settlements =
        SettleTickets(Tickets(static_cast<int>(state.range(0))), history, tables, {});
    for (auto _ : state) benchmark::DoNotOptimize(BuildLedger(settlements, tables, {}));
    state.SetLabel(TablesLabel(which));
}
BENCHMARK(BM_Ledger)
    ->ArgsProduct({{52, 520, 10000}, {0}})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

// The band alone: the distribution and its three figures, for 10,000 tickets of one table.
void BM_Band(benchmark::State& state) {
    const PrizeGroup group{state.range(0),
                           {Money{}, Money{}, Money::Units(1), Money::Units(15), Money::Units(350),
                            Money::Units(25000)}};
    for (auto _ : state) {
        const WinningsDistribution d = WinningsDistribution::Of({&group, 1});
        benchmark::DoNotOptimize(d.Quantile(0.05));
        benchmark::DoNotOptimize(d.Quantile(0.95));
        benchmark::DoNotOptimize(d.AtLeast(Money::Units(state.range(0))));
    }
}
BENCHMARK(BM_Band)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara
