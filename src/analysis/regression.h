// The least-squares trend of the tested number's hits over each span of recent draws, with
// its correlation, frequency and the texts the regression chart shows. Draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/draw_history.h"

namespace kelvara {

// Entry s (1..200) is 1 when the tested number is in RecentDraws slot s; entry 0 stays 0.
using HitSeries = std::array<std::uint8_t, RecentDraws::kNewestSlot + 1>;

// Five of 35 numbers, in percent; the same for every span and number.
inline constexpr std::string_view kExpectedFrequencyText = "{14.29%}";
// Shown in place of a correlation that the series does not define.
inline constexpr std::string_view kUndefinedMark = "--.---";

HitSeries BuildHitSeries(const RecentDraws& recent, int testedNumber);

struct RegressionResult {
    int n = 0;          // SpanLength of the span
    int firstSlot = 0;  // SpanFirstSlot of the span
    double meanPosition = 0;
    double frequency = 0;  // share of the span's draws that hold the number, 0..1
    double slope = 0;      // b: change of the fitted line per draw
    double intercept = 0;  // a: the line at position 0
    double endValue = 0;   // e: the line at position n
    // Undefined when every draw of the span holds the number or none does.
    std::optional<double> correlation;

    std::string correlationText;       // r, 4 decimals, width 8
    std::string determinationText;     // "{" 100 r^2, 3 decimals, width 6 "%}"
    std::string regressionFactorText;  // slope per thousand draws, 2 decimals, width 7
    std::string frequencyText;         // percent, 2 decimals, width 5, then "%"
};

// Span 1..5; positions 1..n run from the span's oldest draw to slot 200.
RegressionResult AnalyseRegressionSpan(const HitSeries& hits, int span);

// Fixed point to the nearest value with `decimals` decimals, right-aligned to `width`.
// A value that rounds to zero is written without a minus sign.
std::string FixedText(double value, int decimals, int width);

}  // namespace kelvara
