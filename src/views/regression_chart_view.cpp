// The regression chart view: the trend of the tested number over the five spans.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "analysis/frequency_counts.h"
#include "analysis/regression.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;
using platform::PenStyle;
using platform::Rgb;

// 270 pixels per unit of frequency: a hit is a line 270 pixels high.
constexpr int kPixelsPerUnit = 270;

struct SpanRow {
    const char* legend;
    Rgb colour;
};

// Spans 1..5 (index 0 unused): the legend and colour of each row and regression line.
constexpr std::array<SpanRow, kSpanCount + 1> kSpanRows = {{
    {"", palette::kBlack},
    {"Past 200 Draws", palette::kBlue},
    {"Past 100 Draws", palette::kDarkGreen},
    {"Past 50 Draws", palette::kGrey},
    {"Past 25 Draws", palette::kRed},
    {"Past 10 Draws", palette::kMagenta},
}};

// The time axis: slot s of the last 200 draws, three pixels per draw.
constexpr int SlotX(int slot) {
    return 3 * slot + 18;
}
constexpr int RowY(int span) {
    return 15 * span + 3;
}
constexpr int LineBaseY(int span) {
    return 331 - 34 * span;
}

// Every row text goes out with exactly its stated number of characters: a longer one is cut.
void TextOutCut(DeviceContext& dc, int x, int y, std::string_view text, std::size_t characters) {
    dc.TextOut(x, y, text.substr(0, characters));
}

// Truncated toward zero, as every scale of the view is.
int Truncated(double value) {
    return static_cast<int>(value);
}

void PaintSpan(DeviceContext& dc, const HitSeries& hits, int span) {
    const SpanRow& row = kSpanRows[span];
    const int y = RowY(span);
    dc.SetTextColor(row.colour);
    dc.TextOut(10, y, row.legend);

    const RegressionResult result = AnalyseRegressionSpan(hits, span);
    dc.TextOut(280, y, "Cor=");
    TextOutCut(dc, 310, y, result.correlationText, 8);
    TextOutCut(dc, 370, y, result.determinationText, 9);
    dc.TextOut(130, y, "Reg.Factor=");
    TextOutCut(dc, 205, y, result.regressionFactorText, 7);
    dc.TextOut(470, y, "Freq=");
    TextOutCut(dc, 510, y, result.frequencyText, 6);
    dc.TextOut(570, y, kExpectedFrequencyText);

    // The right end sits at the base; the left end is as far below it as the line rises. A
    // steep line of a short span leaves the chart, over the texts, the frame and under the
    // buttons, unclipped: a change of the number repaints the whole client area.
    const int y0 = Truncated(kPixelsPerUnit * result.intercept);
    const int y1 = Truncated(kPixelsPerUnit * result.endValue);
    const int base = LineBaseY(span);
    DrawLine(dc, SlotX(result.firstSlot), base + y1 - y0, 617, base, PenStyle::Solid, 3,
             row.colour);
}

void Create(ViewContext& context) {
    // Opens on the last 200 draws.
    context.model.OpenWithSpan();
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FillBox(dc, 1, 1, 637, 439, 3, palette::kRed);

    dc.SetTextColor(palette::kDarkRed);
    dc.TextOut(230, 375, "Frequency and Regression Chart");

    dc.SetTextColor(palette::kNavy);
    dc.TextOut(10, 3, "Tested Draws");
    dc.TextOut(19, 375, "<-200 Draws Back");
    dc.TextOut(557, 375, "Present->");
    dc.TextOut(500, 3, "Tested Number:");

    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        DrawLine(dc, SlotX(s), 368, SlotX(s), 371, PenStyle::Solid, 2, palette::kNavy);
    }

    dc.SetTextColor(palette::kYellow);
    char number[8];
    std::snprintf(number, sizeof number, "%2d", context.model.TestedNumber());
    dc.TextOut(610, 3, number);

    const HitSeries hits = BuildHitSeries(context.model.Recent(), context.model.TestedNumber());
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        if (hits[s] == 1) {
            DrawLine(dc, SlotX(s), 365, SlotX(s), 365 - kPixelsPerUnit, PenStyle::Solid, 2,
                     palette::kPurple);
        }
    }

    for (int span = 1; span <= kSpanCount; ++span) PaintSpan(dc, hits, span);
}

}  // namespace

ViewRoutines RegressionChartRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    routines.drawsPastPlot = true;
    return routines;
}

}  // namespace kelvara
