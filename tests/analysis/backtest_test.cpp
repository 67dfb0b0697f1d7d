// The backtest of playing rules on histories built so that each rule's ticket is known.
// The envelope's exact quantiles were computed once with numpy 1.24 and SciPy 1.10.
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
    EXPECT_EQ(result.verdict, kBetterVerdict);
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

    // 236 tickets: the 2.5% and 97.5% quantiles of the exact mean (the hypergeometric pmf
    // convolved 236 times, numpy.searchsorted on its cumulative sum) are 147/236 and 191/236;
    // 10,000 runs land within one step of each.
    EXPECT_EQ(first.tickets, 236);
    EXPECT_NEAR(first.envelope[0], 0.6228813559322034, 1.0 / 236 + 1e-12);
    EXPECT_NEAR(first.envelope[1], 0.809322033898305, 1.0 / 236 + 1e-12);
}

TEST(Backtest, HolmOverRulesDecidesTheVerdict) {
    std::vector<BacktestResult> results(3);
    const std::vector<double> p = {0.01, 0.02, 0.5};
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].p = p[i];
        results[i].mean = 0.8;
    }
    results[1].mean = 0.6;
    AdjustForRules(results);
    // By hand: 0.01 x 3 = 0.03, 0.02 x 2 = 0.04, 0.5 x 1 = 0.5.
    EXPECT_NEAR(*results[0].pHolm, 0.03, 1e-12);
    EXPECT_NEAR(*results[1].pHolm, 0.04, 1e-12);
    EXPECT_NEAR(*results[2].pHolm, 0.5, 1e-12);
    EXPECT_EQ(results[0].verdict, kBetterVerdict);
    EXPECT_EQ(results[1].verdict, kWorseVerdict);
    EXPECT_EQ(results[2].verdict, kNoBetterVerdict);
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
