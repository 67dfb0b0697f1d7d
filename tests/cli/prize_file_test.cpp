// The prize file's reader: the shipped example reads as the issue's table and gives the issue's
// reference figures; every fault of a file is named by its field with what the field accepts,
// all of them at once; a table written back reads as it was.
#include "cli/prize_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/example_prize_table.h"
#include "analysis/ticket_ledger.h"

namespace kelvara::cli {
namespace {

using test_support::Day;
using test_support::ExampleTable;

// KELVARA_EXAMPLES_DIR must be defined as a string when this is compiled. The tests below edit the
// text they get here, so they depend on its exact spelling. A file that cannot be opened gives an
// empty text, which fails the test but does not stop it.
std::string ExampleText() {
    std::ifstream in(std::string(KELVARA_EXAMPLES_DIR) + "/prizes-example.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty());
    return text.str();
}

std::string AllErrors(const PrizeFileRead& read) {
    std::string all;
    for (const FieldError& error : read.errors) all += error.Text() + "\n";
    return all;
}

TEST(ReadPrizeFile, TheShippedExampleIsTheIssuesTable) {
    const PrizeFileRead read = ReadPrizeFile(ExampleText());
    ASSERT_TRUE(read.table) << AllErrors(read);
    EXPECT_EQ(*read.table, ExampleTable());
}

// Plays one ticket a week for 52 weeks; the expected return can be redone by hand. Of the 324632
// possible draws 1 matches five, 150 match four, 4350 match three and 40600 match two, so a ticket
// is worth (25000 + 150 x 350 + 4350 x 15 + 40600 x 1.00) / 324632, about 0.5648, and 52 of them
// 29.37. A change to the example's prizes or price changes these figures.
TEST(ReadPrizeFile, TheShippedExampleGivesTheReferenceFigures) {
    const PrizeTable table = *ReadPrizeFile(ExampleText()).table;
    std::vector<Settlement> plays;
    for (int i = 0; i < 52; ++i) {
        Settlement s;
        s.ticket = i + 1;
        s.draw = 5000 + i;
        s.state = SettlementState::Settled;
        // Counting in day numbers takes care of month ends: play 0 falls on 2019-01-04 and play
        // 51, 357 days later, on 2019-12-27.
        s.date = DateOfDayNumber(DayNumber(Day(2019, 1, 4)) + 7 * i);
        s.table = table.validFrom;
        s.cost = table.ticketPrice;
        plays.push_back(s);
    }
    const LedgerResult result = BuildLedger(plays, PrizeTables({table}), {});
    ASSERT_TRUE(result.ledger);
    EXPECT_EQ(MoneyText(*RoundToCents(result.ledger->expected)), "29.37");
    EXPECT_EQ(MoneyText(result.ledger->band->low), "4.00");
    EXPECT_EQ(MoneyText(result.ledger->band->high), "49.00");
    // The tolerance accepts 0.0405 to 0.0415, the figures that round to 0.041.
    EXPECT_NEAR(result.ledger->band->backAtLeastSpent, 0.041, 0.0005);
}

struct FaultCase {
    const char* name;
    const char* replace;  // in the example's text; empty: `with` is the whole file
    // A std::string and not a literal, since a row may build its text when it runs, as NestedDeep
    // does with 1000 brackets each way.
    std::string with;
    // Listed in the order the reader reports them, which need not be the order in the file:
    // EveryFaultAtOnce expects ticket_price before currency, though currency stands first in the
    // text. An empty field means the fault belongs to the text as a whole.
    std::vector<std::pair<const char*, const char*>> errors;  // field, a part of the message
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }
};

class FindsFault : public testing::TestWithParam<FaultCase> {};

// Makes one edit to the example, reads the result and compares the errors with the row's, position
// by position. As the unedited example reads well, each error must come from the edit.
TEST_P(FindsFault, NamesEveryFieldWithWhatItAccepts) {
    const FaultCase& c = GetParam();
    std::string text = ExampleText();
    if (std::string(c.replace).empty()) {
        text = c.with;
    } else {
        const std::size_t at = text.find(c.replace);
        // A row whose text is no longer in the example stops here; with npos the replace below
        // would throw.
        ASSERT_NE(at, std::string::npos) << c.replace;
        // Only the first occurrence changes, so a row's text must be long enough to pick its
        // place: "kind":"fixed" alone would hit tiers[0], while the amount 350 after it leads to
        // tiers[1].
        text.replace(at, std::string(c.replace).size(), c.with);
    }
    const PrizeFileRead read = ReadPrizeFile(text);
    EXPECT_FALSE(read.table);
    // The exact count catches errors the row does not expect, and the loop relies on it when it
    // indexes read.errors.
    ASSERT_EQ(read.errors.size(), c.errors.size()) << AllErrors(read);
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
        EXPECT_EQ(read.errors[i].field, c.errors[i].first) << AllErrors(read);
        EXPECT_NE(read.errors[i].message.find(c.errors[i].second), std::string::npos)
            << AllErrors(read);
    }
}

// PoolShort leaves a pool of 70000 under 3 winners x 25000 = 75000. MatchTwice turns tiers[2] into
// a second match 4 beside tiers[1]. EmptyTiers closes the list at once and moves the old tiers
// under an unknown key x, which gives two errors. A misspelt key also gives two: the unknown name
// and the real field, now missing. Row names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FindsFault,
    testing::Values(
        FaultCase{"CutShort", "", R"({"game":)", {{"", "not JSON: parse error at line 1"}}},
        FaultCase{"TrailingText", "]}", "]} and more", {{"", "not JSON"}}},
        FaultCase{"NotAnObject", "", "[1,2]", {{"", "a JSON object with the fields game"}}},
        FaultCase{"NotANumber", "1.00", "NaN", {{"", "not JSON"}}},
        FaultCase{"BadUtf8", "My 5 of 35", "My \xff", {{"", "not JSON"}}},
        FaultCase{"Exponent", "1.00", "1e3", {{"ticket_price", "(got 1e3: an exponent)"}}},
        FaultCase{"PastTheDouble",
                  "1.00",
                  "1e309",
                  {{"ticket_price", "not JSON: number overflow parsing '1e309'"}}},
        FaultCase{"Negative", "1.00", "-5", {{"ticket_price", "(got -5: a negative amount)"}}},
        FaultCase{"ThirdDecimal",
                  "1.00",
                  "0.001",
                  {{"ticket_price", "(got 0.001: more than 2 decimals"}}},
        FaultCase{"PastTheLargest",
                  "1.00",
                  "123456789012345678901234567890",
                  {{"ticket_price", "more than 9999999999.99"}}},
        FaultCase{"FreePrice", "1.00", "0", {{"ticket_price", "a price above 0.00"}}},
        FaultCase{"AmountAsWords",
                  "1.00",
                  "\"one\"",
                  {{"ticket_price", "such as 1.00 or 25000 (got 'one': not a decimal"}}},
        FaultCase{"AmountAsList", "1.00", "[1]", {{"ticket_price", "(got a list)"}}},
        FaultCase{"GivenTwice",
                  R"("currency":"USD")",
                  R"("currency":"USD","currency":"EUR")",
                  {{"currency", "given twice"}}},
        FaultCase{"Misspelt",
                  R"("amount":350)",
                  R"("ammount":350)",
                  {{"tiers[1].ammount",
                    "not a field of a fixed tier; its fields are match, kind, amount and "
                    "shared_cap"},
                   {"tiers[1].amount", "missing"}}},
        FaultCase{
            "UnknownKind",
            R"("kind":"fixed","amount":25000)",
            R"("kind":"jackpot","amount":25000)",
            {{"tiers[0].kind", R"("fixed", "pari_mutuel" or "free_ticket" (got 'jackpot'))"}}},
        FaultCase{"EstimateOnFixed",
                  R"("amount":15})",
                  R"("amount":15,"estimate":15})",
                  {{"tiers[2].estimate", "not a field of a fixed tier"}}},
        FaultCase{"AmountOnFreeTicket",
                  R"("kind":"free_ticket")",
                  R"("kind":"free_ticket","amount":1)",
                  {{"tiers[3].amount", "not a field of a free_ticket tier"}}},
        FaultCase{"MinimumAboveEstimate",
                  R"("kind":"fixed","amount":350)",
                  R"("kind":"pari_mutuel","estimate":350,"minimum":400)",
                  {{"tiers[1].minimum", "no more than the estimate 350.00"}}},
        FaultCase{"MatchAsDecimal",
                  R"("match":2)",
                  R"("match":2.0)",
                  {{"tiers[3].match", "a whole number from 0 to 5 (got 2.0)"}}},
        FaultCase{"MatchSix",
                  R"("match":2)",
                  R"("match":6)",
                  {{"tiers[3].match", "a whole number from 0 to 5 (got 6)"}}},
        FaultCase{"MatchTwice",
                  R"("match":3)",
                  R"("match":4)",
                  {{"tiers[2].match", "match 4 is also tiers[1]"}}},
        FaultCase{"NoSuchDay",
                  "2018-09-24",
                  "2018-02-30",
                  {{"valid_from", "YYYY-MM-DD, such as \"2018-09-24\" (got '2018-02-30')"}}},
        FaultCase{"NoTiers",
                  R"(,
 "tiers":[{"match":5,"kind":"fixed","amount":25000,"shared_cap":{"over_winners":3,"pool":75000}},
          {"match":4,"kind":"fixed","amount":350},{"match":3,"kind":"fixed","amount":15},
          {"match":2,"kind":"free_ticket"}])",
                  "",
                  {{"tiers", "missing: a list of tiers"}}},
        FaultCase{"EmptyTiers",
                  R"("tiers":[)",
                  R"("tiers":[],"x":[)",
                  {{"x", "not a field of a prize table"}, {"tiers", "at least one tier"}}},
        FaultCase{"PoolShort",
                  "75000",
                  "70000",
                  {{"tiers[0].shared_cap.pool", "at least over_winners x amount (75000.00)"}}},
        FaultCase{
            "CapWithoutPool", R"(,"pool":75000)", "", {{"tiers[0].shared_cap.pool", "missing"}}},
        FaultCase{"FreeValueUnknown",
                  R"("face")",
                  R"("half")",
                  {{"free_ticket_value", R"("face" (a free ticket counts at the ticket price))"}}},
        FaultCase{"NestedDeep",
                  R"("face")",
                  std::string(1000, '[') + std::string(1000, ']'),
                  {{"", "nested more than 8 deep"}}},
        FaultCase{"ControlInKey",
                  R"("game")",
                  "\"ga\\u0001me\"",
                  {{"ga?me", "not a field of a prize table"}, {"game", "missing"}}},
        FaultCase{"EveryFaultAtOnce",
                  R"("USD","ticket_price":1.00)",
                  R"("usd","ticket_price":-1)",
                  {{"ticket_price", "negative"}, {"currency", "three capital letters"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPrizeFile, AmountsAsTextsAndWithoutTheDefaultValuation) {
    std::string text = ExampleText();
    text.replace(text.find("1.00"), 4, "\"1.00\"");
    // The comma goes with the field, or the text left behind would not be JSON.
    const std::string valuation = R"("free_ticket_value":"face",)";
    text.replace(text.find(valuation), valuation.size(), "");
    const PrizeFileRead read = ReadPrizeFile(text);
    ASSERT_TRUE(read.table) << AllErrors(read);
    EXPECT_EQ(*read.table, ExampleTable());  // face is the default
}

// Writes a table, dumps it to text and reads that text again, which checks writer and reader
// against each other. The values differ from the example where a slip would show: a name that
// needs escaping, a valuation that is not the default, and odd cents.
TEST(PrizeTableJson, ReadsBackAsItWas) {
    PrizeTable table = ExampleTable(Day(2021, 2, 28));
    table.game = "Another \"game\"";
    table.freeTicketValue = FreeTicketValue::OwnEv;
    table.ticketPrice = Money::Cents(30);
    // Estimate 412.37 and minimum 100.01: the minimum has to stay at or below the estimate, or the
    // reader refuses the file.
    table.tiers[1] = {4, TierKind::PariMutuel, Money::Cents(41237), Money::Cents(10001),
                      std::nullopt};
    const nlohmann::ordered_json json = PrizeTableJson(table);
    // Compared as text, so the last zero of 30 cents counts: "0.3" would fail.
    EXPECT_EQ(json["ticket_price"], "0.30");
    EXPECT_EQ(json["tiers"][1]["estimate"], "412.37");
    EXPECT_EQ(json["valid_from"], "2021-02-28");
    const PrizeFileRead read = ReadPrizeFile(json.dump());
    ASSERT_TRUE(read.table) << AllErrors(read);
    EXPECT_EQ(*read.table, table);
}

}  // namespace
}  // namespace kelvara::cli
