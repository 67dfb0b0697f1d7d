// Tickets the player bought and what each of their draws settled to: the matches with the
// stored draw, and the prize by the table valid at that draw's date, or the amount the player
// entered as paid. A settlement is a function of (ticket, draw, table, payout), recomputed
// whenever one of them changes and compared with the one kept, so that a corrected draw settles
// its tickets again and a ticket is never lost or settled twice. Pure; knows nothing of storage
// or output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/money.h"
#include "analysis/prize_table.h"
#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/draw_record.h"

namespace kelvara {

using TicketId = std::int64_t;

// One ticket for one draw or for `draws` consecutive draws (a multi-draw ticket is one ticket
// with a range: one record, one settlement a draw).
struct Ticket {
    TicketId id = 0;
    DrawRecord numbers;  // five distinct numbers 1..35, ascending
    DrawIndex firstDraw = 0;
    int draws = 1;
    // What each draw of the ticket cost; empty: the price of the table valid at its date.
    std::optional<Money> cost;

    DrawIndex LastDraw() const { return firstDraw + draws - 1; }
    friend bool operator==(const Ticket&, const Ticket&) = default;
};

// The draws of all of a history's tickets together: the store refuses a ticket past it, so that
// settling stays within memory and the ledger's band takes them all.
inline constexpr std::int64_t kMaxPlays = 1'000'000;

// The draws the tickets are for, in all.
std::int64_t CountPlays(std::span<const Ticket> tickets);

// Why a ticket cannot be kept, in one line; empty when it can: five distinct numbers 1..35,
// a first draw from 0, 1 to 28000 draws ending before draw 28000, a cost up to kMaxAmount.
std::optional<std::string> TicketProblem(const Ticket& ticket);

// Five numbers as a ticket keeps them (ascending); empty with the reason when they are not five
// distinct numbers from 1 to 35.
std::optional<DrawRecord> TicketNumbers(std::span<const int> numbers, std::string& problem);

// The draw whose date is `date`, among the stored draws and those the calendar expects after
// them (up to draw 27999); empty when no draw falls on that day.
std::optional<DrawIndex> DrawOnDate(const DrawHistory& history, const DrawDate& date);

// What a prize actually paid, as the player entered it, for the match count it was entered for.
struct Payout {
    TicketId ticket = 0;
    DrawIndex draw = 0;
    int match = 0;
    Money amount;
    friend bool operator==(const Payout&, const Payout&) = default;
};

enum class SettlementState {
    Pending,  // the draw is not stored yet
    NoTable,  // the draw is stored but no prize table is valid at its date: matched, no prize
    Settled,
};

// Where a settled prize comes from.
enum class PrizeBasis {
    None,        // no prize for that match count
    Fixed,       // the table's fixed amount (for a capped tier: in full)
    Estimate,    // a pari-mutuel tier's estimate, no paid amount entered
    Paid,        // the amount the player entered
    FreeTicket,  // a free ticket, at face or at its own expected value as the table says
};

// The draws of one ticket each settle on their own: (ticket, draw) is the key.
struct Settlement {
    TicketId ticket = 0;
    DrawIndex draw = 0;
    SettlementState state = SettlementState::Pending;
    DrawDate date;                  // the draw's date (the expected one while pending)
    std::optional<DrawDate> table;  // the date of the table valid at `date`
    std::optional<Money> cost;      // empty without a cost of its own or a table
    // Once the draw is stored:
    DrawRecord drawn{};  // the draw's numbers as settled
    int matches = 0;
    Money prize;  // 0 while pending, without a table or without a prize
    PrizeBasis basis = PrizeBasis::None;
    bool capMayApply = false;     // a capped tier counted in full: it may have paid a share
    bool payoutSetAside = false;  // a payout entered for another match count (or for a tier
                                  // that no longer takes one) no longer applies

    bool Stored() const { return state != SettlementState::Pending; }
    friend bool operator==(const Settlement&, const Settlement&) = default;
};

// Whether a prize can be entered as paid for this settlement: settled, and its tier pari-mutuel
// or a fixed tier with a shared cap (which may have paid a share), the amount up to kMaxAmount
// and, for a capped tier, no more than the tier's amount. The reason in one line otherwise.
std::optional<std::string> PayoutProblem(const Settlement& settlement, const PrizeTables& tables,
                                         Money amount);

// Every draw of every ticket, ordered by ticket id and draw. The tickets are sound
// (TicketProblem is empty), their ids distinct, their plays at most kMaxPlays; a payout whose
// ticket and draw no settlement has is ignored.
std::vector<Settlement> SettleTickets(std::span<const Ticket> tickets, const DrawHistory& history,
                                      const PrizeTables& tables, std::span<const Payout> payouts);

enum class SettlementChangeKind {
    Settled,       // its draw was stored: settled the first time
    SettledAgain,  // its draw, its table, its payout or its cost changed since it was kept
    Unsettled,     // its draw is no longer stored (an append taken back), or its ticket is gone
};

struct SettlementChange {
    SettlementChangeKind kind = SettlementChangeKind::Settled;
    std::optional<Settlement> before;  // as kept; none for Settled
    std::optional<Settlement> after;   // now; none when the ticket is gone
};

// What changed between the settlements kept and those worked out now, by (ticket, draw). Only
// stored draws' settlements are kept: `kept` holds those, `now` may hold pending ones too.
// Both are in SettleTickets' order. Applying the changes to `kept` gives the stored ones of
// `now`: one row a ticket and draw, never two, none lost.
std::vector<SettlementChange> CompareSettlements(std::span<const Settlement> kept,
                                                 std::span<const Settlement> now);

}  // namespace kelvara
