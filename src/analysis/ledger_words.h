// The ledger's sentences, one wording for `kelvara ledger` and the report book: how lucky the
// player was among players who bought the same tickets, and the notes that say how the figures
// were reached (free tickets, pari-mutuel estimates, a shared cap, a band on a grid). Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/ticket_ledger.h"

namespace kelvara {

// "73%" of a share, never more than it is: "100%" only when the share is whole, "less than 1%"
// for a share above 0 that rounds down to 0; a share below the sums' rounding is none ("0%").
std::string SharePercentText(double share);

// "luckier than 74% of players who bought the same tickets (24% won more)".
std::string LuckSentence(const ChanceBand& band);

// "the band is worked out on a grid of 1.00: ...", for a band that is not exact; else empty.
std::string GridSentence(const ChanceBand& band);

// Why there is no band: no ticket stored at all, or no play settled in the span.
std::string NoBandSentence(bool anyTicket);

// "a free ticket (table of 2018-09-24) counts at face, the table's ticket price, " + `where`
// ("in won, expected and the band").
std::string FreeTicketNote(const DrawDate& validFrom, FreeTicketValue value,
                           std::string_view where);

// What the figures count, in the ledger's order: each table's free ticket and pari-mutuel
// notes, then the shared cap's.
std::vector<std::string> LedgerNotes(const Ledger& ledger);

}  // namespace kelvara
