// The player's ledger over a span of dates: the draws played, what they cost and won, what
// chance expected of exactly those plays under the prize tables, and the chance band, the
// distribution of what a player with the same tickets would have won, with where the player's
// own result falls in it. Pure; reads settlements and tables, knows nothing of storage or
// output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/fraction.h"
#include "analysis/money.h"
#include "analysis/prize_table.h"
#include "analysis/ticket_settlement.h"
#include "history/draw_calendar.h"

namespace kelvara {

// From and to are both in the span; either may be open.
struct LedgerSpan {
    std::optional<DrawDate> from;
    std::optional<DrawDate> to;

    bool Contains(const DrawDate& date) const;
};

// One prize table's part of the ledger.
struct LedgerTable {
    DrawDate validFrom;
    std::int64_t plays = 0;
    Fraction expectedEach;  // one play's expected prize under the table
    FreeTicketValue freeTicket = FreeTicketValue::Face;
    bool hasFreeTicket = false;
    bool hasPariMutuel = false;
    bool hasSharedCap = false;
};

// What chance says of the total won by a player with the same settled plays: each play wins
// its table's prize for its match count with P(match k), pari-mutuel tiers at their estimate,
// free tickets as their table values them, shared caps left out.
struct ChanceBand {
    // The 5% and 95% points: the smallest totals whose cumulative chance reaches 0.05 and 0.95.
    // 90% of such players win from `low` to `high`.
    Money low;
    Money high;
    // P(total < won): the share of such players who won less than this player. "Luckier than
    // 73% of players who bought the same tickets" is luckierThan = 0.73; ties do not count.
    double luckierThan = 0;
    // P(total > won): the share who won more.
    double lessLuckyThan = 0;
    // P(total >= spent): the chance of winning back at least what the plays cost.
    double backAtLeastSpent = 0;
    // The grid of the totals, whether they are exact on it (else the prizes were rounded to
    // it), and a bound on the chance left out of the sums.
    Money grid;
    bool exact = true;
    double leftOut = 0;
};

struct Ledger {
    // The settled plays in the span (a ticket for K draws counts K plays) and the tickets
    // they belong to.
    std::int64_t plays = 0;
    std::int64_t tickets = 0;
    Money spent;
    Money won;
    Money net;                        // won - spent
    Fraction expected;                // the expected return of exactly these plays, exact
    std::vector<LedgerTable> tables;  // oldest first, those with a play in the span
    // Plays in the span whose draw is not stored yet, and what they cost (where known).
    std::int64_t pendingPlays = 0;
    Money pendingCost;
    // Plays whose draw is stored but no table is valid at its date: left out of every figure.
    std::int64_t withoutTable = 0;
    // Settled prizes counted at a pari-mutuel estimate (no paid amount entered), capped prizes
    // counted in full, and payouts set aside because the ticket's matches changed.
    std::int64_t atEstimate = 0;
    std::int64_t capMayApply = 0;
    std::int64_t payoutsSetAside = 0;
    // A table in the span has a shared cap, left out of `expected` and the band: the share a
    // winner gets depends on the other players' tickets, which these plays cannot show, so the
    // figures are those of a draw with no more winners than the cap allows (an upper bound).
    bool sharedCapLeftOut = false;
    std::optional<ChanceBand> band;  // with at least one settled play
};

struct LedgerResult {
    std::optional<Ledger> ledger;
    std::string problem;  // why there is none: a sum past 64 bits, too many plays for the band
};

// The settlements as SettleTickets gives them; the tables they name are in `tables`.
LedgerResult BuildLedger(std::span<const Settlement> settlements, const PrizeTables& tables,
                         const LedgerSpan& span);

}  // namespace kelvara
