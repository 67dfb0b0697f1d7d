// The full paints of the regression chart and the random generator on both histories.
#include "support/view_bench.h"

namespace kelvara::bench {
namespace {

void BM_RegressionChartPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::RegressionChart, History(static_cast<int>(state.range(0))));
    // A number the built-in history draws often, so that many hit lines go out.
    open.State().testedNumber = 7;
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_RegressionChartPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RandomGeneratorPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::RandomGenerator, History(static_cast<int>(state.range(0))));
    // The five numbers with the most lit cells: the heaviest set to draw.
    open.State().randomSet = {30, 28, 33, 20, 29};
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_RandomGeneratorPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
