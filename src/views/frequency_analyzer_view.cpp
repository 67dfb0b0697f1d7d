// The frequency analyzer view: how many times each number was drawn over the chosen span,
// on an axis that starts at the lowest count.
#include "analysis/frequency_counts.h"
#include "views/number_bar_chart.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;

// Every count below 331 pixels of the axis; ticks stop short of its top.
constexpr int kScaleHeight = 331;
constexpr bar_chart::TickLayout kTicks{
    .stepLimit = 350,
    .drawLimit = 335,
    .labelX = 8,
    .labelPlaces = 3,
    .longTickX = 35,
    .tickEndX = 39,
    .shortTickX = 37,
};

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.model.OpenWithSpan();
}

void Paint(ViewContext& context, DeviceContext& dc) {
    const AnalyzerModel& model = context.model;
    bar_chart::DrawFrameAndAxis(dc);
    bar_chart::DrawNumberLabels(dc, palette::kYellow);
    bar_chart::DrawVerticalAxis(dc);
    dc.SetTextColor(palette::kDarkRed);
    dc.TextOut(500, 5, bar_chart::SpanTitle(model.SpanOrOpening()));

    const Span span = bar_chart::ChartSpan(model.SpanOrOpening());
    const NumberCounts counts =
        CountNumbers(model.Recent(), FirstSlotOf(span), RecentDraws::kNewestSlot);
    const CountRangeResult range = CountRange(counts, 0);
    const bar_chart::CountScale scale = bar_chart::WholeScale(kScaleHeight, range);

    dc.SetTextColor(palette::kNavy);
    bar_chart::DrawCountTicks(dc, kTicks, scale, range.lowest);
    dc.TextOut(8, 350, bar_chart::RightAligned(range.lowest, 3));

    bar_chart::DrawBars(dc, {palette::kPurple, 41}, [&](int n) {
        return bar_chart::Bar{bar_chart::BarHeight(counts[n], range.lowest, scale),
                              counts[n] != range.lowest};
    });
}

}  // namespace

ViewRoutines FrequencyAnalyzerRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
