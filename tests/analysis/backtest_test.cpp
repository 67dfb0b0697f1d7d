// The backtest of playing rules on histories built so that each rule's ticket is known, and
// the mistakes each fixture is there to catch. The envelope's exact bounds were computed once
// with Python 3.11's fractions (the hypergeometric pmf convolved 236 times, exactly).
#include "analysis/backtest.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::chance {
namespace {

DrawRecord Group(int g) {
    DrawRecord record;
    for (int j = 0; j < kDrawSize; ++j) {
        record.numbers[j] = static_cast<std::uint8_t>(5 * g + j + 1);
    }
    return record;
}

// Draw i holds group i mod `groups` (1..5, 6..10, ...).
std::vector<DrawRecord> Cycle(int draws, int groups) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < draws; ++i) archive.push_back(Group(i % groups));
    return archive;
}

struct RuleCase {
    const char* name;
    BacktestRule rule;
    std::vector<DrawRecord> archive;
    int from;
    int span;
    std::array<int, 6> matches;
};

class BacktestRules : public testing::TestWithParam<RuleCase> {};

TEST_P(BacktestRules, PlayTheTicketTheRuleMustPick) {
    const RuleCase& c = GetParam();
    BacktestOptions options;
    options.rule = c.rule;
    options.from = c.from;
    options.span = c.span;
    options.ticket = Group(0);
    const BacktestResult result = RunBacktest(c.archive, options);
    EXPECT_EQ(result.from, c.from);
    EXPECT_EQ(result.tickets, static_cast<int>(c.archive.size()) - c.from);
    EXPECT_EQ(result.matches, c.matches);
}

// The last 200 draws take numbers 1..30 only; then 31..35 are drawn: the most overdue.
std::vector<DrawRecord> OverdueFixture() {
    std::vector<DrawRecord> archive = Cycle(200, 6);
    archive.push_back(Group(6));
    return archive;
}

// 26..30 in the oldest of the 200 draws before the ticket, 1..25 in turn in the others, and
// then 31..35, never drawn before: the most overdue by 0.01 of weight. A rating that also saw
// the draw it predicts would count 31..35 in its newest slot (0.5) and lose 26..30's oldest
// draw, and pick 26..30.
std::vector<DrawRecord> OverdueBlindFixture() {
    std::vector<DrawRecord> archive = {Group(5)};
    for (int i = 1; i < 200; ++i) archive.push_back(Group(i % 5));
    archive.push_back(Group(6));
    return archive;
}

// The ticket's draw after the given draws.
std::vector<DrawRecord> Draws(std::initializer_list<int> groups) {
    std::vector<DrawRecord> archive;
    for (int g : groups) archive.push_back(Group(g));
    return archive;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BacktestRules,
    testing::Values(
        // The same draw every time: the previous draw matches all five.
        RuleCase{
            "RepeatOfOneDraw", BacktestRule::Repeat, Cycle(201, 1), 1, 200, {0, 0, 0, 0, 0, 200}},
        // Two groups in turn: the previous draw never matches.
        RuleCase{
            "RepeatOfTwoGroups", BacktestRule::Repeat, Cycle(202, 2), 2, 200, {200, 0, 0, 0, 0, 0}},
        RuleCase{"TicketOfTwoGroups",
                 BacktestRule::Ticket,
                 Cycle(202, 2),
                 2,
                 200,
                 {100, 0, 0, 0, 0, 100}},
        // Over the last two draws 1..10 are tied at one: hot takes the lower 1..5, cold 11..15.
        RuleCase{
            "HotTiesToTheLower", BacktestRule::Hot, Cycle(202, 2), 2, 2, {100, 0, 0, 0, 0, 100}},
        RuleCase{
            "ColdPicksTheUndrawn", BacktestRule::Cold, Cycle(202, 2), 2, 2, {200, 0, 0, 0, 0, 0}},
        // One ticket, so that a tie given to the higher numbers (6..10, 31..35) matches nothing.
        RuleCase{"HotTieGoesToTheLowerNumbers",
                 BacktestRule::Hot,
                 Draws({0, 1, 0}),
                 2,
                 2,
                 {0, 0, 0, 0, 0, 1}},
        RuleCase{"ColdTieGoesToTheLowerNumbers",
                 BacktestRule::Cold,
                 Draws({0, 1}),
                 1,
                 200,
                 {0, 0, 0, 0, 0, 1}},
        // The window reaches back to the first draw: 6..10 of draw 0 are hot for draw 1. A
        // window that starts one draw late is empty and ties to 1..5.
        RuleCase{"HotWindowHoldsTheFirstDraw",
                 BacktestRule::Hot,
                 Draws({1, 1}),
                 1,
                 200,
                 {0, 0, 0, 0, 0, 1}},
        // A window of one draw moves on: for draw 2 it holds draw 1 alone (11..15), not draw 0.
        RuleCase{
            "HotWindowOfOneMovesOn", BacktestRule::Hot, Draws({1, 2, 2}), 1, 1, {1, 0, 0, 0, 0, 1}},
        RuleCase{"OverdueDoesNotSeeTheDrawItPredicts",
                 BacktestRule::Overdue,
                 OverdueBlindFixture(),
                 200,
                 200,
                 {0, 0, 0, 0, 0, 1}},
        RuleCase{"OverdueTakesTheUndrawn",
                 BacktestRule::Overdue,
                 OverdueFixture(),
                 200,
                 200,
                 {0, 0, 0, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Backtest, RepeatThatMatchesEveryTimeIsBetterThanRandomTickets) {
    BacktestOptions options;
    options.rule = BacktestRule::Repeat;
    options.from = 1;
    const BacktestResult result = RunBacktest(Cycle(201, 1), options);
    EXPECT_EQ(result.mean, 5.0);
    EXPECT_GT(result.z, 50);
    EXPECT_LT(result.p, 1e-100);
    EXPECT_LT(result.envelope[1], 1.0);
    EXPECT_EQ(result.finding, BacktestFinding::Better);
    EXPECT_EQ(result.verdict, std::string(kBetterVerdict) + " (p below 1e-300)");
    double expected = 0;
    for (double e : result.expected) expected += e;
    EXPECT_NEAR(expected, 200, 1e-9);
}

TEST(Backtest, RandomTicketsAreSeededAndInsideTheirEnvelope) {
    const std::vector<DrawRecord> archive = Cycle(436, 7);
    BacktestOptions options;
    options.rule = BacktestRule::Random;
    options.seed = 4242;
    const BacktestResult first = RunBacktest(archive, options);
    const BacktestResult again = RunBacktest(archive, options);
    EXPECT_EQ(first.matches, again.matches);
    EXPECT_EQ(first.envelope, again.envelope);
    EXPECT_EQ(first.seed, 4242u);
    options.seed = 4243;
    EXPECT_NE(RunBacktest(archive, options).matches, first.matches);

    // 236 tickets: the totals whose two-sided p is at least 5% are 147..191, inside with
    // chance 0.9537464555614866; at 1% (five rules together) 140..198, 0.9910826831255912.
    EXPECT_EQ(first.tickets, 236);
    EXPECT_DOUBLE_EQ(first.envelope[0], 147.0 / 236);
    EXPECT_DOUBLE_EQ(first.envelope[1], 191.0 / 236);
    EXPECT_NEAR(first.envelopeCoverage, 0.9537464555614866, 1e-12);
    const std::vector<BacktestResult> all = RunBacktests(archive, options, kAllRules);
    for (const BacktestResult& r : all) {
        EXPECT_DOUBLE_EQ(r.envelope[0], 140.0 / 236) << RuleName(r.rule);
        EXPECT_DOUBLE_EQ(r.envelope[1], 198.0 / 236) << RuleName(r.rule);
        EXPECT_NEAR(r.envelopeCoverage, 0.9910826831255912, 1e-12);
        EXPECT_DOUBLE_EQ(r.envelopeLevel, 0.01);
    }
}

struct HolmCase {
    const char* name;
    std::vector<double> p;
    std::vector<double> mean;
    std::vector<double> adjusted;  // by hand
    std::vector<BacktestFinding> findings;
};

class HolmOverRules : public testing::TestWithParam<HolmCase> {};

TEST_P(HolmOverRules, DecideTheFindings) {
    const HolmCase& c = GetParam();
    std::vector<BacktestResult> results(c.p.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].p = c.p[i];
        results[i].mean = c.mean[i];
    }
    AdjustForRules(results);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_NEAR(*results[i].pHolm, c.adjusted[i], 1e-12) << i;
        EXPECT_EQ(results[i].finding, c.findings[i]) << i;
        EXPECT_EQ(results[i].verdict, BacktestVerdictText(c.findings[i], c.adjusted[i])) << i;
    }
}

using enum BacktestFinding;
INSTANTIATE_TEST_SUITE_P(
    Cases, HolmOverRules,
    testing::Values(
        // 0.01 x 3 = 0.03, 0.02 x 2 = 0.04, 0.5 x 1 = 0.5.
        HolmCase{"BetterWorseAndNotShown",
                 {0.01, 0.02, 0.5},
                 {0.8, 0.6, 0.8},
                 {0.03, 0.04, 0.5},
                 {Better, Worse, NotShownBetter}},
        // Below 5% each, but 0.03 x 2 = 0.06: neither is shown after the adjustment.
        HolmCase{"UnadjustedBelowTheLevel",
                 {0.03, 0.04},
                 {0.8, 0.8},
                 {0.06, 0.06},
                 {NotShownBetter, NotShownBetter}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Backtest, VerdictWords) {
    EXPECT_EQ(BacktestVerdictText(NotShownBetter, 0.8612), "not shown to be better (p 0.86)");
    EXPECT_EQ(BacktestVerdictText(Better, 0.0031),
              "better than random tickets at the 5% level (p 0.0031)");
    EXPECT_EQ(BacktestVerdictText(Worse, 0.049),
              "worse than random tickets at the 5% level (p 0.049)");
}

TEST(Backtest, ReportsItsProgressEveryThousandDraws) {
    std::vector<std::array<int, 3>> calls;
    BacktestOptions options;
    options.from = 200;
    const std::vector<BacktestResult> results =
        RunBacktests(Cycle(2201, 7), options, std::vector{BacktestRule::Repeat, BacktestRule::Cold},
                     [&calls](BacktestRule rule, int played, int total) {
                         calls.push_back({static_cast<int>(rule), played, total});
                     });
    const int repeat = static_cast<int>(BacktestRule::Repeat);
    const int cold = static_cast<int>(BacktestRule::Cold);
    EXPECT_EQ(
        calls,
        (std::vector<std::array<int, 3>>{
            {repeat, 1000, 2001}, {repeat, 2000, 2001}, {cold, 1000, 2001}, {cold, 2000, 2001}}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].envelope, results[1].envelope);
    EXPECT_TRUE(results[0].pHolm);
}

TEST(Backtest, RulesByName) {
    for (BacktestRule rule : {BacktestRule::Hot, BacktestRule::Cold, BacktestRule::Overdue,
                              BacktestRule::Repeat, BacktestRule::Ticket, BacktestRule::Random}) {
        EXPECT_EQ(RuleOfName(RuleName(rule)), rule);
    }
    EXPECT_FALSE(RuleOfName("warm"));
    EXPECT_FALSE(RuleOfName("all"));
}

}  // namespace
}  // namespace kelvara::chance
