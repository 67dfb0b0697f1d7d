// Prize tables: every fault of a table named by its field and what the field accepts, and the
// tables by date (an earlier table stays for the draws before a later one's date).
#include "analysis/prize_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "example_prize_table.h"

namespace kelvara {
namespace {

using test_support::Day;
using test_support::ExampleTable;

// The fault rows below each change this table, so it must have no error of its own or their count
// of one would fail.
TEST(ValidatePrizeTable, TheExampleIsSound) {
    EXPECT_TRUE(ValidatePrizeTable(ExampleTable()).empty());
}

// The field is compared whole, with the tier's index in it, but accepts needs only to occur
// somewhere in the message.
struct FaultCase {
    const char* name;
    std::function<void(PrizeTable&)> change;
    const char* field;
    const char* accepts;  // a part of the message
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }
};

class FindsFault : public testing::TestWithParam<FaultCase> {};

// Each row breaks a fresh copy of the example, so no change carries over to another row.
TEST_P(FindsFault, NamesTheFieldAndWhatItAccepts) {
    PrizeTable table = ExampleTable();
    GetParam().change(table);
    const std::vector<FieldError> errors = ValidatePrizeTable(table);
    std::string all;
    for (const FieldError& error : errors) all += error.Text() + "\n";
    // One change must give exactly one error, without follow-up errors from related checks. The
    // ASSERT also guards the errors[0] reads below, and the joined texts show what else was
    // reported.
    ASSERT_EQ(errors.size(), 1u) << all;
    EXPECT_EQ(errors[0].field, GetParam().field);
    EXPECT_NE(errors[0].message.find(GetParam().accepts), std::string::npos) << errors[0].Text();
    EXPECT_EQ(errors[0].Text(), std::string(GetParam().field) + ": " + errors[0].message);
}

// A pari-mutuel tier keeps its estimate in the same amount member that holds a fixed tier's prize.
// The kind decides whether an error names the field estimate or amount.
PrizeTier Pari(int match, long estimate) {
    return {match, TierKind::PariMutuel, Money::Units(estimate), std::nullopt, std::nullopt};
}

// The indexes follow the example's order: tiers[0] is match 5, tiers[1] match 4, tiers[2] match 3
// and tiers[3] the free ticket. A repeated match is reported on the later tier and names the
// earlier one, so setting tiers[2] to match 4 points back to tiers[1].
INSTANTIATE_TEST_SUITE_P(
    Tables, FindsFault,
    testing::Values(
        FaultCase{"EmptyGame", [](PrizeTable& t) { t.game.clear(); }, "game", "1 to 80"},
        FaultCase{"LongGame", [](PrizeTable& t) { t.game.assign(81, 'x'); }, "game", "1 to 80"},
        FaultCase{"ControlInGame", [](PrizeTable& t) { t.game = "My\n5"; }, "game",
                  "without control characters"},
        FaultCase{"LowerCaseCurrency", [](PrizeTable& t) { t.currency = "usd"; }, "currency",
                  "three capital letters"},
        FaultCase{"LongCurrency", [](PrizeTable& t) { t.currency = "USDX"; }, "currency",
                  "ISO 4217"},
        FaultCase{"FreePrice", [](PrizeTable& t) { t.ticketPrice = Money{}; }, "ticket_price",
                  "above 0.00"},
        FaultCase{"NoTiers", [](PrizeTable& t) { t.tiers.clear(); }, "tiers", "at least one tier"},
        FaultCase{"MatchSix", [](PrizeTable& t) { t.tiers[1].match = 6; }, "tiers[1].match",
                  "from 0 to 5"},
        FaultCase{"MatchTwice", [](PrizeTable& t) { t.tiers[2].match = 4; }, "tiers[2].match",
                  "match 4 is also tiers[1]"},
        FaultCase{"FixedZero", [](PrizeTable& t) { t.tiers[1].amount = Money{}; },
                  "tiers[1].amount", "a prize above 0.00"},
        FaultCase{"EstimateZero", [](PrizeTable& t) { t.tiers[1] = Pari(4, 0); },
                  "tiers[1].estimate", "an estimate above 0.00"},
        FaultCase{"FreeTicketWithAmount",
                  [](PrizeTable& t) { t.tiers[3].amount = Money::Units(1); }, "tiers[3].amount",
                  "a free_ticket tier pays a ticket"},
        FaultCase{"MinimumAboveEstimate",
                  [](PrizeTable& t) {
                      // Pari replaces the whole tier and clears its minimum, so the minimum has to
                      // be set after it. At 301 it is one unit above the estimate of 300.
                      t.tiers[1] = Pari(4, 300);
                      t.tiers[1].minimum = Money::Units(301);
                  },
                  "tiers[1].minimum", "no more than the estimate 300.00"},
        FaultCase{"MinimumOnFixed", [](PrizeTable& t) { t.tiers[1].minimum = Money::Units(1); },
                  "tiers[1].minimum", "only a pari_mutuel tier"},
        FaultCase{"CapOnPariMutuel",
                  [](PrizeTable& t) {
                      t.tiers[0] = Pari(5, 25000);
                      // The pool equals 3 x 25000, which a fixed tier would accept, so the tier's
                      // kind is the only fault left to report.
                      t.tiers[0].cap = SharedCap{3, Money::Units(75000)};
                  },
                  "tiers[0].shared_cap", "only a fixed tier"},
        FaultCase{"CapOfNoWinners", [](PrizeTable& t) { t.tiers[0].cap->overWinners = 0; },
                  "tiers[0].shared_cap.over_winners", "from 1 to 1000000"},
        FaultCase{"PoolShort", [](PrizeTable& t) { t.tiers[0].cap->pool = Money::Units(74999); },
                  "tiers[0].shared_cap.pool", "at least over_winners x amount (75000.00)"},
        FaultCase{"PoolPastTheLargest",
                  [](PrizeTable& t) {
                      // Both values are allowed by themselves, and 1000000 winners is the highest
                      // count accepted. Their product, 1000000000000.00, is past the largest
                      // amount, so no pool could cover it and the message names the limit instead
                      // of a required pool.
                      t.tiers[0].cap->overWinners = 1'000'000;
                      t.tiers[0].amount = Money::Units(1'000'000);
                  },
                  "tiers[0].shared_cap.pool", "more than 9999999999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

// Validation does not stop at the first fault. The errors come with the table's own fields first
// and then the tiers by index, and the checks below rely on that order.
TEST(ValidatePrizeTable, NamesEveryFaultAtOnce) {
    PrizeTable table = ExampleTable();
    table.currency = "";
    table.ticketPrice = Money{};
    table.tiers[1].match = 7;
    table.tiers[2].amount = Money{};
    const std::vector<FieldError> errors = ValidatePrizeTable(table);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].field, "currency");
    EXPECT_EQ(errors[1].field, "ticket_price");
    EXPECT_EQ(errors[2].field, "tiers[1].match");
    EXPECT_EQ(errors[3].field, "tiers[2].amount");
}

// The form is strict: four, two and two digits with hyphens and nothing after them. The day must
// also exist, so February 29 is read in 2024 and refused in 2023.
TEST(ParseIsoDate, RealDaysOnly) {
    EXPECT_EQ(ParseIsoDate("2018-09-24"), Day(2018, 9, 24));
    EXPECT_EQ(ParseIsoDate("2024-02-29"), Day(2024, 2, 29));
    EXPECT_FALSE(ParseIsoDate("2023-02-29"));
    EXPECT_FALSE(ParseIsoDate("2018-9-24"));
    EXPECT_FALSE(ParseIsoDate("2018-09-24 "));
    EXPECT_FALSE(ParseIsoDate("24.09.2018"));
    EXPECT_FALSE(ParseIsoDate("2018-13-01"));
    EXPECT_FALSE(ParseIsoDate(""));
}

// The date of the table valid on a day; none before the first.
std::optional<DrawDate> ValidFrom(const PrizeTables& tables, const DrawDate& day) {
    // ValidOn gives a null pointer for a day before the first table. Turning that into an empty
    // optional lets the tests compare dates without dereferencing null.
    const PrizeTable* table = tables.ValidOn(day);
    return table ? std::optional(table->validFrom) : std::nullopt;
}

TEST(PrizeTables, TheTableValidAtADate) {
    PrizeTables tables;
    PrizeTable later = ExampleTable(Day(2020, 1, 6));
    // Match 3 pays 20.00 here against 15.00 in the example, so the amount tells which of the two
    // tables was returned.
    later.tiers[2].amount = Money::Units(20);
    // Set returns the error that made it refuse, so an empty result means the table was taken.
    ASSERT_FALSE(tables.Set(later));
    ASSERT_FALSE(tables.Set(ExampleTable()));  // set after, valid before
    ASSERT_EQ(tables.All().size(), 2u);
    EXPECT_EQ(tables.All()[0].validFrom, Day(2018, 9, 24));  // oldest first
    EXPECT_EQ(ValidFrom(tables, Day(2018, 9, 23)), std::nullopt);
    EXPECT_EQ(ValidFrom(tables, Day(2018, 9, 24)), Day(2018, 9, 24));
    // The earlier table stays for the draws before the later one's date.
    EXPECT_EQ(ValidFrom(tables, Day(2020, 1, 5)), Day(2018, 9, 24));
    // The start date itself already belongs to the later table.
    EXPECT_EQ(ValidFrom(tables, Day(2020, 1, 6)), Day(2020, 1, 6));
    EXPECT_EQ(tables.From(Day(2020, 1, 6))->tiers[2].amount, Money::Units(20));
    // The newest table has no end date and stays valid for every later day.
    EXPECT_EQ(ValidFrom(tables, Day(2031, 1, 1)), Day(2020, 1, 6));
    EXPECT_EQ(tables.From(Day(2020, 1, 6))->validFrom, Day(2020, 1, 6));
    // From looks for a table that starts on exactly this date, unlike ValidOn, which would find
    // the table of the day before.
    EXPECT_EQ(tables.From(Day(2020, 1, 7)), nullptr);
}

// The start date identifies a table, so setting the same date again must not leave two entries for
// it.
TEST(PrizeTables, ATableOfTheSameDateReplacesIt) {
    PrizeTables tables({ExampleTable()});
    PrizeTable again = ExampleTable();
    again.game = "My 5 of 35, revised";
    ASSERT_FALSE(tables.Set(again));
    ASSERT_EQ(tables.All().size(), 1u);
    EXPECT_EQ(tables.All()[0].game, "My 5 of 35, revised");
    EXPECT_TRUE(tables.Remove(Day(2018, 9, 24)));
    // The second removal finds nothing and says so with false instead of failing.
    EXPECT_FALSE(tables.Remove(Day(2018, 9, 24)));
    EXPECT_TRUE(tables.Empty());
}

TEST(PrizeTables, RefusesAnotherCurrencyAndAnUnsoundTable) {
    PrizeTables tables({ExampleTable()});
    PrizeTable euros = ExampleTable(Day(2021, 1, 1));
    // This table is sound by itself. It is refused only because the set already holds a table in
    // USD, which the message has to name.
    euros.currency = "EUR";
    const auto refusal = tables.Set(euros);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->field, "currency");
    EXPECT_NE(refusal->message.find("USD"), std::string::npos);
    PrizeTable unsound = ExampleTable(Day(2021, 1, 1));
    unsound.tiers.clear();
    // The currency matches here, so the refusal comes from the table's own validation.
    EXPECT_EQ(tables.Set(unsound)->field, "tiers");
    EXPECT_EQ(tables.All().size(), 1u);  // neither was taken
    // Replacing the one table may change the currency: nothing else is summed with it.
    PrizeTable replaced = ExampleTable();
    replaced.currency = "EUR";
    EXPECT_FALSE(tables.Set(replaced));
    // A constructor has no result to carry a refusal, so it throws where Set would return the
    // error.
    EXPECT_THROW(PrizeTables({ExampleTable(), euros, unsound}), std::invalid_argument);
}

}  // namespace
}  // namespace kelvara
