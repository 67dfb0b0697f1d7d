/*
 * Builds a number's running trend and writes the date of its last plotted draw.
 */
#include "analysis/trend_series.h"

#include <algorithm>
#include <cassert>

#include "history/draw_calendar.h"

namespace kelvara {

TrendSeriesResult TrendSeries(const std::vector<DrawRecord>& archive, DrawIndex start,
                              int testedNumber) {
    const int drawCount = static_cast<int>(archive.size());
    assert(start >= 0 && start < drawCount);
    TrendSeriesResult result;
    result.span = drawCount - start;
    result.plotted = std::min(result.span, kTrendMaxDraws);
    // With 1000 draws and start 100, span is 900, plotted 600 and end 699, as the start draw
    // itself is the first step.
    result.end = start + result.plotted - 1;
    result.values.reserve(result.plotted);
    int value = 0;
    for (int i = 1; i <= result.plotted; ++i) {
        // In a fair draw of 5 from 35 the mean step is 6/7 - 6/7 = 0.
        value += archive[start + i - 1].Contains(testedNumber) ? 6 : -1;
        result.values.push_back(value);
    }
    return result;
}

std::string TrendEndDateText(DrawIndex end) {
    return TrendEndDateText(DrawCalendar(end));
}

std::string TrendEndDateText(const DrawDate& date) {
    std::string text = DrawDateText(date);
    text.insert(date.WeekdayName().size(), 1, ' ');
    return text;
}

}  // namespace kelvara
