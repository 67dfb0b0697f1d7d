// The counts of the frequency chart: how many times each number was drawn from the first
// draw up to a chosen draw, and their range. Draws nothing; knows no pixel scale.
#pragma once

#include <vector>

#include "analysis/frequency_counts.h"
#include "history/draw_record.h"

namespace kelvara {

// Counter n: draws 0..CalendarCursor (both included) that hold n.
using ArchiveCounts = NumberCounts;

ArchiveCounts CountArchive(const std::vector<DrawRecord>& archive, DrawIndex calendarCursor);

struct FrequencyChartCounts {
    ArchiveCounts counts{};
    CountRangeResult range{0, 1};  // no number left out
};

// The counts and their CountRange, as the chart scales them.
FrequencyChartCounts ComputeFrequencyChart(const std::vector<DrawRecord>& archive,
                                           DrawIndex calendarCursor);

}  // namespace kelvara
