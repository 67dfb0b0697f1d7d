// A ticket's exact chances and expected value, against rational sums written out by hand from
// C(5,k) C(30,5-k) / C(35,5); the floating figures of a split jackpot against values computed
// once with Python 3.11's math module (the expressions stand beside them).
#include "analysis/ticket_odds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "example_prize_table.h"

namespace kelvara {
namespace {

using test_support::ExampleTable;

// Checks the odds and value of a ticket, from the chance of each match count through the expected
// value to the jackpot at which a ticket pays back its price. The expected sums are built as
// integer ratios, so those comparisons need no tolerance; only the figures that average over other
// winners are floating point. Each test takes its own copy of the example table and alters one
// part of it, so the tests share no state and can run in any order.
Fraction Over(long numerator, long denominator) {
    return Fraction(BigInteger(numerator), BigInteger(denominator));
}

TEST(MatchChance, ExactFractionsOfAllDraws) {
    // C(30,5), 5 C(30,4), 10 C(30,3), 10 C(30,2), 5 x 30 and 1.
    const long ways[6] = {142506, 137025, 40600, 4350, 150, 1};
    Fraction sum;
    for (int k = 0; k <= 5; ++k) {
        EXPECT_EQ(MatchCombinations(k), ways[k]) << k;
        EXPECT_EQ(MatchChance(k), Over(ways[k], 324632)) << k;
        sum += MatchChance(k);
    }
    // The six match counts exclude each other and cover every draw, so their ways add up to 324632
    // and the exact sum is 1. A wrong count in one row would show here too.
    EXPECT_EQ(sum, Fraction(1));
}

TEST(MatchChance, OneInTheIssuesFigures) {
    // The odds are the reciprocal of the chance, rounded to two places: 324632 / 40600 = 7.9958...
    // gives 8.00 where cutting off would give 7.99.
    const auto oneIn = [](int k) {
        return DecimalText(Fraction(1) / MatchChance(k), 2, DigitGrouping::Thousands);
    };
    EXPECT_EQ(oneIn(5), "324,632.00");
    EXPECT_EQ(oneIn(4), "2,164.21");
    EXPECT_EQ(oneIn(3), "74.63");
    EXPECT_EQ(oneIn(2), "8.00");
}

TEST(ExpectTicket, TierByTierAtFace) {
    const TicketExpectation e = ExpectTicket(ExampleTable());
    // The tiers of an expectation are indexed by matches, so [5] is the jackpot. The tiers of a
    // prize table are a list instead, in which [0] is match 5 and [1] is match 4.
    EXPECT_EQ(e.tiers[5].contribution, Over(25000, 324632));
    EXPECT_EQ(e.tiers[4].contribution, Over(350 * 150, 324632));
    EXPECT_EQ(e.tiers[3].contribution, Over(15 * 4350, 324632));
    EXPECT_EQ(e.tiers[2].contribution, Over(40600, 324632));  // a free ticket at face, 1.00
    EXPECT_EQ(e.tiers[2].value, Fraction(1));
    EXPECT_EQ(e.tiers[1].contribution, Fraction(0));
    // A match count without a prize tier still has its entry, with an empty kind and a
    // contribution of zero.
    EXPECT_FALSE(e.tiers[1].kind);
    EXPECT_EQ(e.tiers[2].kind, TierKind::FreeTicket);
    const Fraction expected = Over(25000 + 52500 + 65250 + 40600, 324632);
    EXPECT_EQ(e.value, expected);
    EXPECT_EQ(e.value, Over(91675, 162316));
    EXPECT_EQ(e.perUnitSpent, expected);  // a 1.00 ticket
    EXPECT_EQ(DecimalText(e.value, 4), "0.5648");
    EXPECT_EQ(e.freeTicket, FreeTicketValue::Face);
    EXPECT_TRUE(e.sharedCapLeftOut);
    EXPECT_FALSE(e.estimates);
}

TEST(ExpectTicket, OwnValueIsTheFixedPoint) {
    PrizeTable table = ExampleTable();
    table.freeTicketValue = FreeTicketValue::OwnEv;
    const TicketExpectation e = ExpectTicket(table);
    // EV = S / (1 - P(free)) with S the other tiers: 142750 / 324632 / (284032 / 324632).
    EXPECT_EQ(e.value, Over(142750, 284032));
    // Putting the value back into its own equation must return it: the free ticket adds 40600 /
    // 324632 of the whole value to the sum of the paid tiers.
    EXPECT_EQ(e.value, Over(25000 + 52500 + 65250, 324632) + MatchChance(2) * e.value);
    EXPECT_EQ(e.freeTicketWorth, e.value);
    EXPECT_EQ(e.tiers[2].value, e.value);
}

TEST(ExpectTicket, PerUnitSpentAndEstimates) {
    PrizeTable table = ExampleTable();
    table.ticketPrice = Money::Units(2);
    table.tiers[1] = {4, TierKind::PariMutuel, Money::Cents(41237), Money::Units(100),
                      std::nullopt};
    // Without a cap on the jackpot there is nothing to leave out, which is why sharedCapLeftOut
    // turns false below.
    table.tiers[0].cap.reset();
    const TicketExpectation e = ExpectTicket(table);
    // The free ticket at face follows the price, so it counts 2.00 here. The match 4 estimate is
    // in cents, hence the second denominator of 324632 x 100.
    const Fraction expected = Over(25000 + 65250 + 2 * 40600, 324632) + Over(41237 * 150, 32463200);
    EXPECT_EQ(e.value, expected);
    EXPECT_EQ(e.perUnitSpent, expected / 2);
    EXPECT_TRUE(e.estimates);
    EXPECT_FALSE(e.sharedCapLeftOut);
}

TEST(CountedPrizes, AsTheBandCountsThem) {
    PrizeTable table = ExampleTable();
    auto prizes = CountedPrizes(table);
    EXPECT_EQ(prizes[5], Money::Units(25000));  // the cap left out
    EXPECT_EQ(prizes[2], Money::Units(1));
    EXPECT_EQ(prizes[1], Money{});
    table.freeTicketValue = FreeTicketValue::OwnEv;
    // 142750 / 284032 = 0.50258... to the cent.
    EXPECT_EQ(CountedPrize(table, 2), Money::Cents(50));
}

TEST(BreakEvenJackpot, TheJackpotWhereAFairPriceIsPaid) {
    // 324632 (1 - 40600/324632) - 52500 - 65250.
    EXPECT_EQ(*BreakEvenJackpot(ExampleTable()), Fraction(166282));
    // Both ways of valuing a free ticket give the same jackpot: when the expected value equals the
    // price of 1.00, the ticket's own value and its face are the same amount.
    for (const FreeTicketValue value : {FreeTicketValue::Face, FreeTicketValue::OwnEv}) {
        PrizeTable table = ExampleTable();
        table.freeTicketValue = value;
        const Fraction jackpot = *BreakEvenJackpot(table);
        // The break-even jackpot is the whole amount 166282, so rounding to cents loses nothing
        // and the value below can be compared with exactly 1.
        const PrizeTable rolled = WithJackpot(table, *RoundToCents(jackpot));
        EXPECT_EQ(ExpectTicket(rolled).value, Fraction(1)) << FreeTicketValueName(value);
        EXPECT_EQ(rolled.Tier(5)->kind, TierKind::PariMutuel);
        EXPECT_FALSE(rolled.Tier(5)->cap);
    }
    PrizeTable rich = ExampleTable();
    // 3000 x 150 = 450000 is already above 324632, so the jackpot would have to be negative:
    // 324632 - 40600 - 450000 - 65250 = -231218.
    rich.tiers[1].amount = Money::Units(3000);  // match 4 alone returns more than the price
    EXPECT_LT(*BreakEvenJackpot(rich), Fraction(0));
    PrizeTable odd = ExampleTable();
    odd.tiers[0] = {5, TierKind::FreeTicket, Money{}, std::nullopt, std::nullopt};
    EXPECT_FALSE(BreakEvenJackpot(odd));
    PrizeTable none = ExampleTable();
    // The jackpot's present amount plays no part in the break-even sum, so a table without that
    // tier gives the same result, and WithJackpot adds the tier.
    none.tiers.erase(none.tiers.begin());
    EXPECT_EQ(*BreakEvenJackpot(none), Fraction(166282));
    EXPECT_EQ(WithJackpot(none, Money::Units(5)).Tier(5)->amount, Money::Units(5));
}

struct ShareCase {
    const char* name;
    std::int64_t sold;
    double share;  // 25000 * (-math.expm1(-x)) / x with x = sold / 324632
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const ShareCase& row, std::ostream* out) { *out << row.name; }
};

class JackpotShare : public testing::TestWithParam<ShareCase> {};

TEST_P(JackpotShare, PoissonOtherWinners) {
    // The ratio makes the tolerance relative, which suits shares that run from 81 to 25000.
    EXPECT_NEAR(ExpectedJackpotShare(25000, GetParam().sold) / GetParam().share, 1.0, 1e-12);
}

// With none sold the formula is 0 / 0, so that row holds its limit, the full 25000. At a hundred
// million the exponential is too small to count, leaving 25000 x 324632 / 100000000 = 81.158.
INSTANTIATE_TEST_SUITE_P(Sold, JackpotShare,
                         testing::Values(ShareCase{"NoneSold", 0, 25000},
                                         ShareCase{"OneExpectedWinner", 324632, 15803.013970713942},
                                         ShareCase{"AMillion", 1000000, 7742.957153461071},
                                         ShareCase{"AHundredMillion", 100000000, 81.158}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BreakEvenSharedJackpot, TheShareBreaksEven) {
    // With one other winner expected, a ticket keeps 1 - 1/e = 0.632 of the jackpot on average, so
    // about 263054 is needed for a share worth 166282.
    const double jackpot = *BreakEvenSharedJackpot(ExampleTable(), 324632);
    EXPECT_NEAR(ExpectedJackpotShare(jackpot, 324632), 166282, 1e-6);
    EXPECT_NEAR(*BreakEvenSharedJackpot(ExampleTable(), 0), 166282, 1e-9);
}

TEST(CappedShare, ThePoolSplitPastOverWinners) {
    const PrizeTier jackpot = ExampleTable().tiers[0];  // 25000, over 3 winners a 75000 pool
    EXPECT_EQ(CappedShare(jackpot, 1), Money::Units(25000));
    EXPECT_EQ(CappedShare(jackpot, 3), Money::Units(25000));
    EXPECT_EQ(CappedShare(jackpot, 4), Money::Units(18750));
    // Rounding down keeps the shares within the pool: 7 x 10714.28 = 74999.96, while a cent more
    // each would make 75000.03.
    EXPECT_EQ(CappedShare(jackpot, 7), Money::Cents(1071428));  // 10714.2857... down
    PrizeTier uncapped = jackpot;
    uncapped.cap.reset();
    EXPECT_EQ(CappedShare(uncapped, 7), Money::Units(25000));
}

TEST(ExpectedCappedPrize, SharesThePoolPastTheCap) {
    const PrizeTier jackpot = ExampleTable().tiers[0];
    EXPECT_EQ(ExpectedCappedPrize(jackpot, 0), 25000);
    // sum over w of Poisson(N / 324632) at w times min(2500000, 7500000 // (w + 1)) / 100.
    EXPECT_NEAR(ExpectedCappedPrize(jackpot, 1000000) / 19162.912414404993, 1.0, 1e-12);
    // About 30.8 other winners are expected, so the pool is nearly always split: the result lies
    // just under 75000 / 30.8 = 2434.74 because each share is cut to the cent.
    EXPECT_NEAR(ExpectedCappedPrize(jackpot, 10000000) / 2434.735830448849, 1.0, 1e-12);
    PrizeTier uncapped = jackpot;
    uncapped.cap.reset();
    EXPECT_EQ(ExpectedCappedPrize(uncapped, 10000000), 25000);
}

}  // namespace
}  // namespace kelvara
