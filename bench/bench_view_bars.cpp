// The full paint of the four number bar charts on both histories: the frequency analyzer,
// the conjunction view, the 'OVERDUE' chart and the frequency chart at its newest draw.
#include "support/view_bench.h"

namespace kelvara::bench {
namespace {

void PaintView(benchmark::State& state, ViewState view) {
    Label(state);
    OpenView open(view, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.FullPaint();
}

void BM_FrequencyAnalyzerPaint(benchmark::State& state) {
    PaintView(state, ViewState::FrequencyAnalyzer);
}
void BM_ConjunctionPaint(benchmark::State& state) {
    PaintView(state, ViewState::Conjunction);
}
void BM_OverdueChartPaint(benchmark::State& state) {
    PaintView(state, ViewState::OverdueChart);
}
// The chart opens on the newest draw: every archived draw is counted.
void BM_FrequencyChartPaint(benchmark::State& state) {
    PaintView(state, ViewState::FrequencyChart);
}

BENCHMARK(BM_FrequencyAnalyzerPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConjunctionPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverdueChartPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrequencyChartPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
