// How many times each number was drawn over a range of RecentDraws slots, the span table
// that DrawsToTest indexes, and the count range the bar charts are scaled against.
// Draws nothing.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/span.h"
#include "history/draw_history.h"

namespace kelvara {

// Indexed by span 1..6; entry 0 is unused. Every span ends at slot 200; span 6 (every draw)
// starts behind it, so a count over it is empty.
inline constexpr std::array<std::uint8_t, 7> SpanFirstSlot = {0, 1, 101, 151, 176, 191, 201};
// Indexed by span 1..5; span 6 has no entry.
inline constexpr std::array<std::uint8_t, 6> SpanLength = {0, 200, 100, 50, 25, 10};

inline constexpr int kSpanCount = 5;     // spans of RecentDraws
inline constexpr int kAllDrawsSpan = 6;  // every draw since the first one

// The slot a span's count starts at (slot 201 for every draw: none of RecentDraws).
constexpr int FirstSlotOf(Span span) {
    return SpanFirstSlot[DrawsToTestCode(span)];
}

// Counter n (1..35) is the number of counted draws that contain n; counter 0 stays 0.
using NumberCounts = std::array<int, 36>;

// Counts the draws of slots firstSlot..lastSlot; all zeros when firstSlot > lastSlot.
NumberCounts CountNumbers(const RecentDraws& recent, int firstSlot, int lastSlot);

struct CountRangeResult {
    int lowest;
    int highest;
    friend bool operator==(const CountRangeResult&, const CountRangeResult&) = default;
};

// Lowest and highest counter over 1..35 without the left-out number (0: none left out).
// Highest starts at 1, so an empty chart still has a top above its bottom.
CountRangeResult CountRange(const NumberCounts& counts, int leftOut);

}  // namespace kelvara
