/*
 * Draws three kinds of chart, bars, a walk and rows of ranges, as SVG text through a MarkupWriter.
 * Each of the three chart writers scans its data for the lowest and highest value, bands and
 * expectations included, and MakeAxis turns these into an Axis that maps values to viewBox
 * coordinates. Between OpenSvg and CloseSvg the shapes go out in painting order: SVG draws later
 * elements over earlier ones, so moving a block changes what covers what.
 */
#include "book/svg_charts.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara::book {
namespace {

// The plot area inside the viewBox; the rest holds ticks, labels and titles.
constexpr double kLeft = 56;
constexpr double kRight = kChartWidth - 12;
constexpr double kTop = 12;
constexpr double kBottom = 236;
constexpr double kLabelLine = 262;                // the category labels' baseline
constexpr double kTitleLine = 292;                // the axis title's and the figure mark's baseline
constexpr double kRangeLeft = 112;                // a range chart's rows are named at the left
constexpr double kRangeRight = kChartWidth - 28;  // room for the last tick's value
constexpr double kBarShare = 0.7;                 // of its slot, the rest is the gap between bars
// The stride between samples is rounded up to keep to this, but the last step may come on top: 300
// steps give 150 samples at a stride of 2, then step 300 as well.
constexpr int kMaxBandVertices = 150;             // along each side of a walk's band

std::string N(double value) {
    return Decimal(value, 2);
}

// Splits the rough step into a power of ten and a fraction, then raises the fraction to the next
// of 1, 2, 5 or 10. For 23 these are 10 and 2.3, so the step is 50.
double NiceStep(double rough) {
    // Negated so that NaN ends here too, along with zero and negative input, which have no usable
    // logarithm.
    if (!(rough > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / power;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

int StepDecimals(double step) {
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// A linear map of values onto one axis of the viewBox, between two round ends.
struct Axis {
    double low = 0;
    double high = 1;
    double step = 1;
    double from = 0;  // the coordinate of low
    double to = 1;    // the coordinate of high

    // from may be larger than to, which turns a vertical axis upwards: with 0 at 236 and 25 at 12,
    // the value 10 lands at 236 - 0.4 * 224 = 146.4. low and high must differ, and values beyond
    // them are not clamped.
    double operator()(double value) const {
        return from + (value - low) / (high - low) * (to - from);
    }
};

// Widens the range outwards to whole steps, so both ends are ticks. From 0 to 23 with 5 ticks, the
// rough step of 4.6 becomes 5 and the axis runs from 0 to 25. A range without width is first given
// a span of 1.
Axis MakeAxis(double low, double high, double from, double to, int ticks = 5) {
    if (high <= low) high = low + 1;
    Axis axis;
    axis.step = NiceStep((high - low) / ticks);
    // The 1e-9 absorbs division error at ends that already sit on a step: 0.3 / 0.1 comes out just
    // under 3, and a plain floor would start the axis a step too low.
    axis.low = std::floor(low / axis.step + 1e-9) * axis.step;
    axis.high = std::ceil(high / axis.step - 1e-9) * axis.step;
    if (axis.high <= axis.low) axis.high = axis.low + axis.step;
    axis.from = from;
    axis.to = to;
    return axis;
}

std::vector<double> AxisTicks(const Axis& axis) {
    std::vector<double> ticks;
    // The quotient is whole but for rounding error, so it is rounded, not cut off. Ticks are
    // worked out from low one by one, which keeps errors from adding up; 0 to 25 by 5 gives six.
    const int count = static_cast<int>(std::lround((axis.high - axis.low) / axis.step));
    for (int i = 0; i <= count; ++i) ticks.push_back(axis.low + i * axis.step);
    return ticks;
}

// Leaves the svg element open; CloseSvg ends it. aria-labelledby finds the title and description
// by ids built from text.id, so two charts sharing an id on one page would clash.
void OpenSvg(MarkupWriter& out, const ChartText& text) {
    const std::string titleId = text.id + "-title";
    const std::string descId = text.id + "-desc";
    out.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                     {"viewBox", "0 0 " + N(kChartWidth) + " " + N(kChartHeight)},
                     {"role", "img"},
                     {"aria-labelledby", titleId + " " + descId},
                     {"class", "chart-svg"}});
    out.Element("title", {{"id", titleId}}, text.title);
    out.Element("desc", {{"id", descId}}, text.description);
}

// Closes the svg element, which must be the innermost one open by then, so shapes and groups have
// to be closed before this call.
void CloseSvg(MarkupWriter& out, const ChartText& text, double axisTitleX) {
    out.Element("text", {{"class", "axis-title"}, {"x", N(axisTitleX)}, {"y", N(kTitleLine)}},
                text.axisTitle);
    out.Element("text",
                {{"class", "figure-mark"},
                 {"x", N(kChartWidth - 4)},
                 {"y", N(kTitleLine)},
                 {"text-anchor", "end"}},
                text.figureMark);
    out.Close("svg");
}

// Grid lines and their values across the plot, for a vertical value axis.
void WriteValueTicks(MarkupWriter& out, const Axis& axis, double left, double right) {
    const int decimals = StepDecimals(axis.step);
    for (double value : AxisTicks(axis)) {
        const std::string y = N(axis(value));
        out.Empty("line",
                  {{"class", "grid"}, {"x1", N(left)}, {"x2", N(right)}, {"y1", y}, {"y2", y}});
        out.Element("text",
                    {{"class", "tick"},
                     {"x", N(left - 6)},
                     {"y", y},
                     {"text-anchor", "end"},
                     {"dominant-baseline", "middle"}},
                    Decimal(value, decimals));
    }
}

void WriteHorizontalLine(MarkupWriter& out, std::string_view cssClass, double y, double left,
                         double right, const std::string& title) {
    const std::string at = N(y);
    // The list's backing array lives as long as this variable because the braces initialise it
    // directly; assigning a new list to it later would leave it pointing at a dead array.
    const Attributes attributes = {{"class", std::string(cssClass)},
                                   {"x1", N(left)},
                                   {"x2", N(right)},
                                   {"y1", at},
                                   {"y2", at}};
    if (title.empty()) {
        out.Empty("line", attributes);
        return;
    }
    out.Open("line", attributes);
    out.Element("title", title);
    out.Close("line");
}

// A band across the plot from low to high, under the bars, and its edges over them.
void WriteBandRect(MarkupWriter& out, std::string_view cssClass, const ValueBand& band,
                   const Axis& axis) {
    // y grows downwards, so the high value gives the top edge; swapping the two would make the
    // height negative.
    const double top = axis(band.high);
    const double bottom = axis(band.low);
    out.Open("rect", {{"class", std::string(cssClass)},
                      {"x", N(kLeft)},
                      {"y", N(top)},
                      {"width", N(kRight - kLeft)},
                      {"height", N(bottom - top)}});
    out.Element("title", band.title);
    out.Close("rect");
}

void WriteBandEdges(MarkupWriter& out, const ValueBand& band, const Axis& axis) {
    WriteHorizontalLine(out, "band-edge", axis(band.high), kLeft, kRight, {});
    WriteHorizontalLine(out, "band-edge", axis(band.low), kLeft, kRight, {});
}

}  // namespace

std::vector<double> NiceTicks(double low, double high, int count) {
    return AxisTicks(MakeAxis(low, high, 0, 1, count));
}

// Gives the bars equal slots over a value axis. Bands and grid go under the bars, while the
// expectation curve, band edges, baseline and expected line go over them, so that tall bars do not
// hide what they are read against.
void WriteBarChart(MarkupWriter& out, const BarChart& chart) {
    assert(!chart.bars.empty());
    // Both ends start at zero, so the axis contains the baseline even when the values all lie far
    // from it.
    double low = 0;
    double high = 0;
    const auto include = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (const Bar& bar : chart.bars) {
        if (bar.value) include(*bar.value);
        if (bar.expected) include(*bar.expected);
    }
    if (chart.expected) include(*chart.expected);
    for (const auto& band : {chart.oneBand, chart.allBand}) {
        if (band) {
            include(band->low);
            include(band->high);
        }
    }
    // The value axis runs upwards: low at the bottom.
    const Axis axis = MakeAxis(low, high, kBottom, kTop);

    OpenSvg(out, chart.text);
    // The lighter band goes first, so the darker one paints over it where they overlap.
    if (chart.allBand) WriteBandRect(out, "band-all", *chart.allBand, axis);
    if (chart.oneBand) WriteBandRect(out, "band-one", *chart.oneBand, axis);
    WriteValueTicks(out, axis, kLeft, kRight);

    const double slot = (kRight - kLeft) / static_cast<double>(chart.bars.size());
    // Ten bars get slots of 57.2 units and widths of 40.04; half of the remaining 17.16 goes on
    // either side, so the first bar starts at 64.58.
    const double width = slot * kBarShare;
    const double zero = axis(0);
    const auto left = [&](std::size_t i) {
        return kLeft + slot * static_cast<double>(i) + (slot - width) / 2;
    };
    const std::string barWidth = N(width);
    out.Open("g", {{"class", "bars"}});
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        const Bar& bar = chart.bars[i];
        if (!bar.value) continue;
        // Clamping against zero keeps the height from going negative for either sign: 3 runs from
        // axis(3) down to the baseline, -3 from the baseline down to axis(-3).
        const double top = axis(std::max(*bar.value, 0.0));
        const double bottom = axis(std::min(*bar.value, 0.0));
        const std::string x = N(left(i));
        const std::string y = N(top);
        const std::string height = N(bottom - top);
        if (bar.outside) {
            out.Open("rect", {{"class", "outside"},
                              {"x", x},
                              {"y", y},
                              {"width", barWidth},
                              {"height", height}});
        } else {
            out.Open("rect", {{"x", x}, {"y", y}, {"width", barWidth}, {"height", height}});
        }
        out.Element("title", bar.title);
        out.Close("rect");
    }
    out.Close("g");
    // Each bar's own expectation: one line through the bars' middles.
    std::string expectedPoints;
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        // A bar without an expectation adds no point, so the line runs straight between its
        // neighbours.
        if (!chart.bars[i].expected) continue;
        expectedPoints += N(left(i) + width / 2) + "," + N(axis(*chart.bars[i].expected)) + " ";
    }
    if (!expectedPoints.empty()) {
        expectedPoints.pop_back();
        out.Empty("polyline", {{"class", "expected-curve"}, {"points", expectedPoints}});
    }
    // The group shifts its texts down to the label line, so they need just an x.
    out.Open("g", {{"class", "labels"},
                   {"text-anchor", "middle"},
                   {"transform", "translate(0 " + N(kLabelLine) + ")"}});
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        const Bar& bar = chart.bars[i];
        if (bar.label.empty()) continue;
        const std::string x = N(left(i) + width / 2);
        if (bar.minorLabel) {
            out.Element("text", {{"class", "minor"}, {"x", x}}, bar.label);
        } else {
            out.Element("text", {{"x", x}}, bar.label);
        }
    }
    out.Close("g");
    if (chart.allBand) WriteBandEdges(out, *chart.allBand, axis);
    if (chart.oneBand) WriteBandEdges(out, *chart.oneBand, axis);
    WriteHorizontalLine(out, "baseline", zero, kLeft, kRight, {});
    if (chart.expected) {
        WriteHorizontalLine(out, "expected", axis(*chart.expected), kLeft, kRight,
                            chart.expectedTitle);
    }
    CloseSvg(out, chart.text, kLeft);
}

void WriteLineChart(MarkupWriter& out, const LineChart& chart) {
    assert(!chart.values.empty());
    assert(chart.halfWidth.empty() || chart.halfWidth.size() == chart.values.size());
    const int n = static_cast<int>(chart.values.size());
    double low = chart.expected;
    double high = chart.expected;
    for (int i = 0; i < n; ++i) {
        low = std::min(low, chart.values[i]);
        high = std::max(high, chart.values[i]);
        for (const std::vector<double>* band : {&chart.halfWidth, &chart.outerHalfWidth}) {
            if (band->empty()) continue;
            low = std::min(low, chart.expected - (*band)[i]);
            high = std::max(high, chart.expected + (*band)[i]);
        }
    }
    const Axis axis = MakeAxis(low, high, kBottom, kTop);
    // Steps count from 1. A single one is centred, since n - 1 would divide by zero; of five, the
    // second is at 56 + 572 / 4 = 199.
    const auto x = [&](int step) {
        return n == 1 ? (kLeft + kRight) / 2
                      : kLeft + (kRight - kLeft) * (step - 1) / static_cast<double>(n - 1);
    };

    OpenSvg(out, chart.text);
    // Sampled along the walk, every step of a short one; the last step always.
    const int every = std::max(1, (n + kMaxBandVertices - 1) / kMaxBandVertices);
    std::vector<int> steps;
    // The stride is n / 150 rounded up: 150 steps are taken one by one, 1000 at a stride of 7.
    for (int step = 1; step <= n; step += every) steps.push_back(step);
    if (steps.back() != n) steps.push_back(n);
    const auto band = [&](std::string_view cssClass, const std::vector<double>& halfWidth,
                          const std::string& title) {
        if (halfWidth.empty()) return;
        std::string points;
        for (int step : steps) {
            points += N(x(step)) + "," + N(axis(chart.expected + halfWidth[step - 1])) + " ";
        }
        // The lower edge runs back from right to left, so the points go once round the band; left
        // to right again would make the outline cross itself.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            points += N(x(*it)) + "," + N(axis(chart.expected - halfWidth[*it - 1])) + " ";
        }
        points.pop_back();
        out.Open("polygon", {{"class", std::string(cssClass)}, {"points", points}});
        out.Element("title", title);
        out.Close("polygon");
    };
    band("band-all", chart.outerHalfWidth, chart.outerBandTitle);
    band("band-one", chart.halfWidth, chart.bandTitle);
    WriteValueTicks(out, axis, kLeft, kRight);
    // Ticks are chosen on the labels, so that round ones show, and then turned into steps. For 100
    // steps labelled from 501 they run from 500 to 600 by 20: 500 becomes step 0 and is skipped,
    // 520 becomes step 20.
    for (double label : NiceTicks(chart.firstLabel, chart.firstLabel + n - 1, 6)) {
        const int step = static_cast<int>(std::lround(label)) - chart.firstLabel + 1;
        if (step < 1 || step > n) continue;
        out.Element("text",
                    {{"class", "label"},
                     {"x", N(x(step))},
                     {"y", N(kLabelLine)},
                     {"text-anchor", "middle"}},
                    Decimal(label, 0));
    }
    WriteHorizontalLine(out, "expected", axis(chart.expected), kLeft, kRight, chart.expectedTitle);
    std::string points;
    for (int step = 1; step <= n; ++step) {
        points += N(x(step)) + "," + N(axis(chart.values[step - 1])) + " ";
    }
    points.pop_back();
    out.Open("polyline", {{"class", "walk"}, {"points", points}});
    out.Element("title", chart.walkTitle);
    out.Close("polyline");
    out.Open(
        "circle",
        {{"class", "point"}, {"cx", N(x(n))}, {"cy", N(axis(chart.values.back()))}, {"r", "4"}});
    out.Element("title", chart.walkTitle);
    out.Close("circle");
    CloseSvg(out, chart.text, kLeft);
}

// The value axis is horizontal here, so coordinates grow with the values and a band's x comes from
// its low end. The expected line is written last and crosses the rows.
void WriteRangeChart(MarkupWriter& out, const RangeChart& chart) {
    assert(!chart.rows.empty());
    double low = chart.expected;
    double high = chart.expected;
    for (const RangeRow& row : chart.rows) {
        low = std::min({low, row.value, row.band.low});
        high = std::max({high, row.value, row.band.high});
    }
    // A twentieth of the span is added on either side; if everything falls on one value this is
    // zero, and MakeAxis supplies a width.
    const double margin = (high - low) * 0.05;
    const Axis axis = MakeAxis(low - margin, high + margin, kRangeLeft, kRangeRight);

    OpenSvg(out, chart.text);
    const int decimals = StepDecimals(axis.step);
    for (double value : AxisTicks(axis)) {
        const std::string at = N(axis(value));
        out.Empty("line",
                  {{"class", "grid"}, {"x1", at}, {"x2", at}, {"y1", N(kTop)}, {"y2", N(kBottom)}});
        out.Element("text",
                    {{"class", "tick"}, {"x", at}, {"y", N(kLabelLine)}, {"text-anchor", "middle"}},
                    Decimal(value, decimals));
    }
    const double rowHeight = (kBottom - kTop) / static_cast<double>(chart.rows.size());
    for (std::size_t i = 0; i < chart.rows.size(); ++i) {
        const RangeRow& row = chart.rows[i];
        // Four rows are 56 high each, so the first is centred at 40, and its band takes 60% of the
        // height, from 23.2 to 56.8.
        const double middle = kTop + rowHeight * (static_cast<double>(i) + 0.5);
        out.Open("rect", {{"class", "band-one"},
                          {"x", N(axis(row.band.low))},
                          {"y", N(middle - rowHeight * 0.3)},
                          {"width", N(axis(row.band.high) - axis(row.band.low))},
                          {"height", N(rowHeight * 0.6)}});
        out.Element("title", row.band.title);
        out.Close("rect");
        out.Element("text",
                    {{"class", "label"},
                     {"x", N(kRangeLeft - 8)},
                     {"y", N(middle)},
                     {"text-anchor", "end"},
                     {"dominant-baseline", "middle"}},
                    row.label);
        out.Open("circle",
                 {{"class", "point"}, {"cx", N(axis(row.value))}, {"cy", N(middle)}, {"r", "6"}});
        out.Element("title", row.title);
        out.Close("circle");
    }
    const std::string at = N(axis(chart.expected));
    out.Open("line",
             {{"class", "expected"}, {"x1", at}, {"x2", at}, {"y1", N(kTop)}, {"y2", N(kBottom)}});
    out.Element("title", chart.expectedTitle);
    out.Close("line");
    CloseSvg(out, chart.text, kRangeLeft);
}

}  // namespace kelvara::book
