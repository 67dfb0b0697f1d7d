// The full paint of the main window on both histories: the frame every view benchmark
// builds on.
#include "support/view_bench.h"

namespace kelvara::bench {
namespace {

void BM_MainWindowPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::MainOnly, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_MainWindowPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
