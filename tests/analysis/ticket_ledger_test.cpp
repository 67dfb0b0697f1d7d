// The ledger: tickets, spent, won and net over a span of dates, the expected return of exactly
// those plays, and the chance band, against the issue's reference figures and the exact
// figures of tests/analysis/exact_band.py (Python 3.11's integers and fractions).
#include "analysis/ticket_ledger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "example_prize_table.h"

namespace kelvara {
namespace {

using test_support::Day;
using test_support::ExampleTable;

// `plays` settled plays of the example table, one a week from 2019-01-04, none winning.
std::vector<Settlement> Plays(int plays, Money cost = Money::Units(1)) {
    std::vector<Settlement> all;
    for (int i = 0; i < plays; ++i) {
        Settlement s;
        s.ticket = i + 1;
        s.draw = 4000 + i;
        s.state = SettlementState::Settled;
        s.date = DateOfDayNumber(DayNumber(Day(2019, 1, 4)) + 7 * i);
        s.table = Day(2018, 9, 24);
        s.cost = cost;
        all.push_back(s);
    }
    return all;
}

Ledger Build(const std::vector<Settlement>& plays, const PrizeTables& tables,
             const LedgerSpan& span = {}) {
    LedgerResult result = BuildLedger(plays, tables, span);
    EXPECT_TRUE(result.ledger) << result.problem;
    return result.ledger.value_or(Ledger{});
}

struct ReferenceCase {
    const char* name;
    int plays;
    const char* expected;
    const char* low;
    const char* high;
    const char* back;       // to three decimals, as the issue gives it
    double backExact;       // exact_band.py
    std::int64_t wonCents;  // the player's own result
    double luckierExact;    // P(total < won), exact_band.py
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const ReferenceCase& row, std::ostream* out) { *out << row.name; }
};

class ReferenceFigures : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceFigures, OfTheIssue) {
    const ReferenceCase& c = GetParam();
    std::vector<Settlement> plays = Plays(c.plays);
    plays[0].prize = Money::Cents(c.wonCents);
    const Ledger ledger = Build(plays, PrizeTables({ExampleTable()}));
    EXPECT_EQ(ledger.plays, c.plays);
    EXPECT_EQ(MoneyText(ledger.spent), MoneyText(Money::Units(c.plays)));
    EXPECT_EQ(MoneyText(*RoundToCents(ledger.expected)), c.expected);
    EXPECT_EQ(ledger.expected, Fraction(BigInteger(c.plays) * 91675, BigInteger(162316)));
    ASSERT_TRUE(ledger.band);
    EXPECT_EQ(MoneyText(ledger.band->low), c.low);
    EXPECT_EQ(MoneyText(ledger.band->high), c.high);
    char back[16];
    std::snprintf(back, sizeof back, "%.3f", ledger.band->backAtLeastSpent);
    EXPECT_STREQ(back, c.back);
    EXPECT_NEAR(ledger.band->backAtLeastSpent, c.backExact, 1e-12);
    EXPECT_NEAR(ledger.band->luckierThan, c.luckierExact, 1e-12);
    EXPECT_TRUE(ledger.band->exact);
    EXPECT_TRUE(ledger.sharedCapLeftOut);  // the example's jackpot has one
    ASSERT_EQ(ledger.tables.size(), 1u);
    EXPECT_EQ(ledger.tables[0].freeTicket, FreeTicketValue::Face);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, ReferenceFigures,
    testing::Values(
        // P(total < 4.00) = P(total <= 3.00); P(total < 29.00) = P(total <= 28.00) is not in the
        // script's list, so the player's won is 49.00 + 1 cent: P(total <= 49.00).
        ReferenceCase{"FiftyTwo", 52, "29.37", "4.00", "49.00", "0.041", 0.040560918870082875, 4901,
                      0.95056065910896392},
        ReferenceCase{"FiveHundredTwenty", 520, "293.69", "112.00", "565.00", "0.116",
                      0.11573316747542291, 11200, 0.047772479010219041}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ledger, LuckierThanCountsThoseWhoWonLess) {
    // With 52 plays the player won exactly the 5% point: 4.37% of players won less (P(total <
    // 4.00) = P(total <= 3.00)), 90.59% won more; those who won 4.00 too are neither.
    std::vector<Settlement> plays = Plays(52);
    plays[7].prize = Money::Units(4);
    const Ledger ledger = Build(plays, PrizeTables({ExampleTable()}));
    EXPECT_NEAR(ledger.band->luckierThan, 0.043655920871567867, 1e-12);
    EXPECT_NEAR(ledger.band->lessLuckyThan, 1 - 0.094113037049547738, 1e-12);
    EXPECT_EQ(MoneyText(ledger.won), "4.00");
    EXPECT_EQ(MoneyText(ledger.net), "-48.00");
}

TEST(Ledger, TenCentsThreeTimesIsThirtyCents) {
    std::vector<Settlement> plays = Plays(3, Money::Cents(10));
    for (Settlement& s : plays) {
        s.prize = Money::Cents(10);
        s.basis = PrizeBasis::Paid;
    }
    const Ledger ledger = Build(plays, PrizeTables({ExampleTable()}));
    EXPECT_EQ(MoneyText(ledger.spent), "0.30");
    EXPECT_EQ(MoneyText(ledger.won), "0.30");
    EXPECT_EQ(MoneyText(ledger.net), "0.00");
}

TEST(Ledger, TheSpanTheTablesAndWhatIsLeftOut) {
    PrizeTable later = ExampleTable(Day(2019, 3, 1));
    later.tiers[0] = {5, TierKind::PariMutuel, Money::Units(100000), std::nullopt, std::nullopt};
    later.freeTicketValue = FreeTicketValue::OwnEv;
    const PrizeTables tables({ExampleTable(), later});
    std::vector<Settlement> plays = Plays(20);  // 2019-01-04 .. 2019-05-17
    for (Settlement& s : plays) {
        if (!IsBefore(s.date, Day(2019, 3, 1))) s.table = Day(2019, 3, 1);
    }
    plays[2].prize = Money::Cents(41237);
    plays[2].basis = PrizeBasis::Estimate;
    plays[3].capMayApply = true;
    plays[4].payoutSetAside = true;
    plays[5].state = SettlementState::NoTable;
    plays[18].state = SettlementState::Pending;
    plays[19].state = SettlementState::Pending;
    plays[19].cost.reset();
    // Plays 10 to 13 are the draws of one ticket.
    for (int i = 11; i <= 13; ++i) plays[i].ticket = plays[10].ticket;
    const Ledger all = Build(plays, tables);
    EXPECT_EQ(all.plays, 17);
    EXPECT_EQ(all.tickets, 14);
    EXPECT_EQ(all.withoutTable, 1);
    EXPECT_EQ(all.pendingPlays, 2);
    EXPECT_EQ(MoneyText(all.pendingCost), "1.00");
    EXPECT_EQ(all.atEstimate, 1);
    EXPECT_EQ(all.capMayApply, 1);
    EXPECT_EQ(all.payoutsSetAside, 1);
    ASSERT_EQ(all.tables.size(), 2u);
    // 2019-01-04 .. 2019-02-22: 8 weeks, one without a table.
    EXPECT_EQ(all.tables[0].plays, 7);
    EXPECT_EQ(all.tables[1].plays, 10);
    EXPECT_EQ(all.tables[1].freeTicket, FreeTicketValue::OwnEv);
    EXPECT_TRUE(all.tables[1].hasPariMutuel);
    EXPECT_EQ(all.expected, Fraction(7) * Fraction(91675, 162316) +
                                Fraction(10) * Fraction(100000 + 52500 + 65250, 284032));
    EXPECT_TRUE(all.sharedCapLeftOut);

    // The span: from 2019-03-01 to 2019-04-12, both in it.
    const Ledger spring = Build(plays, tables, {Day(2019, 3, 1), Day(2019, 4, 12)});
    EXPECT_EQ(spring.plays, 7);
    ASSERT_EQ(spring.tables.size(), 1u);
    EXPECT_FALSE(spring.sharedCapLeftOut);  // the later table has none
    EXPECT_EQ(MoneyText(spring.spent), "7.00");
}

TEST(Ledger, NoPlaysNoBand) {
    const Ledger ledger = Build({}, PrizeTables({ExampleTable()}));
    EXPECT_EQ(ledger.plays, 0);
    EXPECT_FALSE(ledger.band);
    EXPECT_EQ(ledger.expected, Fraction(0));
}

TEST(Ledger, SumsPastSixtyFourBitsAreRefused) {
    std::vector<Settlement> plays = Plays(2);
    for (Settlement& s : plays)
        s.prize = Money::Cents(std::numeric_limits<std::int64_t>::max() / 2 + 1);
    const LedgerResult result = BuildLedger(plays, PrizeTables({ExampleTable()}), {});
    EXPECT_FALSE(result.ledger);
    EXPECT_NE(result.problem.find("pass"), std::string::npos);
}

}  // namespace
}  // namespace kelvara
