// What one ticket is worth by chance under a prize table: the exact chance of each match
// count, the expected prize tier by tier as exact fractions, the return per unit spent, the
// jackpot at which a ticket breaks even, and the share of a jackpot split between winners.
// Pure; knows nothing of tickets bought, storage or output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "analysis/fraction.h"
#include "analysis/money.h"
#include "analysis/prize_table.h"

namespace kelvara {

// Ways to draw five of 35: C(35, 5).
inline constexpr std::int64_t kDrawCombinations = 324'632;

// The draws that share exactly `match` numbers with a ticket: C(5, k) C(30, 5 - k).
std::int64_t MatchCombinations(int match);
// P(match k) = C(5,k) C(30,5-k) / C(35,5), exact.
Fraction MatchChance(int match);
double MatchChanceValue(int match);

// One match count's part of a ticket's expected value.
struct TierExpectation {
    int match = 0;
    std::optional<TierKind> kind;  // none where the match count wins nothing
    Fraction chance;               // P(match k)
    Fraction value;                // what the tier counts for, in units (0 without a tier)
    Fraction contribution;         // chance x value
};

struct TicketExpectation {
    std::array<TierExpectation, kNumbersPerDraw + 1> tiers;  // by match count 0..5
    Fraction value;                                          // the expected prize of a ticket
    Fraction perUnitSpent;                                   // value / ticket price
    FreeTicketValue freeTicket = FreeTicketValue::Face;
    Fraction freeTicketWorth;  // face: the ticket price; own EV: the value itself
    // Pari-mutuel tiers count at their estimate.
    bool estimates = false;
    // A tier's shared cap is left out: the figures hold where no more than its over_winners
    // tickets win it, and are at most that otherwise.
    bool sharedCapLeftOut = false;
};

// Tier by tier, exactly. With own EV a free ticket is worth the ticket's own expected value:
// EV = S + P(free) EV, so EV = S / (1 - P(free)) with S the other tiers' sum.
TicketExpectation ExpectTicket(const PrizeTable& table);

// The prize a tier pays a winning ticket, in cents, as the band and an unpaid settlement count
// it: fixed at its amount (the cap left out), pari-mutuel at its estimate, a free ticket at face
// or at its own expected value rounded to the cent. 0 for a match count without a tier.
Money CountedPrize(const PrizeTable& table, int match);
// The same for every match count 0..5, with the own expected value worked out once.
std::array<Money, kNumbersPerDraw + 1> CountedPrizes(const PrizeTable& table);

// The table with a jackpot of `jackpot` for match 5: a pari-mutuel tier with that estimate in
// place of the table's match-5 tier (its cap goes with it: a rolling jackpot is its own pool).
PrizeTable WithJackpot(const PrizeTable& table, Money jackpot);

// The match-5 prize at which a ticket's expected value equals its price, every other tier as
// the table has it. Below or at 0 when the other tiers alone return the price. Empty when the
// table's match-5 tier is a free ticket (it has no jackpot).
std::optional<Fraction> BreakEvenJackpot(const PrizeTable& table);

// Floating point, not exact. With `othersSold` other tickets in the draw, each a uniformly
// random pick winning the jackpot with p = 1/324,632, a winning ticket's expected share of a
// jackpot J split evenly between its winners: J (1 - e^(-Np)) / (Np), the other winners taken
// as Poisson(Np). J when none are sold.
double ExpectedJackpotShare(double jackpot, std::int64_t othersSold);
// The jackpot whose expected share breaks even: BreakEvenJackpot / ((1 - e^(-Np)) / (Np)).
std::optional<double> BreakEvenSharedJackpot(const PrizeTable& table, std::int64_t othersSold);

// What each winner of a capped fixed tier gets when `winners` tickets win it in a draw: the
// amount while they are no more than over_winners, else the pool split evenly, rounded down to
// the cent, never more than the amount. Without a cap, the amount.
Money CappedShare(const PrizeTier& tier, std::int64_t winners);

// Floating point, not exact. A capped fixed prize's expectation for a winning ticket with
// `othersSold` other tickets (uniform picks, the other winners Poisson(Np) with p the tier's
// chance): the amount while at most over_winners win, else pool / W rounded down to the cent.
double ExpectedCappedPrize(const PrizeTier& tier, std::int64_t othersSold);

}  // namespace kelvara
