// Reading a report book chart's figures back out of its SVG, as a reader of the chart would:
// the value axis from its tick marks and their numbers, then each bar's top, each band's edges,
// each dot's place on that axis. Knows nothing of which report a chart shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "html_tree.h"

namespace kelvara::test_support {

// The map from a coordinate of the viewBox to a value, read off the chart's ticks.
struct ValueAxis {
    double coordinate0 = 0;  // of value 0
    double perUnit = 1;      // coordinate change per unit of value (negative upwards)
    double ValueAt(double coordinate) const { return (coordinate - coordinate0) / perUnit; }
};

enum class AxisDirection { Vertical, Horizontal };

// Fails the test where the chart has fewer than two ticks or its ticks are not on one line.
ValueAxis ReadValueAxis(const HtmlNode& svg, AxisDirection direction = AxisDirection::Vertical);

struct ReadBar {
    std::string label;  // the category label under it; empty where there is none
    double value = 0;
    double middle = 0;  // its x middle
    bool outside = false;
    std::string title;
};

// The bars (the <rect>s of <g class="bars">), in order, each with the label that stands under
// its middle.
std::vector<ReadBar> ReadBars(const HtmlNode& svg);

// Every category label (the <text>s of <g class="labels">) by its x.
std::vector<std::pair<double, std::string>> ReadLabels(const HtmlNode& svg);

struct ReadBand {
    double low = 0;
    double high = 0;
};
// The band rect of the class ("band-one", "band-all"); none where the chart has none.
std::optional<ReadBand> ReadBandRect(const HtmlNode& svg, const std::string& cssClass);

// The value of the dashed expected line.
std::optional<double> ReadExpected(const HtmlNode& svg);

// The points of a polyline or polygon of the class, as (x, y) in the viewBox.
std::vector<std::pair<double, double>> ReadPoints(const HtmlNode& svg, const std::string& tag,
                                                  const std::string& cssClass);

}  // namespace kelvara::test_support
