/*
 * Settles each play, one ticket in one draw, by matching its numbers with the stored draw and
 * pricing the match count from the table valid on that date. SettleTickets sorts the tickets,
 * indexes the payouts and calls Settle for each play, with one prize cache shared by the run.
 * CompareSettlements then walks a kept list and a fresh one side by side, which works only because
 * both are in the order SettleTickets produces. PayoutProblem and Settle share the TakesPayout
 * test, so entering a payout and applying it follow the same tier rule.
 */
#include "analysis/ticket_settlement.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <map>
#include <utility>

#include "analysis/number_mask.h"
#include "analysis/ticket_odds.h"

namespace kelvara {
namespace {

using PlayKey = std::pair<TicketId, DrawIndex>;

// The prizes a table counts by match count, worked out once a table (own EV is a fraction).
class CountedPrizeCache {
  public:
    // The start day is the whole key, so tables passed to one cache must start on different days:
    // a second one with the same day would get the first one's prizes. The returned reference
    // stays valid as more tables are added, since std::map does not move its entries.
    const std::array<Money, kNumbersPerDraw + 1>& Of(const PrizeTable& table) {
        const int day = DayNumber(table.validFrom);
        auto found = m_prizes.find(day);
        if (found == m_prizes.end()) found = m_prizes.emplace(day, CountedPrizes(table)).first;
        return found->second;
    }

  private:
    std::map<int, std::array<Money, kNumbersPerDraw + 1>> m_prizes;
};

// A free ticket and an uncapped fixed prize leave nothing to enter, so a payout for either is not
// used.
bool TakesPayout(const PrizeTier& tier) {
    return tier.kind == TierKind::PariMutuel || (tier.kind == TierKind::Fixed && tier.cap);
}

// Fills the result in stages and returns as soon as a stage has no more to say. A pending play
// thus still carries its date, table and cost, and a play without a table still carries its
// matches.
Settlement Settle(const Ticket& ticket, DrawIndex draw, const DrawHistory& history,
                  const PrizeTables& tables, const Payout* payout, CountedPrizeCache& cache) {
    Settlement s;
    s.ticket = ticket.id;
    s.draw = draw;
    s.date = history.DateOf(draw);
    const PrizeTable* table = tables.ValidOn(s.date);
    if (table != nullptr) s.table = table->validFrom;
    s.cost = ticket.cost;
    // A ticket's own cost of 0 is still a cost and is kept; only an empty one takes the table's
    // price.
    if (!s.cost && table != nullptr) s.cost = table->ticketPrice;
    // Must come before the draw is read: indexes from DrawCount() on have no stored numbers. The
    // state is still the default, Pending.
    if (draw >= history.DrawCount()) return s;

    s.drawn = history.Draw(draw);
    // The bits set in both masks are the shared numbers: 3 8 15 22 30 against 3 9 15 21 30 leaves
    // 3, 15 and 30, so 3 matches.
    s.matches = std::popcount(NumberMask(s.drawn) & NumberMask(ticket.numbers));
    if (table == nullptr) {
        s.state = SettlementState::NoTable;
        s.payoutSetAside = payout != nullptr;
        return s;
    }
    s.state = SettlementState::Settled;
    const PrizeTier* tier = table->Tier(s.matches);
    // The match count is compared too, because a corrected draw can change it: a payout entered
    // for 4 matches is set aside once the ticket has only 3, and the table's prize counts instead.
    const bool paid =
        payout != nullptr && payout->match == s.matches && tier != nullptr && TakesPayout(*tier);
    s.payoutSetAside = payout != nullptr && !paid;
    if (tier == nullptr) return s;
    if (paid) {
        s.prize = payout->amount;
        s.basis = PrizeBasis::Paid;
        return s;
    }
    s.prize = cache.Of(*table)[s.matches];
    switch (tier->kind) {
        case TierKind::Fixed:
            s.basis = PrizeBasis::Fixed;
            s.capMayApply = tier->cap.has_value();
            break;
        case TierKind::PariMutuel:
            s.basis = PrizeBasis::Estimate;
            break;
        case TierKind::FreeTicket:
            s.basis = PrizeBasis::FreeTicket;
            break;
    }
    return s;
}

}  // namespace

std::int64_t CountPlays(std::span<const Ticket> tickets) {
    std::int64_t plays = 0;
    for (const Ticket& ticket : tickets) plays += ticket.draws;
    return plays;
}

std::optional<std::string> TicketProblem(const Ticket& ticket) {
    if (!IsValidDraw(ticket.numbers)) return "a ticket holds five distinct numbers from 1 to 35";
    if (!std::is_sorted(ticket.numbers.numbers.begin(), ticket.numbers.numbers.end())) {
        return "a ticket keeps its numbers in ascending order";
    }
    if (ticket.firstDraw < 0)
        return "the first draw is draw 0 (" + DrawIsoDate(DrawCalendar(0)) +
               "); no ticket is for a draw before it";
    // Checked before the end of the range, so that the subtraction below works on a count already
    // known to be in bounds.
    if (ticket.draws < 1 || ticket.draws > kCalendarIndexLimit) {
        return "a ticket is for 1 to 28000 consecutive draws";
    }
    // Written as a subtraction because firstDraw + draws could overflow for a huge first draw.
    // With a limit of 28000, a ticket for 3 draws may start at 27997 at the latest and ends at
    // 27999.
    if (ticket.firstDraw > kCalendarIndexLimit - ticket.draws) {
        return "a ticket's draws end before draw 28000, the last the calendar has";
    }
    if (ticket.cost && (*ticket.cost < Money{} || *ticket.cost > kMaxAmount)) {
        return "a cost is " + std::string(kAmountAccepts);
    }
    return std::nullopt;
}

std::optional<DrawRecord> TicketNumbers(std::span<const int> numbers, std::string& problem) {
    const auto refuse = [&] {
        problem = "a ticket holds five distinct numbers from 1 to 35";
        return std::nullopt;
    };
    // Keeps the index into record.numbers within its five places in the loop below.
    if (numbers.size() != kNumbersPerDraw) return refuse();
    DrawRecord record;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The range is tested before the cast to eight bits, which would turn 257 into 1 and let
        // it pass.
        if (numbers[i] < kLowestNumber || numbers[i] > kHighestNumber) return refuse();
        record.numbers[i] = static_cast<std::uint8_t>(numbers[i]);
    }
    if (!IsValidDraw(record)) return refuse();
    std::sort(record.numbers.begin(), record.numbers.end());
    return record;
}

// Bisects for the first draw not before the day, then checks that it falls on that day. The check
// is needed because the search ends on some index even for a day between draws, before the first
// or after the last.
std::optional<DrawIndex> DrawOnDate(const DrawHistory& history, const DrawDate& date) {
    // Dates increase with the index, stored and expected alike.
    const int day = DayNumber(date);
    DrawIndex low = 0;
    DrawIndex high = kCalendarIndexLimit - 1;
    while (low < high) {
        const DrawIndex middle = low + (high - low) / 2;
        if (DayNumber(history.DateOf(middle)) < day) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (DayNumber(history.DateOf(low)) != day) return std::nullopt;
    return low;
}

std::optional<std::string> PayoutProblem(const Settlement& settlement, const PrizeTables& tables,
                                         Money amount) {
    if (settlement.state == SettlementState::Pending) {
        return "draw " + std::to_string(settlement.draw) + " is not stored yet";
    }
    // A settlement keeps only its table's start date, so the table is looked up again here.
    const PrizeTable* table = settlement.table ? tables.From(*settlement.table) : nullptr;
    if (table == nullptr) {
        return "no prize table is valid on " + DrawIsoDate(settlement.date);
    }
    const PrizeTier* tier = table->Tier(settlement.matches);
    if (tier == nullptr) {
        return "the ticket matched " + std::to_string(settlement.matches) +
               " numbers, which win nothing";
    }
    // Past this test a fixed tier is surely a capped one, which the amount check further down
    // relies on.
    if (!TakesPayout(*tier)) {
        return "match " + std::to_string(settlement.matches) + " pays " +
               (tier->kind == TierKind::FreeTicket ? std::string("a free ticket")
                                                   : "a fixed " + MoneyText(tier->amount)) +
               ": only a pari-mutuel prize or a capped one can pay another amount";
    }
    if (amount < Money{} || amount > kMaxAmount)
        return "a paid amount is " + std::string(kAmountAccepts);
    if (tier->kind == TierKind::Fixed && amount > tier->amount) {
        return "a capped prize pays at most its amount " + MoneyText(tier->amount);
    }
    return std::nullopt;
}

std::vector<Settlement> SettleTickets(std::span<const Ticket> tickets, const DrawHistory& history,
                                      const PrizeTables& tables, std::span<const Payout> payouts) {
    std::map<PlayKey, const Payout*> paid;
    // If two payouts share a ticket and draw, the later one in the span wins. The map points into
    // the caller's payouts, which must outlive this call only.
    for (const Payout& payout : payouts) paid[{payout.ticket, payout.draw}] = &payout;
    std::vector<const Ticket*> ordered;
    ordered.reserve(tickets.size());
    for (const Ticket& ticket : tickets) {
        assert(!TicketProblem(ticket));
        ordered.push_back(&ticket);
    }
    const std::int64_t plays = CountPlays(tickets);
    assert(plays <= kMaxPlays);
    // Sorts pointers, leaving the caller's tickets as they are. Ids in order, with each ticket's
    // draws ascending, give the (ticket, draw) order that CompareSettlements needs.
    std::sort(ordered.begin(), ordered.end(),
              [](const Ticket* a, const Ticket* b) { return a->id < b->id; });
    CountedPrizeCache cache;
    std::vector<Settlement> settlements;
    settlements.reserve(static_cast<std::size_t>(plays));
    for (const Ticket* ticket : ordered) {
        // LastDraw is included: a first draw of 10 with 3 draws settles 10, 11 and 12.
        for (DrawIndex draw = ticket->firstDraw; draw <= ticket->LastDraw(); ++draw) {
            const auto found = paid.find({ticket->id, draw});
            const Payout* payout = found == paid.end() ? nullptr : found->second;
            settlements.push_back(Settle(*ticket, draw, history, tables, payout, cache));
        }
    }
    return settlements;
}

// Merges the two lists by key, always handling the smaller one first. With kept (1,5) (1,6) and
// now (1,6) (1,7), all stored, (1,5) is unsettled, (1,6) is compared and (1,7) is settled.
std::vector<SettlementChange> CompareSettlements(std::span<const Settlement> kept,
                                                 std::span<const Settlement> now) {
    const auto key = [](const Settlement& s) { return PlayKey{s.ticket, s.draw}; };
    std::vector<SettlementChange> changes;
    std::size_t k = 0;
    std::size_t n = 0;
    while (k < kept.size() || n < now.size()) {
        // The size tests come first so that key() never reads past the end of a list. When neither
        // flag is set, both lists stand at the same key.
        const bool takeKept = n == now.size() || (k < kept.size() && key(kept[k]) < key(now[n]));
        const bool takeNow = k == kept.size() || (n < now.size() && key(now[n]) < key(kept[k]));
        if (takeKept) {
            changes.push_back({SettlementChangeKind::Unsettled, kept[k], std::nullopt});
            ++k;
        } else if (takeNow) {
            // A pending play that was not kept is no change.
            if (now[n].Stored()) {
                changes.push_back({SettlementChangeKind::Settled, std::nullopt, now[n]});
            }
            ++n;
        } else {
            assert(kept[k].Stored());
            if (!now[n].Stored()) {
                changes.push_back({SettlementChangeKind::Unsettled, kept[k], now[n]});
            } else if (!(kept[k] == now[n])) {
                // Compares every field, so a new estimate or table price counts as a change even
                // when the draw is the same.
                changes.push_back({SettlementChangeKind::SettledAgain, kept[k], now[n]});
            }
            ++k;
            ++n;
        }
    }
    return changes;
}

}  // namespace kelvara
