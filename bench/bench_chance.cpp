// The chance figures: report fairness and backtest all over 28,000 draws, the exact
// distributions behind them, and the figures each report adds, over the built-in history.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/backtest.h"
#include "analysis/chance_figures.h"
#include "analysis/fairness.h"
#include "analysis/frequency_counts.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/trend_series.h"
#include "support/bench_histories.h"

namespace kelvara {
namespace {

using bench::History;
using bench::Label;

// Only the judging is timed: the history is fetched before the loop, so building it never counts.
// The argument picks the history, 0 or 1.
void BM_Fairness(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    for (auto _ : state) benchmark::DoNotOptimize(chance::JudgeFairness(archive));
    Label(state);
}

void BM_BacktestAll(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    for (auto _ : state) {
        // One call takes the whole of kAllRules with default options, so an iteration costs all
        // rules together; BM_BacktestRule times them singly.
        benchmark::DoNotOptimize(
            chance::RunBacktests(archive, chance::BacktestOptions{}, chance::kAllRules));
    }
    Label(state);
}

// Here the argument picks a rule, not a history, so the history is fixed at History(1) and the
// label is put together by hand.
void BM_BacktestRule(benchmark::State& state) {
    const auto& archive = History(1).DrawArchive();
    chance::BacktestOptions options;
    // The index is unchecked: kAllRules must hold an entry for each value registered below, 0 to
    // 4.
    options.rule = chance::kAllRules[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(chance::RunBacktest(archive, options));
    state.SetLabel(std::string(chance::RuleName(options.rule)) + ", synthetic 28000");
}

void BM_FrequencyChance(benchmark::State& state) {
    // The counting is done once, outside the time. The 200 given here and the 200 given to
    // JudgeNumberCounts must stay equal, or the counts would be judged against another number of
    // draws.
    const NumberCounts counts = CountNumbers(BuildRecentDraws(History(state.range(0))), 1, 200);
    for (auto _ : state) benchmark::DoNotOptimize(chance::JudgeNumberCounts(counts, 200));
    Label(state);
}

void BM_GapChance(benchmark::State& state) {
    const auto& archive = History(state.range(0)).DrawArchive();
    for (auto _ : state) {
        // The seed is the same in each iteration, so runs stay comparable.
        benchmark::DoNotOptimize(chance::JudgeGaps(archive, chance::kDefaultSeed));
    }
    Label(state);
}

void BM_SkipChance(benchmark::State& state) {
    const SkipHistogram cells =
        ComputeSkipHistogram(History(state.range(0)).DrawArchive(), 1, kAllDrawsSpan);
    // The draw count must come from the same history as the cells, and the span must match theirs.
    const int draws = History(state.range(0)).DrawCount();
    for (auto _ : state) benchmark::DoNotOptimize(chance::JudgeSkips(cells, draws, kAllDrawsSpan));
    Label(state);
}

void BM_SlopeChance(benchmark::State& state) {
    const HitSeries hits = BuildHitSeries(BuildRecentDraws(History(state.range(0))), 17);
    for (auto _ : state) {
        // One iteration covers every span from 1 to kSpanCount inclusive, so the reported time is
        // the sum of those calls, not the cost of one.
        for (int span = 1; span <= kSpanCount; ++span) {
            benchmark::DoNotOptimize(chance::SlopeP(hits, span));
        }
    }
    Label(state);
}

// The exact distribution of random tickets' total matches (the backtest's p and envelope, the
// fairness report's overlap), by its recurrence.
void BM_MatchSum(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(chance::MatchSumProbabilities(static_cast<int>(state.range(0))));
    }
}

// The trend's band for the whole walk: a bisection of the walk's exact chance of leaving it.
void BM_TrendChance(benchmark::State& state) {
    TrendSeriesResult trend = TrendSeries(History(1).DrawArchive(), 0, 7);
    for (auto _ : state) benchmark::DoNotOptimize(chance::JudgeTrend(trend));
    state.SetLabel("600 draws");
}

void BM_SkipExpectation(benchmark::State& state) {
    const int draws = History(state.range(0)).DrawCount();
    for (auto _ : state) benchmark::DoNotOptimize(chance::ExpectedSkips(draws, kAllDrawsSpan));
    Label(state);
}

void BM_FairnessCalibratedP(benchmark::State& state) {
    double x = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chance::CalibratedFairnessP(x, 436));
        // x climbs by 1% per iteration, so the time averages over small and large values instead
        // of one constant input. From 0.001 it takes 695 steps to pass 1; that value, about 1.008,
        // is still used once before x returns to 0.001.
        x = x < 1 ? x * 1.01 : 0.001;
    }
}

BENCHMARK(BM_Fairness)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchSum)->Arg(235)->Arg(27800)->Unit(benchmark::kMicrosecond);
// Registered without an argument, so the body must not read state.range(0).
BENCHMARK(BM_TrendChance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipExpectation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FairnessCalibratedP);
BENCHMARK(BM_BacktestAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends: five runs, one per rule index.
BENCHMARK(BM_BacktestRule)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrequencyChance)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GapChance)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipChance)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlopeChance)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara

namespace kelvara {
namespace {

void BM_FairDraw(benchmark::State& state) {
    // The source is made once, before the loop, so its construction stays out of the time per
    // draw.
    chance::FairDrawSource source(1);
    for (auto _ : state) benchmark::DoNotOptimize(source.DrawMask());
}
BENCHMARK(BM_FairDraw);

}  // namespace
}  // namespace kelvara
