// The report book's section of the player's own tickets, "Your tickets": what they cost and
// won, what chance expected of exactly those plays, and the chance band of a player with the
// same tickets with where this player's result falls in it, each figure as the ledger gives it
// (analysis/ticket_ledger.h, said in the ledger's words, analysis/ledger_words.h). Its chart
// and figure id: tickets-band (where no play is settled there is no band: the figures are a
// table). Knows nothing of the command line or of where the tickets are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/ticket_ledger.h"
#include "book/book_page.h"

namespace kelvara::book {

// The section's id, and the data block's name for the ledger's report.
inline constexpr std::string_view kTicketsSectionId = "tickets";

// The ledger of every stored ticket, from the first draw to the newest.
struct TicketFigures {
    std::optional<Ledger> ledger;  // none where it cannot be worked out, said by `problem`
    std::string problem;
    std::int64_t settledAgain = 0;  // plays settled again since they were first settled
};

// The section writes from `figures`, which must outlive it.
BookSection TicketsSection(const TicketFigures& figures);

}  // namespace kelvara::book
