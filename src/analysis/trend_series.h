// The trend of one number from a start draw to the newest: up 6 for a draw that holds it,
// down 1 for one that does not, over at most 600 draws. Draws nothing.
#pragma once

#include <string>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara {

inline constexpr int kTrendMaxDraws = 600;

struct TrendSeriesResult {
    int span = 0;             // N: draws from the start to the newest, both included
    int plotted = 0;          // n: the smaller of N and 600
    DrawIndex end = 0;        // e: the start plus n - 1
    std::vector<int> values;  // T(1)..T(n); T(0) = 0 is not stored
};

// Start 0..DrawCount-1, tested number 1..35.
TrendSeriesResult TrendSeries(const std::vector<DrawRecord>& archive, DrawIndex start,
                              int testedNumber);

// The end draw's date as the trend graph writes it: the date text with two blanks after
// the weekday name.
std::string TrendEndDateText(const DrawDate& endDate);
// The same for the schedule's date of the end draw.
std::string TrendEndDateText(DrawIndex end);

}  // namespace kelvara
