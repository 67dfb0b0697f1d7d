// The ticket checker: how many stored draws share 5, 4, 3 or 2 numbers with a ticket, and
// which draws share 3 or more. Pure; knows nothing of dates or output.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "history/draw_record.h"

namespace kelvara {

struct TicketMatch {
    DrawIndex index = 0;
    std::vector<int> matched;  // the ticket's numbers found in the draw, ascending
};

struct TicketCheck {
    std::array<int, kNumbersPerDraw + 1> drawsMatching{};  // by matched count 0..5
    std::vector<TicketMatch> draws;                        // 3 or more matched, oldest first
};

inline constexpr int kListedMatchCount = 3;

// `ticket` holds five distinct numbers 1..35.
TicketCheck CheckTicket(std::span<const DrawRecord> archive, const DrawRecord& ticket);

}  // namespace kelvara
