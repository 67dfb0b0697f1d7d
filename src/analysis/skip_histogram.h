// How many draws the tested number skipped between its appearances over a span of the
// archive, one cell per skip length and cell 99 for 99 or more. Draws nothing.
#pragma once

#include <array>
#include <vector>

#include "history/draw_record.h"

namespace kelvara {

inline constexpr int kSkipCells = 100;
inline constexpr int kLongSkipCell = 99;  // skips of 99 draws or more

// Cell g (0..98) counts skips of exactly g draws.
using SkipHistogram = std::array<int, kSkipCells>;

// Span (DrawsToTest) 1..5 counts the appearances in the last 200, 100, 50, 25 or 10 draws,
// span 6 every appearance. The scan covers the whole archive, so an appearance in the span
// is counted with a skip that reaches back before the span; the skip after the last
// appearance up to the newest draw is counted for every span.
SkipHistogram ComputeSkipHistogram(const std::vector<DrawRecord>& archive, int testedNumber,
                                   int span);

}  // namespace kelvara
