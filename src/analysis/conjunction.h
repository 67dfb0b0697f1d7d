// How many times each other number was drawn together with the tested number in a span of
// recent draws, and how often the tested number itself was drawn. Draws nothing.
#pragma once

#include "analysis/frequency_counts.h"
#include "history/draw_history.h"

namespace kelvara {

// Counter n: draws of the span that hold both the tested number and n. The tested number's
// own counter and counter 0 stay 0; the counters add up to four times the drawn count.
using CompanionCounts = NumberCounts;

struct ConjunctionResult {
    CompanionCounts companions{};
    int drawn = 0;  // draws of the span that hold the tested number
};

// Over RecentDraws slots firstSlot..200; none when firstSlot is above 200.
ConjunctionResult CountCompanions(const RecentDraws& recent, int testedNumber, int firstSlot);

}  // namespace kelvara
