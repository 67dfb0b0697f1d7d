/*
 * Fits a least-squares line to a 0/1 series of hits and turns the fit into fixed-width texts.
 * BuildHitSeries makes the series for one number; AnalyseRegressionSpan reads only its tail, from
 * the span's first slot to the newest, so one series serves every span. It takes the means in a
 * first pass, the sums of deviations in a second, and formats last. Nothing is kept between calls.
 */
#include "analysis/regression.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

#include "analysis/chance_words.h"
#include "analysis/frequency_counts.h"

namespace kelvara {

HitSeries BuildHitSeries(const RecentDraws& recent, int testedNumber) {
    HitSeries hits{};
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        hits[s] = recent[s].Contains(testedNumber) ? 1 : 0;
    }
    return hits;
}

std::string FixedText(double value, int decimals, int width) {
    // to_chars, not printf: the same digits and '.' under every locale (de_DE would give ',').
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
    // "-0.00" would claim a sign that the rounded value does not have.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    // A text already as wide as `width` stays whole; without the test the unsigned difference
    // would wrap to a huge count.
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

namespace {

std::string RightAligned(std::string_view text, int width) {
    std::string result(text);
    if (static_cast<int>(result.size()) < width) result.insert(0, width - result.size(), ' ');
    return result;
}

}  // namespace

RegressionResult AnalyseRegressionSpan(const HitSeries& hits, int span) {
    assert(span >= 1 && span <= kSpanCount);
    RegressionResult result;
    result.n = SpanLength[span];
    result.firstSlot = SpanFirstSlot[span];
    const double n = result.n;
    const int f = result.firstSlot;

    double sumPositions = 0;
    double sumHits = 0;
    for (int s = f; s <= RecentDraws::kNewestSlot; ++s) {
        // Positions restart at 1 in each span, so over 10 draws they run 1..10 with mean 5.5.
        sumPositions += s - f + 1;
        sumHits += hits[s];
    }
    const double meanX = sumPositions / n;
    const double meanY = sumHits / n;

    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    double sumAbsProducts = 0;  // the scale of sxy's rounding
    for (int s = f; s <= RecentDraws::kNewestSlot; ++s) {
        const double dx = (s - f + 1) - meanX;
        const double dy = hits[s] - meanY;
        sxy += dx * dy;
        sumAbsProducts += std::abs(dx * dy);
        sxx += dx * dx;
        syy += dy * dy;
    }
    result.meanPosition = meanX;
    result.frequency = meanY;
    result.slope = chance::ZeroWithinRounding(sxy, sumAbsProducts) / sxx;
    result.intercept = chance::ZeroWithinRounding(meanY - result.slope * meanX,
                                                  meanY + std::abs(result.slope) * meanX);
    result.endValue =
        chance::ZeroWithinRounding(n * result.slope + result.intercept,
                                   std::abs(n * result.slope) + std::abs(result.intercept));

    const double covariance = sxy / n;
    const double sx = std::sqrt(sxx / n);
    const double sy = std::sqrt(syy / n);
    // When all hits are equal, meanY is exactly 0 or 1, every dy is exactly 0 and so is sy; the
    // exact comparison therefore catches that case before the division.
    if (sx != 0 && sy != 0) result.correlation = covariance / sx / sy;

    if (result.correlation) {
        const double r = *result.correlation;
        result.correlationText = FixedText(r, 4, 8);
        result.determinationText = "{" + FixedText(100 * r * r, 3, 6) + "%}";
    } else {
        result.correlationText = RightAligned(kUndefinedMark, 8);
        result.determinationText = "{" + RightAligned(kUndefinedMark, 6) + "%}";
    }
    // The line rises by n * slope from position 0 to n, so this is the slope times 1000: a slope
    // of 0.002 gives "2.00" after three spaces.
    result.regressionFactorText = FixedText(1000 * (result.endValue - result.intercept) / n, 2, 7);
    result.frequencyText = FixedText(100 * meanY, 2, 5) + "%";
    return result;
}

}  // namespace kelvara
