// The patterns view and the skipping habit table on both histories: each full paint, and the
// partial redraws that a click, a number step or a change of span sends.
#include "support/view_bench.h"
#include "views/command_ids.h"

namespace kelvara::bench {
namespace {

void BM_PatternsPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::Patterns, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_PatternsPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PatternsRedraw(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::Patterns, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.Command(CmPatternsRedraw);
}
BENCHMARK(BM_PatternsRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SkipTablePaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::SkipTable, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_SkipTablePaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Over every draw, the span whose scan counts most.
void BM_SkipTableRedrawAllDraws(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::SkipTable, History(static_cast<int>(state.range(0))));
    open.Model().SetDrawsToTest(6);
    for (auto _ : state) open.Command(CmSkipTableRedraw);
}
BENCHMARK(BM_SkipTableRedrawAllDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
