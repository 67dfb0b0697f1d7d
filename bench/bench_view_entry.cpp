// The draw entry view on both histories: its full paint, and its partial redraw applying a
// click that picks or drops a number.
#include "support/view_bench.h"

namespace kelvara::bench {
namespace {

void BM_EntryFullPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::DrawEntry, History(static_cast<int>(state.range(0))));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_EntryFullPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

// A press in the cell of 17 before every redraw, as the view's click handler leaves it: the
// number goes out and in again in turn, with its mark erased and drawn.
void BM_EntryRedrawClick(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::DrawEntry, History(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        open.Model().PressEntry(41 * 2 + 84, 39 * 2 + 150);
        open.Command(CmEntryRedraw);
    }
}
BENCHMARK(BM_EntryRedrawClick)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace kelvara::bench
