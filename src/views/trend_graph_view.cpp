// The trend graph view: the tested number's trend from the chosen start date, over a grid
// of nine units up and nine down.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/trend_series.h"
#include "history/draw_calendar.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::PenStyle;

// The line starts here; each draw moves it one pixel right, and a unit of the series is one
// pixel (the grid's 18 pixels are three draws that hold the number's rise).
constexpr int kOriginX = 7;
constexpr int kZeroY = 220;
constexpr int kGridStep = 18;
constexpr int kGridUnits = 9;

std::string SpanText(int span) {
    if (span > kTrendMaxDraws) return std::to_string(kTrendMaxDraws) + "  Draws";
    if (span == 1) return "1 Draw";
    return std::to_string(span) + "  Draws";
}

// The sign and the unit right-aligned in two places: "+ 1" .. "+ 9".
std::string GridLabel(char sign, int unit) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%2d", sign, unit);
    return text;
}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    const AnalyzerModel& model = context.model;
    const DrawIndex start = model.CalendarCursor();
    const TrendSeriesResult series =
        TrendSeries(model.History().DrawArchive(), start, model.TestedNumber());

    dc.SetBackgroundColor(palette::kLightGrey);
    // Nothing is erased before a repaint: the filled frame clears the whole graph.
    FillBox(dc, 1, 1, 637, 439, 3, palette::kRed);

    dc.SetTextColor(palette::kNavy);
    dc.TextOut(500, 5, "Tested Number:");
    dc.TextOut(94, 5, "From:");
    dc.TextOut(111, 20, "To:");

    dc.SetTextColor(palette::kPurple);
    dc.TextOut(10, 5, SpanText(series.span));
    dc.TextOut(140, 5, DrawDateText(model.History().DateOf(start)));
    dc.TextOut(140, 20, TrendEndDateText(model.History().DateOf(series.end)));

    dc.SetTextColor(palette::kBlue);
    char number[16];
    std::snprintf(number, sizeof number, "%2d", model.TestedNumber());
    dc.TextOut(610, 5, number);

    DrawLine(dc, 10, kZeroY, 610, kZeroY, PenStyle::Solid, 1, palette::kBlue);
    dc.TextOut(624, 212, "0");

    for (int u = 1; u <= kGridUnits; ++u) {
        const int below = kZeroY + kGridStep * u;
        const int above = kZeroY - kGridStep * u;
        DrawLine(dc, 8, below, 610, below, PenStyle::Dotted, 1, palette::kYellow);
        DrawLine(dc, 8, above, 610, above, PenStyle::Dotted, 1, palette::kYellow);
        dc.TextOut(613, above - 8, GridLabel('+', u));
        dc.TextOut(616, below - 8, GridLabel('-', u));
    }

    // One pen for the whole line, drawn segment after segment. A run of draws without the
    // number is one diagonal of one-pixel steps, which sets the same pixels as its segments
    // one by one, so it goes out as one line.
    platform::ScopedPen pen(dc, platform::Pen{PenStyle::Solid, 4, palette::kRed});
    dc.MoveTo(kOriginX, kZeroY);
    const std::vector<int>& values = series.values;
    for (int i = 1; i <= series.plotted; ++i) {
        const int previous = i == 1 ? 0 : values[i - 2];
        const bool fallsOn =
            values[i - 1] == previous - 1 && i < series.plotted && values[i] == values[i - 1] - 1;
        if (!fallsOn) dc.LineTo(kOriginX + i, kZeroY - values[i - 1]);
    }
}

}  // namespace

ViewRoutines TrendGraphRoutines() {
    ViewRoutines routines;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
