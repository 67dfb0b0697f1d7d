// The frequency chart view: how many times each number was drawn from the first draw up to
// the draw chosen in the date selection view beneath it.
#include "analysis/frequency_chart.h"
#include "history/draw_calendar.h"
#include "views/number_bar_chart.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;

constexpr int kScaleHeight = 331;
// Labels start at x = 3 and take four places, so counts up to 9999 stay right-aligned.
constexpr bar_chart::TickLayout kTicks{
    .stepLimit = 350,
    .drawLimit = 335,
    .labelX = 3,
    .labelPlaces = 4,
    .longTickX = 35,
    .tickEndX = 39,
    .shortTickX = 37,
};

void Paint(ViewContext& context, DeviceContext& dc) {
    const AnalyzerModel& model = context.model;
    bar_chart::DrawFrameAndAxis(dc);
    bar_chart::DrawNumberLabels(dc, palette::kYellow);

    dc.SetTextColor(palette::kNavy);
    dc.TextOut(50, 5, "Number of Times Numbers Drawn");
    dc.TextOut(5, 395, "From:");
    dc.TextOut(22, 415, "To:");
    dc.SetTextColor(palette::kBlue);
    dc.TextOut(51, 395, DrawDateText(model.History().DateOf(0)));
    dc.TextOut(
        51, 415,
        DrawSpanText(model.CalendarCursor(), model.History().DateOf(model.CalendarCursor())));

    bar_chart::DrawVerticalAxis(dc);
    // Neither DrawCountTicks nor the lowest label below sets a text colour, so both are written in
    // this one.
    dc.SetTextColor(palette::kPurple);

    // Counts the archive only up to the calendar cursor, the same draw the "To:" line shows; both
    // must read the same cursor or the dates would not match the bars.
    const FrequencyChartCounts chart =
        ComputeFrequencyChart(model.History().DrawArchive(), model.CalendarCursor());
    const CountRangeResult& range = chart.range;
    // A fractional scale lets a wide range fit the axis: a difference of 400 gives 331 / 400 =
    // 0.8275 pixels per count, where whole pixels could go no lower than 1 and would need 400.
    const bar_chart::CountScale scale = bar_chart::RealScale(kScaleHeight, range);
    bar_chart::DrawCountTicks(dc, kTicks, scale, range.lowest);
    // DrawCountTicks begins one count above the lowest, so the value at the foot of the axis is
    // written here.
    dc.TextOut(3, 355, bar_chart::RightAligned(range.lowest, 4));

    bar_chart::DrawBars(dc, {palette::kPurple, 41}, [&](int n) {
        const int count = chart.counts[n];
        return bar_chart::Bar{bar_chart::BarHeight(count, range.lowest, scale),
                              count != range.lowest};
    });
}

}  // namespace

// No create routine is set: the paint takes its end draw from the model's calendar cursor, which
// has to be placed before this view is painted.
ViewRoutines FrequencyChartRoutines() {
    ViewRoutines routines;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
