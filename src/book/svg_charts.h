// The charts of the report book as inline SVG: bars against an expected line and two chance
// bands, a walk inside its band, and markers on ranges. Every chart scales to its container
// (a viewBox, no fixed size), carries a <title> and a <desc> for readers that cannot see it, a
// <title> on each bar, and tick marks from which its values read back. Colours, fonts and what
// narrow screens leave out come from the page's style by class: the bars are the <rect>s of
// <g class="bars">, the category labels the <text>s of <g class="labels">, and
//   outside (a bar beyond the lighter band), expected, expected-curve (each bar's own
//   expectation, through the bars' middles), band-one, band-all, band-edge, baseline, grid,
//   tick (a value on the value axis), label (a range chart's row), minor (a label narrow
//   screens leave out), axis-title, figure-mark, walk, point.
// Knows nothing of lotteries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "book/markup_writer.h"

namespace kelvara::book {

// The viewBox of every chart.
inline constexpr double kChartWidth = 640;
inline constexpr double kChartHeight = 300;

struct ValueBand {
    double low = 0;
    double high = 0;
    std::string title;
};

// What every chart says about itself.
struct ChartText {
    std::string id;           // unique in the page; its <title> and <desc> ids derive from it
    std::string title;        // <title>
    std::string description;  // <desc>: the expected value and the bands in words
    std::string axisTitle;    // under the category labels
    std::string figureMark;   // "Fig. 3", at the bottom right corner
};

struct Bar {
    std::string label;  // under the bar; empty for none
    bool minorLabel = false;
    std::optional<double> value;  // none: an empty slot, labelled
    std::string title;
    bool outside = false;
    std::optional<double> expected;  // its own expectation, on a line through the bars
};

struct BarChart {
    ChartText text;
    std::vector<Bar> bars;
    std::optional<double> expected;  // a dashed line across every bar
    std::string expectedTitle;
    std::optional<ValueBand> oneBand;  // the darker band
    std::optional<ValueBand> allBand;  // the lighter band
};

// A walk over steps 1..n with bands of +-halfWidth[i] and +-outerHalfWidth[i] around
// `expected`.
struct LineChart {
    ChartText text;
    std::vector<double> values;
    std::vector<double> halfWidth;       // the darker band; empty: none
    std::vector<double> outerHalfWidth;  // the lighter band around it; empty: none
    double expected = 0;
    std::string walkTitle;
    std::string bandTitle;
    std::string outerBandTitle;
    std::string expectedTitle;
    int firstLabel = 1;  // the label of step 1 (a draw index)
};

// Rows of a value against a band of its own, on one horizontal scale.
struct RangeRow {
    std::string label;
    double value = 0;
    std::string title;
    ValueBand band;
};
struct RangeChart {
    ChartText text;
    std::vector<RangeRow> rows;
    double expected = 0;
    std::string expectedTitle;
};

void WriteBarChart(MarkupWriter& out, const BarChart& chart);
void WriteLineChart(MarkupWriter& out, const LineChart& chart);
void WriteRangeChart(MarkupWriter& out, const RangeChart& chart);

// Round tick values from `low` to `high`, about `count` of them, a step of 1, 2 or 5 times a
// power of ten.
std::vector<double> NiceTicks(double low, double high, int count = 5);

}  // namespace kelvara::book
