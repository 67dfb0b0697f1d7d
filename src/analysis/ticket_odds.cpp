#include "analysis/ticket_odds.h"

#include <boost/math/distributions/poisson.hpp>
#include <cassert>
#include <cmath>

namespace kelvara {
namespace {

std::int64_t Choose(int n, int k) {
    if (k < 0 || k > n) return 0;
    std::int64_t result = 1;
    for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
    return result;
}

// The expected value of the table's tiers other than the free ticket's, and the free ticket's
// chance.
struct TierSums {
    Fraction others;
    Fraction freeChance;
};

TierSums SumTiers(const PrizeTable& table) {
    TierSums sums;
    for (const PrizeTier& tier : table.tiers) {
        if (tier.kind == TierKind::FreeTicket) {
            sums.freeChance += MatchChance(tier.match);
        } else {
            sums.others += MatchChance(tier.match) * ToFraction(tier.amount);
        }
    }
    return sums;
}

// What a free ticket is worth under the table: its price at face, else EV = S / (1 - P(free)).
Fraction FreeTicketWorth(const PrizeTable& table, const TierSums& sums) {
    if (table.freeTicketValue == FreeTicketValue::Face) return ToFraction(table.ticketPrice);
    return sums.others / (Fraction(1) - sums.freeChance);
}

}  // namespace

std::int64_t MatchCombinations(int match) {
    return Choose(kNumbersPerDraw, match) *
           Choose(kHighestNumber - kNumbersPerDraw, kNumbersPerDraw - match);
}

Fraction MatchChance(int match) {
    return Fraction(BigInteger(MatchCombinations(match)), BigInteger(kDrawCombinations));
}

double MatchChanceValue(int match) {
    return static_cast<double>(MatchCombinations(match)) / static_cast<double>(kDrawCombinations);
}

TicketExpectation ExpectTicket(const PrizeTable& table) {
    assert(table.ticketPrice > Money{});
    TicketExpectation expectation;
    const TierSums sums = SumTiers(table);
    expectation.freeTicket = table.freeTicketValue;
    expectation.freeTicketWorth = FreeTicketWorth(table, sums);
    for (int match = 0; match <= kNumbersPerDraw; ++match) {
        TierExpectation& part = expectation.tiers[match];
        part.match = match;
        part.chance = MatchChance(match);
        const PrizeTier* tier = table.Tier(match);
        if (tier == nullptr) continue;
        part.kind = tier->kind;
        part.value = tier->kind == TierKind::FreeTicket ? expectation.freeTicketWorth
                                                        : ToFraction(tier->amount);
        part.contribution = part.chance * part.value;
        expectation.value += part.contribution;
        expectation.estimates = expectation.estimates || tier->kind == TierKind::PariMutuel;
        expectation.sharedCapLeftOut = expectation.sharedCapLeftOut || tier->cap.has_value();
    }
    expectation.perUnitSpent = expectation.value / ToFraction(table.ticketPrice);
    return expectation;
}

std::array<Money, kNumbersPerDraw + 1> CountedPrizes(const PrizeTable& table) {
    std::array<Money, kNumbersPerDraw + 1> prizes{};
    std::optional<Money> freeWorth;
    for (const PrizeTier& tier : table.tiers) {
        if (tier.kind != TierKind::FreeTicket) {
            prizes[tier.match] = tier.amount;
            continue;
        }
        if (!freeWorth) {
            // Below the price (the expectation is less than the price while the other tiers
            // return less), so well inside 64 bits.
            freeWorth = RoundToCents(FreeTicketWorth(table, SumTiers(table))).value_or(kMaxAmount);
        }
        prizes[tier.match] = *freeWorth;
    }
    return prizes;
}

Money CountedPrize(const PrizeTable& table, int match) {
    return CountedPrizes(table)[match];
}

PrizeTable WithJackpot(const PrizeTable& table, Money jackpot) {
    PrizeTable changed = table;
    PrizeTier tier{kNumbersPerDraw, TierKind::PariMutuel, jackpot, std::nullopt, std::nullopt};
    for (PrizeTier& existing : changed.tiers) {
        if (existing.match == kNumbersPerDraw) {
            existing = tier;
            return changed;
        }
    }
    changed.tiers.push_back(tier);
    return changed;
}

std::optional<Fraction> BreakEvenJackpot(const PrizeTable& table) {
    const PrizeTier* jackpot = table.Tier(kNumbersPerDraw);
    if (jackpot != nullptr && jackpot->kind == TierKind::FreeTicket) return std::nullopt;
    // The other tiers' sum and the free ticket's chance, without the jackpot's tier.
    PrizeTable rest = table;
    std::erase_if(rest.tiers, [](const PrizeTier& t) { return t.match == kNumbersPerDraw; });
    const TierSums sums = SumTiers(rest);
    const Fraction price = ToFraction(table.ticketPrice);
    // Face: S + P5 J + Pf price = price. Own EV: (S + P5 J) / (1 - Pf) = price. Both give
    // P5 J = price (1 - Pf) - S.
    return (price * (Fraction(1) - sums.freeChance) - sums.others) / MatchChance(kNumbersPerDraw);
}

double ExpectedJackpotShare(double jackpot, std::int64_t othersSold) {
    const double mean = static_cast<double>(othersSold) * MatchChanceValue(kNumbersPerDraw);
    if (mean <= 0) return jackpot;
    return jackpot * (-std::expm1(-mean)) / mean;
}

std::optional<double> BreakEvenSharedJackpot(const PrizeTable& table, std::int64_t othersSold) {
    const std::optional<Fraction> alone = BreakEvenJackpot(table);
    if (!alone) return std::nullopt;
    // The share is a fixed fraction of the jackpot, above 0 for every count sold.
    return ToDouble(*alone) / ExpectedJackpotShare(1.0, othersSold);
}

Money CappedShare(const PrizeTier& tier, std::int64_t winners) {
    if (!tier.cap || winners <= tier.cap->overWinners) return tier.amount;
    return std::min(tier.amount, Money::Cents(tier.cap->pool.cents / winners));
}

double ExpectedCappedPrize(const PrizeTier& tier, std::int64_t othersSold) {
    const double amount = static_cast<double>(tier.amount.cents) / 100;
    if (!tier.cap || othersSold <= 0) return amount;
    const double mean = static_cast<double>(othersSold) * MatchChanceValue(tier.match);
    const boost::math::poisson_distribution<double> others(mean);
    // At most over_winners winners in all (this ticket and over_winners - 1 others): in full.
    double expected = amount * boost::math::cdf(others, tier.cap->overWinners - 1);
    double remaining = boost::math::cdf(boost::math::complement(others, tier.cap->overWinners - 1));
    for (std::int64_t w = tier.cap->overWinners; remaining > 1e-17; ++w) {
        const double chance = boost::math::pdf(others, static_cast<double>(w));
        expected += chance * static_cast<double>(CappedShare(tier, w + 1).cents) / 100;
        remaining -= chance;
        if (chance == 0 && static_cast<double>(w) > mean) break;
    }
    return expected;
}

}  // namespace kelvara
