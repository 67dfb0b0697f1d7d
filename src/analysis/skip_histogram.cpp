#include "analysis/skip_histogram.h"

#include <algorithm>
#include <cassert>

#include "analysis/frequency_counts.h"

namespace kelvara {
namespace {

void AddSkip(SkipHistogram& cells, int skip) {
    ++cells[std::min(skip, kLongSkipCell)];
}

// Without early exit, so that the scan of a long archive does not stall on the five tests.
bool Holds(const DrawRecord& draw, int number) {
    const auto& n = draw.numbers;
    return (n[0] == number) | (n[1] == number) | (n[2] == number) | (n[3] == number) |
           (n[4] == number);
}

}  // namespace

SkipHistogram ComputeSkipHistogram(const std::vector<DrawRecord>& archive, int testedNumber,
                                   int span) {
    assert(span >= 1 && span <= kAllDrawsSpan);
    const int drawCount = static_cast<int>(archive.size());
    const int length = span == kAllDrawsSpan ? drawCount : SpanLength[span];
    const int first = std::max(0, drawCount - length);

    SkipHistogram cells{};
    int next = 0;  // the draw just after the previous appearance
    for (int i = 0; i < drawCount; ++i) {
        if (!Holds(archive[i], testedNumber)) continue;
        const int skip = i - next;
        next = i + 1;
        if (i >= first) AddSkip(cells, skip);
    }
    if (next <= drawCount - 1) AddSkip(cells, drawCount - next);
    return cells;
}

}  // namespace kelvara
