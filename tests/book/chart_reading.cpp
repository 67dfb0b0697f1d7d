/*
 * Turns an SVG chart back into figures by fitting a straight scale to its tick labels and passing
 * coordinates through that scale. ReadBars, ReadBandRect and ReadExpected first look for their own
 * elements and only then call ReadValueAxis, so a chart without those elements gives an empty
 * result and no complaint about ticks. ReadLabels and ReadPoints hand back plain viewBox
 * coordinates and need no axis. No state is kept between calls: the axis is read from the ticks
 * anew each time.
 */
#include "chart_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kelvara::test_support {

// The scale is the line through the first and last tick. With 10 at y 180 and 50 at y 100, perUnit
// is -80 / 40 = -2 and coordinate0 is 180 + 20 = 200, so y 150 reads as 25.
ValueAxis ReadValueAxis(const HtmlNode& svg, AxisDirection direction) {
    std::vector<std::pair<double, double>> ticks;  // (coordinate, value)
    for (const HtmlNode& tick : svg.WithClass("text", "tick")) {
        const double coordinate = tick.Number(direction == AxisDirection::Vertical ? "y" : "x");
        ticks.emplace_back(coordinate, std::strtod(tick.Text().c_str(), nullptr));
    }
    EXPECT_GE(ticks.size(), 2U) << "a chart without ticks to read it by";
    // EXPECT_GE records the failure but does not stop the function, and front() on an empty vector
    // is undefined, so the default axis goes back instead.
    if (ticks.size() < 2) return {};
    const auto& [c0, v0] = ticks.front();
    const auto& [c1, v1] = ticks.back();
    ValueAxis axis;
    axis.perUnit = (c1 - c0) / (v1 - v0);
    axis.coordinate0 = c0 - v0 * axis.perUnit;
    // Coordinates are written to two decimals.
    const double rounding = 0.006 / std::abs(axis.perUnit);
    // The ticks in between had no part in the fit, so they show whether the scale is linear. With
    // perUnit -2 a tick may be off by 2 * 0.003 = 0.006 in value.
    for (const auto& [c, v] : ticks) {
        EXPECT_NEAR(axis.ValueAt(c), v, 2 * rounding) << "the ticks are not on one straight scale";
    }
    return axis;
}

std::vector<std::pair<double, std::string>> ReadLabels(const HtmlNode& svg) {
    std::vector<std::pair<double, std::string>> labels;
    for (const HtmlNode& group : svg.WithClass("g", "labels")) {
        for (const HtmlNode& text : group.All("text"))
            labels.emplace_back(text.Number("x"), text.Text());
    }
    return labels;
}

std::vector<ReadBar> ReadBars(const HtmlNode& svg) {
    if (svg.WithClass("g", "bars").empty()) return {};
    const ValueAxis axis = ReadValueAxis(svg);
    const auto labels = ReadLabels(svg);
    std::vector<ReadBar> bars;
    for (const HtmlNode& group : svg.WithClass("g", "bars")) {
        for (const HtmlNode& rect : group.All("rect")) {
            const double y = rect.Number("y");
            const double height = rect.Number("height");
            const double top = axis.ValueAt(y);
            // SVG's y grows downwards, so y + height is the lower edge.
            const double bottom = axis.ValueAt(y + height);
            ReadBar bar;
            // A bar stands on 0: up to its value, or down to it.
            bar.value = std::abs(bottom) < std::abs(top) ? top : bottom;
            EXPECT_NEAR(std::min(std::abs(top), std::abs(bottom)), 0,
                        1e-6 + 0.01 / std::abs(axis.perUnit))
                << "a bar that does not stand on 0";
            bar.middle = rect.Number("x") + rect.Number("width") / 2;
            bar.outside = rect.HasClass("outside");
            bar.title = rect.First("title").Text();
            // A label belongs to the bar when its x is within 0.02 of the bar's middle; with no
            // match the label stays empty.
            for (const auto& [x, label] : labels) {
                if (std::abs(x - bar.middle) < 0.02) bar.label = label;
            }
            bars.push_back(bar);
        }
    }
    return bars;
}

std::optional<ReadBand> ReadBandRect(const HtmlNode& svg, const std::string& cssClass) {
    const std::vector<HtmlNode> rects = svg.WithClass("rect", cssClass);
    if (rects.empty()) return std::nullopt;
    EXPECT_EQ(rects.size(), 1U);
    const ValueAxis axis = ReadValueAxis(svg);
    const double y = rects.front().Number("y");
    const double height = rects.front().Number("height");
    // The lower edge comes first because it carries the smaller value on an axis whose perUnit is
    // negative.
    return ReadBand{axis.ValueAt(y + height), axis.ValueAt(y)};
}

std::optional<double> ReadExpected(const HtmlNode& svg) {
    const std::vector<HtmlNode> lines = svg.WithClass("line", "expected");
    if (lines.empty()) return std::nullopt;
    EXPECT_EQ(lines.size(), 1U);
    return ReadValueAxis(svg).ValueAt(lines.front().Number("y1"));
}

std::vector<std::pair<double, double>> ReadPoints(const HtmlNode& svg, const std::string& tag,
                                                  const std::string& cssClass) {
    std::vector<std::pair<double, double>> points;
    for (const HtmlNode& shape : svg.WithClass(tag, cssClass)) {
        std::istringstream text(shape.Attribute("points").value_or(""));
        std::string pair;
        while (text >> pair) {
            const auto comma = pair.find(',');
            EXPECT_NE(comma, std::string::npos) << pair;
            if (comma == std::string::npos) continue;
            points.emplace_back(std::strtod(pair.substr(0, comma).c_str(), nullptr),
                                std::strtod(pair.substr(comma + 1).c_str(), nullptr));
        }
    }
    return points;
}

}  // namespace kelvara::test_support
