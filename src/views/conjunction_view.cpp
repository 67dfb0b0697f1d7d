// The conjunction view: how often each number was drawn together with the tested number,
// which a click on a number's column chooses.
#include "analysis/conjunction.h"
#include "analysis/frequency_counts.h"
#include "views/number_bar_chart.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;

constexpr int kScaleHeight = 317;
constexpr bar_chart::TickLayout kTicks{
    .stepLimit = 360,
    .drawLimit = 340,
    .labelX = 8,
    .labelPlaces = 3,
    .longTickX = 36,
    .tickEndX = 40,
    .shortTickX = 0,  // only labelled values get a tick
};

// The clickable columns: below the line of texts at the top, down to the number labels.
constexpr int kClickLeft = 55;
constexpr int kClickRight = 614;
constexpr int kClickTop = 31;
constexpr int kClickBottom = 392;
// Any remembered x of the window is a pending click.
constexpr int kClickPendingBelow = 640;

// Opens on the last 200 draws, with no click pending.
void Create(ViewContext& context) {
    context.model.OpenWithSpan();
    context.model.ForgetConjunctionClick();
}

// The click is only remembered; the paint turns it into the tested number.
void LeftButtonDown(ViewContext& context, int x, int y) {
    if (x >= kClickLeft && x <= kClickRight && y >= kClickTop && y <= kClickBottom) {
        context.model.RememberConjunctionClick(x);
        InvalidatePlot(context.window);
    } else {
        context.model.ForgetConjunctionClick();
    }
}

void Paint(ViewContext& context, DeviceContext& dc) {
    AnalyzerModel& model = context.model;
    bar_chart::DrawFrameAndAxis(dc);
    // The remembered click is kept, so a later repaint chooses the same number again.
    if (model.ConjunctionClickX() < kClickPendingBelow) {
        model.SetTestedNumber((model.ConjunctionClickX() - kClickLeft) / 16 + 1);
    }
    const int tested = model.TestedNumber();

    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        dc.SetTextColor(n == tested ? palette::kYellow : palette::kDarkRed);
        bar_chart::DrawNumberLabel(dc, n);
    }
    bar_chart::DrawVerticalAxis(dc);
    dc.SetTextColor(palette::kDarkRed);
    dc.TextOut(230, 5, bar_chart::SpanTitle(model.SpanOrOpening()));

    const Span span = bar_chart::ChartSpan(model.SpanOrOpening());
    const ConjunctionResult result = CountCompanions(model.Recent(), tested, FirstSlotOf(span));

    dc.SetTextColor(palette::kYellow);
    dc.TextOut(480, 5, bar_chart::RightAligned(tested, 2));
    dc.TextOut(558, 5, bar_chart::RightAligned(result.drawn, 3));
    dc.SetTextColor(palette::kPurple);
    dc.TextOut(420, 5, "Number:");
    dc.TextOut(510, 5, "Drawn:");
    dc.TextOut(590, 5, result.drawn == 1 ? "Time" : "Times");

    const CountRangeResult range = CountRange(result.companions, tested);
    const bar_chart::CountScale scale = bar_chart::WholeScale(kScaleHeight, range);
    bar_chart::DrawCountTicks(dc, kTicks, scale, range.lowest);
    dc.TextOut(8, 348, bar_chart::RightAligned(range.lowest, 3));

    // The tested number's column keeps its label but has no bar.
    bar_chart::DrawBars(dc, {palette::kNavy, 44}, [&](int n) -> std::optional<bar_chart::Bar> {
        if (n == tested) return std::nullopt;
        const int count = result.companions[n];
        return bar_chart::Bar{bar_chart::BarHeight(count, range.lowest, scale),
                              count != range.lowest};
    });
}

}  // namespace

ViewRoutines ConjunctionRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    routines.leftButtonDown = LeftButtonDown;
    return routines;
}

}  // namespace kelvara
