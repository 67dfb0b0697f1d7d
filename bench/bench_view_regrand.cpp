// The full paints of the regression chart and the random generator on both histories.
#include <QImage>

#include "platform/device_context.h"
#include "support/view_bench.h"

namespace kelvara::bench {
namespace {

void BM_RegressionChartPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::RegressionChart, History(static_cast<int>(state.range(0))));
    // A number the built-in history draws often, so that many hit lines go out.
    open.Model().SetTestedNumber(7);
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_RegressionChartPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RandomGeneratorPaint(benchmark::State& state) {
    Label(state);
    OpenView open(ViewState::RandomGenerator, History(static_cast<int>(state.range(0))));
    // The five numbers with the most lit cells: the heaviest set to draw.
    open.Model().SetRandomSet({30, 28, 33, 20, 29});
    for (auto _ : state) open.FullPaint();
}
BENCHMARK(BM_RandomGeneratorPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The random generator's lines alone on a scratch image: 142 lit cells of ten lines each,
// the share of its paint that the device context's line drawing takes.
void BM_DigitCellLinesOnly(benchmark::State& state) {
    QImage image(640, 480, QImage::Format_RGB32);
    platform::DeviceContext dc(image);
    dc.SelectPen(platform::Pen{platform::PenStyle::Solid, 1, {0, 0, 255}});
    for (auto _ : state) {
        for (int cell = 0; cell < 142; ++cell) {
            for (int m = 0; m < 10; ++m) {
                dc.MoveTo(20 + cell * 4 % 600 + m, 30);
                dc.LineTo(20 + cell * 4 % 600 + m, 50);
            }
        }
    }
}
BENCHMARK(BM_DigitCellLinesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvara::bench
