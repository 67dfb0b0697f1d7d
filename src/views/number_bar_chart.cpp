/*
 * Turns a range of counts into pixels and draws the frame, axes, labels, ticks and bars of a chart
 * with one column per number. A view fills the frame first, since that covers the area and sets
 * the text background, then gets a scale from WholeScale or RealScale. The same scale and lowest
 * count must go to both DrawCountTicks and BarHeight, or the bars would not line up with the
 * ticks.
 */
#include "views/number_bar_chart.h"

#include <cmath>
#include <cstdio>

#include "views/palette.h"
#include "views/primitives.h"

namespace kelvara::bar_chart {

using platform::DeviceContext;
using platform::PenStyle;

namespace {

constexpr int kChartTop = 5;
constexpr int kAxisY = 357;
constexpr int kAxisX = 40;

// Truncated toward zero and kept within 16 bits: a count scale never needs more.
int Truncated(double value) {
    // The negated comparison also catches NaN, which fails every comparison and so ends up as
    // 32767 instead of reaching the cast.
    if (!(value < 32767.0)) return 32767;
    if (!(value > -32768.0)) return -32768;
    return static_cast<int>(value);
}

// A zero difference is drawn as a difference of one (see WholeScale).
int Difference(const CountRangeResult& range) {
    const int difference = range.highest - range.lowest;
    return difference > 0 ? difference : 1;
}

// Counts between two labels, chosen so that labels lie more than 16 pixels apart: 5 pixels per
// count gives 3 + 1 = 4, a label every 20 pixels.
int LabelStep(double pixels) {
    return Truncated(16.0 / pixels) + 1;
}

}  // namespace

std::string RightAligned(int value, int places) {
    char text[16];
    std::snprintf(text, sizeof text, "%*d", places, value);
    return text;
}

void DrawFrameAndAxis(DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FillBox(dc, 1, 1, 637, 439, 3, palette::kRed);
    DrawLine(dc, 38, kAxisY, 630, kAxisY, PenStyle::Solid, 3, palette::kDarkGreen);
}

void DrawVerticalAxis(DeviceContext& dc) {
    DrawLine(dc, kAxisX, kChartTop, kAxisX, kAxisY - 1, PenStyle::Solid, 3, palette::kDarkGreen);
}

// The two digits stand one above the other; a one-digit number has a blank on top.
void DrawNumberLabel(DeviceContext& dc, int number) {
    const std::string label = RightAligned(number, 2);
    dc.TextOut(LabelX(number), 363, label.substr(0, 1));
    dc.TextOut(LabelX(number), 376, label.substr(1, 1));
}

void DrawNumberLabels(DeviceContext& dc, platform::Rgb colour) {
    dc.SetTextColor(colour);
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) DrawNumberLabel(dc, n);
}

Span ChartSpan(Span chosen) {
    return IsRecentSpan(chosen) ? chosen : kOpeningSpan;
}

std::string SpanTitle(Span chosen) {
    return "Past " + std::to_string(SpanDrawCount(ChartSpan(chosen))) + " Draws";
}

// Whole pixels keep the ticks evenly spaced: height 331 and difference 50 give 6. The minimum of 1
// matters because a scale of zero would keep the loop in DrawCountTicks from ending.
CountScale WholeScale(int height, const CountRangeResult& range) {
    int pixels = height / Difference(range);
    if (pixels == 0) pixels = 1;
    return {static_cast<double>(pixels), LabelStep(pixels)};
}

CountScale RealScale(int height, const CountRangeResult& range) {
    double pixels = static_cast<double>(height) / Difference(range);
    // With a height of 331 this minimum applies once the difference exceeds 3310.
    if (pixels < 0.1) pixels = 0.1;
    return {pixels, LabelStep(pixels)};
}

void DrawCountTicks(DeviceContext& dc, const TickLayout& layout, const CountScale& scale,
                    int lowest) {
    // The sum keeps its fraction and only the offset is truncated, so errors don't build up: 2.5
    // pixels per count gives offsets 2, 5, 7, 10.
    double accumulated = 0.0;
    int offset = 0;
    int value = lowest;
    while (offset + scale.pixels < layout.stepLimit) {
        accumulated += scale.pixels;
        offset = Truncated(accumulated);
        ++value;
        // The offset and value have already advanced, so skipping the drawing here still moves the
        // loop towards stepLimit.
        if (offset >= layout.drawLimit) continue;
        const int y = kBase - offset;
        if (value % scale.step == 0) {
            dc.TextOut(layout.labelX, 347 - offset, RightAligned(value, layout.labelPlaces));
            DrawLine(dc, layout.longTickX, y, layout.tickEndX, y, PenStyle::Solid, 1,
                     palette::kPurple);
        } else if (layout.shortTickX != 0) {
            DrawLine(dc, layout.shortTickX, y, layout.tickEndX, y, PenStyle::Solid, 1,
                     palette::kPurple);
        }
    }
}

int BarHeight(int count, int lowest, const CountScale& scale) {
    return Truncated((count - lowest) * scale.pixels);
}

int DrawBar(DeviceContext& dc, int number, int height, platform::Rgb colour) {
    int top = kBase - height;
    // A bar of height zero would have no length, so it gets a stub; the returned top is that of
    // the bar as drawn.
    if (top == kBase) top = kStubTop;
    const int x = BarX(number);
    DrawLine(dc, x, kBase, x, top, PenStyle::Solid, 3, colour);
    return top;
}

void DrawGuideLine(DeviceContext& dc, int fromX, int y, int number) {
    DrawLine(dc, fromX, y, BarX(number), y, PenStyle::Dotted, 1, palette::kMagenta);
}

}  // namespace kelvara::bar_chart
