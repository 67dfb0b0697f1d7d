// Each analysis over the built-in history and over a synthetic history of 28,000 draws.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "analysis/conjunction.h"
#include "analysis/draw_entry.h"
#include "analysis/frequency_chart.h"
#include "analysis/overdue_rating.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/trend_series.h"
#include "support/bench_histories.h"

namespace kelvara {
namespace {

using bench::History;
using bench::Label;

// The hit series is built inside the timed loop, once per iteration, and then serves every span
// from 1 through kSpanCount, so a figure covers one build plus all spans.
void BM_Regression(benchmark::State& state) {
    // Work before the loop is not timed. The first call of History makes both histories, whichever
    // is asked for, so that cost has to stay out here.
    const RecentDraws recent = BuildRecentDraws(History(state.range(0)));
    for (auto _ : state) {
        const HitSeries hits = BuildHitSeries(recent, 17);
        for (int span = 1; span <= kSpanCount; ++span) {
            benchmark::DoNotOptimize(AnalyseRegressionSpan(hits, span));
        }
    }
    Label(state);
}

void BM_Conjunction(benchmark::State& state) {
    const RecentDraws recent = BuildRecentDraws(History(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CountCompanions(recent, 17, 1));
    Label(state);
}

void BM_Overdue(benchmark::State& state) {
    const RecentDraws recent = BuildRecentDraws(History(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ComputeOverdueScores(recent));
    Label(state);
}

void BM_SkipHistogramAllDraws(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeSkipHistogram(archive, 17, 6));
    Label(state);
}

void BM_TrendSeriesFromFirst(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    for (auto _ : state) benchmark::DoNotOptimize(TrendSeries(archive, 0, 17));
    Label(state);
}

void BM_ChartCountsToNewest(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    // Indexes count from 0: the newest of 436 draws is 435, the newest of 28,000 is 27999.
    const DrawIndex newest = static_cast<DrawIndex>(archive.size()) - 1;
    for (auto _ : state) benchmark::DoNotOptimize(ComputeFrequencyChart(archive, newest));
    Label(state);
}

// Answers Stored without writing anything, so no disk or database time enters the entry benchmark.
class NullStore : public DrawStore {
  public:
    StoreOutcome StoreDraw(const DrawChange&) override { return {StoreStatus::Stored, ""}; }
};

void BM_EntryToggleAndStoreNewest(benchmark::State& state) {
    // History returns a shared const object. This copy keeps changes made here away from the other
    // benchmarks, while it and the recent draws carry over from one iteration to the next.
    DrawHistory history = History(state.range(0));
    RecentDraws recent = BuildRecentDraws(history);
    NullStore store;
    for (auto _ : state) {
        EntrySelection selection = LoadEntrySelection(recent, 200);
        ToggleEntryNumber(selection, selection.slots[0]);
        // The slots are read afresh for each call, after the toggles before it. If slots[1] holds
        // 5, number 1 is toggled here and again on the next line; if it holds 1, number 2 is
        // toggled here and 1 only once.
        ToggleEntryNumber(selection, selection.slots[1] == 1 ? 2 : 1);
        ToggleEntryNumber(selection, 1);
        ToggleEntryNumber(selection, selection.slots[2]);
        benchmark::DoNotOptimize(StoreEntry(history, recent, 200, selection, store));
    }
    Label(state);
}

// Each function in this group reads range(0), so a registration needs an Arg to supply it.
BENCHMARK(BM_Regression)->Arg(0)->Arg(1);
BENCHMARK(BM_Conjunction)->Arg(0)->Arg(1);
BENCHMARK(BM_Overdue)->Arg(0)->Arg(1);
BENCHMARK(BM_SkipHistogramAllDraws)->Arg(0)->Arg(1);
BENCHMARK(BM_TrendSeriesFromFirst)->Arg(0)->Arg(1);
BENCHMARK(BM_ChartCountsToNewest)->Arg(0)->Arg(1);
BENCHMARK(BM_EntryToggleAndStoreNewest)->Arg(0)->Arg(1);

}  // namespace
}  // namespace kelvara
