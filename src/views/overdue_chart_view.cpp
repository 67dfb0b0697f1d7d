// The 'OVERDUE' chart view: every number rated from 0 ('HOT') to 10 ('COLD').
#include <cmath>

#include "analysis/overdue_rating.h"
#include "views/number_bar_chart.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;
using platform::PenStyle;

// One rating unit is 33 pixels; rating 10 lies at y = 25.
constexpr int kRatingPixels = 33;
constexpr int kScaleHeight = 331;

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.model.OpenWithSpan();
}

// Whole pixels per score unit, at least 1. A range of 0 (every score 0) would divide by
// zero; every bar is then a stub whatever the scale.
double BarScale(double overdueRange) {
    if (!(overdueRange > 0.0)) return 1.0;
    const double scale = std::trunc(kScaleHeight / overdueRange);
    return scale < 1.0 ? 1.0 : scale;
}

void Paint(ViewContext& context, DeviceContext& dc) {
    bar_chart::DrawFrameAndAxis(dc);
    bar_chart::DrawNumberLabels(dc, palette::kYellow);
    bar_chart::DrawVerticalAxis(dc);

    const OverdueResult rating = ComputeOverdueScores(context.model.Recent());

    dc.SetTextColor(palette::kNavy);
    for (int i = 0; i <= 10; ++i) {
        const int offset = kRatingPixels * i;
        dc.TextOut(18, 347 - offset, bar_chart::RightAligned(i, 2));
        if (i >= 1) {
            DrawLine(dc, 36, bar_chart::kBase - offset, 39, bar_chart::kBase - offset,
                     PenStyle::Solid, 1, palette::kBlue);
        }
    }

    const double scale = BarScale(rating.overdueRange);
    // The guide line runs one pixel above the bar, and only from a bar above the axis.
    bar_chart::DrawBars(dc, {palette::kDarkRed, 45, 1}, [&](int n) {
        // Heights in whole steps of 4 pixels.
        const int height =
            4 * static_cast<int>(std::trunc(rating.overdueScores[n] * (scale * 0.25)));
        return bar_chart::Bar{height, height > 0};
    });
}

}  // namespace

ViewRoutines OverdueChartRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
