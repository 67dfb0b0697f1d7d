// The layout the number bar charts share: a bar for each number 1..35 rising from one
// horizontal axis, its label stacked in two characters below it, the vertical axis with its
// scale of counts, and the dotted guide lines from a bar top to that axis.
// Knows nothing of what the bars count or how a view chooses its colours.
#pragma once

#include <optional>
#include <string>

#include "analysis/frequency_counts.h"
#include "analysis/span.h"
#include "platform/device_context.h"

namespace kelvara::bar_chart {

// Bars rise from y = kBase; a bar of height 0 is drawn down to kStubTop, a one-pixel stub.
inline constexpr int kBase = 355;
inline constexpr int kStubTop = 356;

constexpr int BarX(int number) {
    return 16 * number + 49;
}
constexpr int LabelX(int number) {
    return 16 * number + 45;
}

// The value right-aligned in `places` characters (blanks before it).
std::string RightAligned(int value, int places);

// The text background, the grey area inside its red outline, and the horizontal axis.
void DrawFrameAndAxis(platform::DeviceContext& dc);
void DrawVerticalAxis(platform::DeviceContext& dc);
// The number in two characters, the first at y 363 and the second below it, in the current
// text colour.
void DrawNumberLabel(platform::DeviceContext& dc, int number);
// Every number's label in one colour.
void DrawNumberLabels(platform::DeviceContext& dc, platform::Rgb colour);

// The span a chart of recent draws counts: the chosen one, or the last 200 draws for every
// draw, which these charts do not offer.
Span ChartSpan(Span chosen);
// "Past 200 Draws" .. "Past 10 Draws" for the span the chart counts.
std::string SpanTitle(Span chosen);

// Pixels per count unit, and the count interval between labelled values.
struct CountScale {
    double pixels;
    int step;
};

// trunc(height / (highest - lowest)), at least 1. Every counted number at the same count
// would divide by zero: that range is drawn as a range of one unit, so every bar is a stub
// and the axis carries one labelled value above the lowest.
CountScale WholeScale(int height, const CountRangeResult& range);
// height / (highest - lowest), at least 0.1; an empty range as for WholeScale.
CountScale RealScale(int height, const CountRangeResult& range);

// Where a view puts the ticks and labels of its count scale.
struct TickLayout {
    int stepLimit;    // no step is taken that would reach this offset
    int drawLimit;    // offsets at or above this get no tick
    int labelX;       // labels at (labelX, 347 - offset)
    int labelPlaces;  // characters of a label
    int longTickX;    // a labelled value's tick runs from here ...
    int tickEndX;     // ... to here (the end point not drawn)
    int shortTickX;   // an unlabelled value's tick starts here; 0: unlabelled values get none
};

// Steps up from the lowest count one unit at a time, the offset accumulating the real
// scale and truncated, and marks each value. The labels go out in the current text colour;
// the ticks are solid purple lines of width 1.
void DrawCountTicks(platform::DeviceContext& dc, const TickLayout& layout, const CountScale& scale,
                    int lowest);

// trunc((count - lowest) x pixels per count).
int BarHeight(int count, int lowest, const CountScale& scale);
// The number's bar, solid, width 3, `height` pixels above the axis (a stub for 0); gives its
// top.
int DrawBar(platform::DeviceContext& dc, int number, int height, platform::Rgb colour);
// The dotted magenta guide line from (fromX, y) to the number's bar.
void DrawGuideLine(platform::DeviceContext& dc, int fromX, int y, int number);

// One number's bar: its height above the axis, and whether a guide line runs from its top.
struct Bar {
    int height;
    bool guided;
};
// How a chart draws its bars: their colour, where the guide lines start, and how far above
// the bar top they run.
struct BarStyle {
    platform::Rgb colour;
    int guideFromX;
    int guideAboveTop = 0;
};

// Every number's bar, barOf(n) giving it (nullopt: the number has none), from 35 down, so
// that a lower number's bar stays over the guide lines crossing it.
template <typename BarOf>
void DrawBars(platform::DeviceContext& dc, const BarStyle& style, BarOf barOf) {
    for (int n = kHighestNumber; n >= kLowestNumber; --n) {
        const std::optional<Bar> bar = barOf(n);
        if (!bar) continue;
        const int top = DrawBar(dc, n, bar->height, style.colour);
        if (bar->guided) DrawGuideLine(dc, style.guideFromX, top - style.guideAboveTop, n);
    }
}

}  // namespace kelvara::bar_chart
