/*
 * Sorts settlements by state into one ledger, then sets what was won against what chance would
 * give. The first pass sums money and counts plays under each table's day number. The second walks
 * the tables, adds up the exact expectation and collects one prize group per table played. Those
 * groups feed the distribution from which the chance band is read. A sum that overflows or too
 * many plays ends the work with a reason and no ledger.
 */
#include "analysis/ticket_ledger.h"

#include <map>

#include "analysis/ticket_odds.h"
#include "analysis/winnings_distribution.h"

namespace kelvara {
namespace {

static_assert(kMaxPlays <= kMaxBandTickets, "the band takes every play a history can hold");

constexpr double kBandLow = 0.05;
constexpr double kBandHigh = 0.95;

// On overflow returns false and leaves `sum` as it was.
bool Add(Money& sum, Money amount) {
    const auto total = CheckedSum(sum, amount);
    if (!total) return false;
    sum = *total;
    return true;
}

}  // namespace

// Both ends count: with from and to on the same day, that day alone is in the span.
bool LedgerSpan::Contains(const DrawDate& date) const {
    if (from && IsBefore(date, *from)) return false;
    if (to && IsBefore(*to, date)) return false;
    return true;
}

LedgerResult BuildLedger(std::span<const Settlement> settlements, const PrizeTables& tables,
                         const LedgerSpan& span) {
    // The largest 64-bit count of cents, written as an amount.
    const std::string overflow = "the ledger's sums pass 92233720368547758.07";
    Ledger ledger;
    std::map<int, std::int64_t> playsByTable;  // by the table's day number
    std::optional<TicketId> lastTicket;
    for (const Settlement& s : settlements) {
        if (!span.Contains(s.date)) continue;
        switch (s.state) {
            case SettlementState::Pending:
                ++ledger.pendingPlays;
                if (s.cost && !Add(ledger.pendingCost, *s.cost)) return {std::nullopt, overflow};
                continue;
            case SettlementState::NoTable:
                ++ledger.withoutTable;
                continue;
            case SettlementState::Settled:
                break;
        }
        ++ledger.plays;
        // Counts changes of ticket, so a ticket's settlements must stand together: tickets 7, 7, 9
        // count 2, but 7, 9, 7 would count 3. Pending plays in between do not disturb this, as
        // they never reach lastTicket.
        if (!lastTicket || *lastTicket != s.ticket) ++ledger.tickets;
        lastTicket = s.ticket;
        if (!Add(ledger.spent, s.cost.value_or(Money{})) || !Add(ledger.won, s.prize)) {
            return {std::nullopt, overflow};
        }
        // A settled play must carry its table's date, and `tables` must hold that table; otherwise
        // the play would count in `plays` but be absent from the expectation and the band.
        ++playsByTable[DayNumber(*s.table)];
        ledger.atEstimate += s.basis == PrizeBasis::Estimate ? 1 : 0;
        ledger.capMayApply += s.capMayApply ? 1 : 0;
        ledger.payoutsSetAside += s.payoutSetAside ? 1 : 0;
    }
    ledger.net = ledger.won - ledger.spent;  // both from 0 up: the difference fits

    std::vector<PrizeGroup> groups;
    for (const PrizeTable& table : tables.All()) {
        const auto found = playsByTable.find(DayNumber(table.validFrom));
        if (found == playsByTable.end()) continue;
        LedgerTable part;
        part.validFrom = table.validFrom;
        part.plays = found->second;
        part.expectedEach = ExpectTicket(table).value;
        part.freeTicket = table.freeTicketValue;
        part.hasFreeTicket = table.HasFreeTicket();
        part.hasPariMutuel = table.HasPariMutuel();
        part.hasSharedCap = table.HasSharedCap();
        ledger.expected += part.expectedEach * part.plays;
        ledger.sharedCapLeftOut = ledger.sharedCapLeftOut || part.hasSharedCap;
        groups.push_back({part.plays, CountedPrizes(table)});
        ledger.tables.push_back(std::move(part));
    }
    // Tested before the distribution is built, since the settlements passed in are not bounded
    // here.
    if (ledger.plays > kMaxBandTickets) {
        return {std::nullopt,
                "the chance band takes at most " + std::to_string(kMaxBandTickets) + " plays"};
    }
    if (ledger.plays > 0) {
        const WinningsDistribution distribution = WinningsDistribution::Of(groups);
        ChanceBand band;
        band.low = distribution.Quantile(kBandLow);
        band.high = distribution.Quantile(kBandHigh);
        band.luckierThan = distribution.Below(ledger.won);
        // Ties belong to neither share: with 0.70 below the player's total and 0.10 equal to it,
        // AtMost is 0.80 and this is 0.20.
        band.lessLuckyThan = 1.0 - distribution.AtMost(ledger.won);
        band.backAtLeastSpent = distribution.AtLeast(ledger.spent);
        band.grid = distribution.Grid();
        band.exact = distribution.Exact();
        band.leftOut = distribution.LeftOut();
        ledger.band = band;
    }
    return {std::move(ledger), {}};
}

}  // namespace kelvara
