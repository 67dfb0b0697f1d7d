// The distribution of what tickets win, against exact integer arithmetic: every expected figure
// was computed once by tests/analysis/exact_band.py (Python 3.11's integers and fractions,
// the multinomial counts of the tiers; run it to see them again).
#include "analysis/winnings_distribution.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/ticket_odds.h"

namespace kelvara {
namespace {

// Exact figures are met to this: double arithmetic over the transform and Boost's chances.
constexpr double kExact = 1e-12;

PrizeGroup Group(std::int64_t tickets, std::array<std::int64_t, 6> cents) {
    PrizeGroup group;
    group.tickets = tickets;
    for (int k = 0; k < 6; ++k) group.prizes[k] = Money::Cents(cents[k]);
    return group;
}

// The example table, a free ticket at face 1.00, the shared cap left out.
PrizeGroup Example(std::int64_t tickets) {
    return Group(tickets, {0, 0, 100, 1500, 35000, 2500000});
}

struct Point {
    std::int64_t cents;
    double atMost;
};

struct ExactCase {
    const char* name;
    std::vector<PrizeGroup> groups;
    std::vector<Point> points;
    std::int64_t low;    // 5% point
    std::int64_t high;   // 95% point
    std::int64_t spent;  // and P(total >= spent)
    double backAtLeastSpent;
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const ExactCase& row, std::ostream* out) { *out << row.name; }
};

class MatchesExactArithmetic : public testing::TestWithParam<ExactCase> {};

TEST_P(MatchesExactArithmetic, EveryFigure) {
    const ExactCase& c = GetParam();
    const WinningsDistribution d = WinningsDistribution::Of(c.groups);
    for (const Point& point : c.points) {
        EXPECT_NEAR(d.AtMost(Money::Cents(point.cents)), point.atMost, kExact) << point.cents;
        EXPECT_NEAR(d.Below(Money::Cents(point.cents + 1)), point.atMost, kExact) << point.cents;
    }
    EXPECT_EQ(d.Quantile(0.05).cents, c.low);
    EXPECT_EQ(d.Quantile(0.95).cents, c.high);
    EXPECT_NEAR(d.AtLeast(Money::Cents(c.spent)), c.backAtLeastSpent, kExact);
    EXPECT_TRUE(d.Exact());
    EXPECT_LT(d.LeftOut(), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Tickets, MatchesExactArithmetic,
    testing::Values(
        // The reference: 52 tickets, 90% win 4-49, P(won >= cost) = 0.041.
        ExactCase{"FiftyTwoTickets",
                  {Example(52)},
                  {{0, 0.00041880305521452645},
                   {300, 0.043655920871567867},
                   {400, 0.094113037049547738},
                   {2900, 0.82527168418800267},
                   {4800, 0.94727130351054745},
                   {4900, 0.95056065910896392},
                   {5100, 0.95943908112991716},
                   {36500, 0.98789047149769116},
                   {100000, 0.99983768804675865}},
                  400,
                  4900,
                  5200,
                  0.040560918870082875},
        // 520 tickets: 90% win 112-565, P(won >= cost) = 0.116.
        ExactCase{"FiveHundredTwentyTickets",
                  {Example(520)},
                  {{0, 1.6599630174717309e-34},
                   {11100, 0.047772479010219041},
                   {11200, 0.05075650129312325},
                   {29300, 0.78282479347225209},
                   {51900, 0.88426683252457705},
                   {56400, 0.94920229683649737},
                   {56500, 0.95009673187895349},
                   {100000, 0.99643796943723784}},
                  11200,
                  56500,
                  52000,
                  0.11573316747542291},
        // Two tables: 2.00 tickets with odd cents and two jackpots; the 5% point is 0.
        ExactCase{"TwoTables",
                  {Example(12), Group(8, {0, 0, 200, 1051, 41237, 10000000})},
                  {{0, 0.050208010862136283},
                   {99, 0.050208010862136283},
                   {100, 0.13771652652599037},
                   {1050, 0.75348992175586571},
                   {1051, 0.75974053001756958},
                   {1500, 0.82621461407202124},
                   {2800, 0.97116195756879709},
                   {41237, 0.99644957664434675},
                   {45000, 0.99989061054597295},
                   {2500000, 0.99994054896402196},
                   {10000000, 0.99997679389872751}},
                  0,
                  2100,
                  2800,
                  0.028868592278693088},
        // Two tables paying only the common tiers: everything in one transform.
        ExactCase{"CommonTiersOnly",
                  {Group(12, {0, 0, 100, 300, 0, 0}), Group(8, {0, 0, 200, 500, 0, 0})},
                  {{0, 0.050753241436603619},
                   {100, 0.13916429122855764},
                   {200, 0.26869297107621387},
                   {300, 0.41499532446412302},
                   {500, 0.67591723459263153},
                   {800, 0.90212374074763524},
                   {1500, 0.99801408726351393}},
                  0,
                  1000,
                  2800,
                  1.8367886735264791e-07},
        // A free ticket at its own expected value, 0.50 to the cent.
        ExactCase{"OwnValueFreeTicket",
                  {Group(30, {0, 0, 50, 1500, 35000, 2500000})},
                  {{0, 0.011250181364945145},
                   {49, 0.011250181364945145},
                   {50, 0.060270579469281292},
                   {150, 0.30345915515243288},
                   {1500, 0.66304953006048528},
                   {1550, 0.68517202531454302},
                   {3000, 0.92713068462564907},
                   {35000, 0.98632055584039502}},
                  50,
                  3150,
                  3000,
                  0.074054449048675391}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinningsDistribution, OneTicketIsItsTiers) {
    const WinningsDistribution d = WinningsDistribution::Of(std::vector{Example(1)});
    const double none = MatchChanceValue(0) + MatchChanceValue(1);
    EXPECT_NEAR(d.AtMost(Money::Cents(99)), none, 1e-15);
    EXPECT_NEAR(d.AtMost(Money::Cents(100)), none + MatchChanceValue(2), 1e-15);
    EXPECT_NEAR(d.AtLeast(Money::Cents(35000)), MatchChanceValue(4) + MatchChanceValue(5), 1e-15);
    EXPECT_NEAR(d.AtLeast(Money::Cents(2500000)), MatchChanceValue(5), 1e-15);
    EXPECT_LT(d.AtLeast(Money::Cents(2500001)), 1e-15);
    EXPECT_EQ(d.Quantile(1 - 1e-9).cents, 2500000);
    EXPECT_EQ(d.Quantile(1 - MatchChanceValue(5) - 1e-9).cents, 35000);
}

TEST(WinningsDistribution, AQuantileIsTheFirstTotalThatReachesTheChance) {
    const WinningsDistribution d = WinningsDistribution::Of(std::vector{Example(52)});
    // A chance that a total reaches exactly: that total, not the next one.
    for (const std::int64_t cents : {0, 400, 4900, 35000}) {
        EXPECT_EQ(d.Quantile(d.AtMost(Money::Cents(cents))).cents, cents);
    }
    EXPECT_EQ(d.Quantile(std::nextafter(d.AtMost(Money::Cents(400)), 1.0)).cents, 500);
}

TEST(WinningsDistribution, NoTicketsOrNoPrizesWinNothing) {
    for (const auto& groups : {std::vector<PrizeGroup>{}, std::vector{Group(5, {})},
                               std::vector{Group(0, {0, 0, 100, 0, 0, 0})}}) {
        const WinningsDistribution d = WinningsDistribution::Of(groups);
        EXPECT_EQ(d.AtMost(Money{}), 1);
        EXPECT_EQ(d.Below(Money{}), 0);
        EXPECT_EQ(d.Quantile(0.05), Money{});
        EXPECT_EQ(d.Quantile(0.95), Money{});
    }
}

TEST(WinningsDistribution, GroupsOfTheSamePrizesAreOneGroup) {
    const WinningsDistribution whole = WinningsDistribution::Of(std::vector{Example(520)});
    const WinningsDistribution split =
        WinningsDistribution::Of(std::vector{Example(300), Example(20), Example(200)});
    for (std::int64_t cents : {0, 11200, 29300, 56500, 2500000}) {
        EXPECT_NEAR(split.AtMost(Money::Cents(cents)), whole.AtMost(Money::Cents(cents)), kExact);
    }
}

// P(total <= x) by another way: the counts of the paying tiers enumerated rarest first, each
// among the tickets the rarer ones left with its binomial chance, the commonest tier's count by
// Boost's binomial tail. Counts whose chance is below 1e-25 past their mean are left out.
double EnumeratedAtMost(std::int64_t tickets, const std::array<std::int64_t, 6>& cents,
                        std::int64_t x) {
    std::vector<int> tiers;  // paying, rarest first
    for (int k = 5; k >= 0; --k) {
        if (cents[k] > 0) tiers.push_back(k);
    }
    double chance = 0;
    const auto walk = [&](auto& self, std::size_t i, std::int64_t left, double leftChance,
                          std::int64_t rest, double before) -> void {
        const int k = tiers[i];
        const double given = MatchChanceValue(k) / leftChance;
        if (i + 1 == tiers.size()) {
            const boost::math::binomial_distribution<double> counts(left, given);
            chance += before * cdf(counts, std::min<double>(rest / cents[k], left));
            return;
        }
        const boost::math::binomial_distribution<long double> counts(left, given);
        for (std::int64_t c = 0; c <= left && c * cents[k] <= rest; ++c) {
            const double p = static_cast<double>(pdf(counts, c));
            if (c > left * given && p < 1e-25) break;
            self(self, i + 1, left - c, leftChance - MatchChanceValue(k), rest - c * cents[k],
                 before * p);
        }
    };
    walk(walk, 0, tickets, 1.0, x, 1.0);
    return chance;
}

TEST(WinningsDistribution, TooManyCentsForTheGridAreRoundedAndSaySo) {
    // Five prizes with odd cents from 9.99 up: no grid of 4194304 steps holds the body exactly.
    const std::array<std::int64_t, 6> cents = {0, 999, 9997, 99999, 999999, 9999999999};
    const std::int64_t tickets = 300;
    const WinningsDistribution d = WinningsDistribution::Of(std::vector{Group(tickets, cents)});
    EXPECT_FALSE(d.Exact());
    EXPECT_GT(d.Grid().cents, 1);
    // Each ticket's prize moves by at most half a grid step, the total by that for each ticket.
    const std::int64_t slack = tickets * d.Grid().cents / 2;
    for (const double q : {0.05, 0.5, 0.95}) {
        const Money point = d.Quantile(q);
        EXPECT_LT(EnumeratedAtMost(tickets, cents, point.cents - slack - 1), q) << q;
        EXPECT_GE(EnumeratedAtMost(tickets, cents, point.cents + slack), q) << q;
    }
}

TEST(WinningsDistribution, TenThousandTicketsAgainstEnumeratedCounts) {
    const std::array<std::int64_t, 6> cents = {0, 0, 100, 1500, 35000, 2500000};
    const WinningsDistribution d = WinningsDistribution::Of(std::vector{Example(10000)});
    for (const std::int64_t x : {371800, 662400, 3000000}) {
        EXPECT_NEAR(d.AtMost(Money::Cents(x)), EnumeratedAtMost(10000, cents, x), 1e-11) << x;
    }
}

}  // namespace
}  // namespace kelvara
