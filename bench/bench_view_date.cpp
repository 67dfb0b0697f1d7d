// The date selection views' full paint and calendar redraw, and the trend graph's full paint,
// on both histories.
#include "support/view_bench.h"
#include "views/command_ids.h"

namespace kelvara::bench {
namespace {

const DrawHistory& Of(benchmark::State& state) {
    Label(state);
    return History(static_cast<int>(state.range(0)));
}

void BM_DateSelectionPaint(benchmark::State& state) {
    OpenView open(ViewState::ChartDateSelection, Of(state));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_DateSelectionPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EntryDateSelectionPaint(benchmark::State& state) {
    OpenView open(ViewState::EntryDateSelection, Of(state));
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_EntryDateSelectionPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The partial redraw as a move sends it, on the window's own device context.
void BM_CalendarRedraw(benchmark::State& state) {
    OpenView open(ViewState::ChartDateSelection, Of(state));
    for (auto _ : state) open.Command(CmCalendarRedraw);
}
BENCHMARK(BM_CalendarRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A move and its redraw, alternating back and forth so that the month changes.
void BM_DateMoveAndRedraw(benchmark::State& state) {
    OpenView open(ViewState::ChartDateSelection, Of(state));
    bool back = true;
    for (auto _ : state) {
        open.Command(back ? kGoBackItems.first : kGoForwardItems.first);
        back = !back;
    }
}
BENCHMARK(BM_DateMoveAndRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// From the first draw: the longest line (436 draws, or 600 of 28,000).
void BM_TrendGraphPaint(benchmark::State& state) {
    OpenView open(ViewState::TrendGraph, Of(state));
    open.Model().SetTestedNumber(35);
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_TrendGraphPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
