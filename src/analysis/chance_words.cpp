/*
 * Turns p values, simulated estimates and counts into the short strings a report prints, holding
 * no state between calls.
 */
#include "analysis/chance_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvara::chance {
namespace {

std::string Printed(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string PValueText(double p) {
    if (p <= 0) return "below 1e-300";
    if (p >= 0.1) return Printed("%.2g", p);
    return Printed("%.3g", p);
}

std::string PValueText(double p, bool below) {
    if (!below) return PValueText(p);
    return "below " + Printed("%.0e", p);
}

std::string SimulatedText(double value, double standardError) {
    // A tail the simulation hardly reached (in one history, or none): all that is known is
    // that it is small, below its resolution, rounded up to one digit.
    if (standardError > 0 && value < 1.2 * standardError) {
        // The larger of the two is rounded up, so the text never understates the chance: value 0
        // with error 2.2e-5 has unit 1e-05 and digit 3, printed as "below 3e-05".
        const double bound = std::max(value, standardError);
        double unit = std::pow(10.0, std::floor(std::log10(bound)));
        // Taking off 1e-9 keeps a quotient a rounding error above 3 from becoming 4.
        double digit = std::ceil(bound / unit - 1e-9);
        if (digit >= 10) {
            digit = 1;
            unit *= 10;
        }
        return "below " + Printed("%.0e", digit * unit) + " (simulated)";
    }
    int decimals = 3;
    if (standardError > 0) {
        // The error's first digit sets the decimals: 0.002 has a log10 near -2.7, floor -3, so
        // three; an error of 1 or more gives none.
        decimals = std::max(0, static_cast<int>(-std::floor(std::log10(standardError))));
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (simulated, SE %.1g)", decimals, value, standardError);
    return text;
}

std::string FigureText(double value) {
    return Printed("%.4g", value);
}

std::string CountText(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

double ZeroWithinRounding(double value, double scale) {
    return std::abs(value) <= 1e-12 * std::abs(scale) ? 0.0 : value;
}

}  // namespace kelvara::chance
