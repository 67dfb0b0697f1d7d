/*
 * Compares a ticket with each stored draw by ANDing their number masks and counting the common
 * bits; draws with three or more are also listed with the numbers found.
 */
#include "analysis/ticket_check.h"

#include <cassert>
#include <cstdint>

#include "analysis/number_mask.h"

namespace kelvara {

TicketCheck CheckTicket(std::span<const DrawRecord> archive, const DrawRecord& ticket) {
    assert(IsValidDraw(ticket));
    const std::uint64_t ticketMask = NumberMask(ticket);
    TicketCheck check;
    for (std::size_t d = 0; d < archive.size(); ++d) {
        const std::uint64_t common = NumberMask(archive[d]) & ticketMask;
        const int count = __builtin_popcountll(common);
        ++check.drawsMatching[count];
        if (count < kListedMatchCount) continue;
        TicketMatch match;
        match.index = static_cast<DrawIndex>(d);
        // Testing the bits from the lowest number up leaves the matched list ascending, as
        // TicketMatch promises.
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
            if (common & (std::uint64_t{1} << n)) match.matched.push_back(n);
        }
        check.draws.push_back(std::move(match));
    }
    return check;
}

}  // namespace kelvara
