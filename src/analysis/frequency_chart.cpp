/*
 * Tallies the archive from its first draw up to the cursor and derives the range that the chart is
 * scaled by.
 */
#include "analysis/frequency_chart.h"

#include <cassert>

namespace kelvara {

ArchiveCounts CountArchive(const std::vector<DrawRecord>& archive, DrawIndex calendarCursor) {
    assert(calendarCursor >= 0 && calendarCursor < static_cast<int>(archive.size()));
    ArchiveCounts counts{};
    // The cursor's own draw counts too: cursor 0 tallies one draw.
    for (DrawIndex i = 0; i <= calendarCursor; ++i) {
        for (auto n : archive[i].numbers) ++counts[n];
    }
    return counts;
}

FrequencyChartCounts ComputeFrequencyChart(const std::vector<DrawRecord>& archive,
                                           DrawIndex calendarCursor) {
    FrequencyChartCounts chart;
    chart.counts = CountArchive(archive, calendarCursor);
    chart.range = CountRange(chart.counts, 0);
    return chart;
}

}  // namespace kelvara
