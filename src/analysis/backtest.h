// A playing rule walked forward through the history: before each draw the rule picks one
// ticket from the earlier draws only, and its matches are set against random tickets over the
// same draws. Pure; knows nothing of output or of time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chance.h"
#include "history/draw_record.h"

namespace kelvara::chance {

enum class BacktestRule { Hot, Cold, Overdue, Repeat, Ticket, Random };

// The rules by their command names; `backtest all` plays every one but the fixed ticket.
std::string_view RuleName(BacktestRule rule);
std::optional<BacktestRule> RuleOfName(std::string_view name);
inline constexpr std::array<BacktestRule, 5> kAllRules = {
    BacktestRule::Hot, BacktestRule::Cold, BacktestRule::Overdue, BacktestRule::Repeat,
    BacktestRule::Random};

inline constexpr int kDefaultBacktestFrom = 200;
inline constexpr int kDefaultBacktestSpan = 200;
// The overdue rating reads the 200 draws before the ticket.
inline constexpr int kOverdueRuleHistory = 200;

// What a rule's matches say at the 5% level, and the sentence that says it with its p.
enum class BacktestFinding { NotShownBetter, Better, Worse };
inline constexpr std::string_view kBetterVerdict = "better than random tickets at the 5% level";
inline constexpr std::string_view kWorseVerdict = "worse than random tickets at the 5% level";
// A rule whose matches do not differ from random tickets' at the 5% level is not shown to be
// better: that is no proof that it is no better.
inline constexpr std::string_view kNotShownBetterVerdict = "not shown to be better";
// "better than random tickets at the 5% level (p 0.003)", "not shown to be better (p 0.86)";
// the p is the one the finding follows (adjusted for the rules played together).
std::string BacktestVerdictText(BacktestFinding finding, double p);

struct BacktestOptions {
    BacktestRule rule = BacktestRule::Hot;
    int from = kDefaultBacktestFrom;  // the first draw played, 1..count-1 (200.. for overdue)
    int span = kDefaultBacktestSpan;  // hot and cold: the draws looked back on
    DrawRecord ticket{};              // the fixed ticket
    std::uint64_t seed = kDefaultSeed;
};

struct BacktestResult {
    BacktestRule rule = BacktestRule::Hot;
    int from = 0;
    int tickets = 0;
    std::array<int, kDrawSize + 1> matches{};
    std::array<double, kDrawSize + 1> expected{};
    double mean = 0;
    double expectedMean = kExpectedMatches;
    double z = 0;
    double p = 1;
    std::optional<double> pHolm;  // set by AdjustForRules
    // The means that random tickets over the same draws reach with two-sided p at least
    // envelopeLevel: exact, from the distribution of their total. A mean outside it has a p
    // below the level. For one rule the level is 5%; for rules played together it is 5%
    // shared among them (Bonferroni), so that all their envelopes hold at once in 95% of fair
    // runs and a mean outside its envelope is always one that Holm's adjustment rejects.
    std::array<double, 2> envelope{};
    double envelopeLevel = 0.05;
    double envelopeCoverage = 0;        // the chance that random tickets' mean lies inside
    std::uint64_t seed = kDefaultSeed;  // the random rule's tickets
    int simulations = 0;                // none: every figure but the random rule's is exact
    BacktestFinding finding = BacktestFinding::NotShownBetter;
    std::string verdict;  // BacktestVerdictText of the finding and the p it follows
};

// "random tickets' mean lies in 0.6229 to 0.8093 with chance 95.4% (exact)"; for rules played
// together each envelope holds at 5% shared among them: "... with chance 99.1% for each rule,
// at least 95% for all 5 at once (exact)".
std::string EnvelopeText(const BacktestResult& result, int rulesTogether);

// Called now and then with the rule being played, its draws played so far and to play.
using BacktestProgress = std::function<void(BacktestRule rule, int played, int total)>;

// options.from lies in 1..archive.size()-1, and at least kOverdueRuleHistory for overdue.
BacktestResult RunBacktest(const std::vector<DrawRecord>& archive, const BacktestOptions& options,
                           const BacktestProgress& progress = {});

// Each rule over the same draws, with one envelope for them all (the same tickets count and
// seed give the same envelope); more than one rule are adjusted with AdjustForRules.
std::vector<BacktestResult> RunBacktests(const std::vector<DrawRecord>& archive,
                                         BacktestOptions options,
                                         std::span<const BacktestRule> rules,
                                         const BacktestProgress& progress = {});

// Holm's adjustment over the rules played together; the verdicts follow the adjusted p.
void AdjustForRules(std::vector<BacktestResult>& results);

}  // namespace kelvara::chance
