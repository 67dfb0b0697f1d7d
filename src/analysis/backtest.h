// A playing rule walked forward through the history: before each draw the rule picks one
// ticket from the earlier draws only, and its matches are set against random tickets over the
// same draws. Pure; knows nothing of output or of time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

inline constexpr std::string_view kNoBetterVerdict = "no better than random tickets";
inline constexpr std::string_view kBetterVerdict = "better than random tickets at the 5% level";
inline constexpr std::string_view kWorseVerdict = "worse than random tickets at the 5% level";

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
    std::optional<double> pHolm;       // set by AdjustForRules
    std::array<double, 2> envelope{};  // 2.5% and 97.5% of the mean of random tickets
    std::uint64_t seed = kDefaultSeed;
    int simulations = kSimulations;
    std::string_view verdict = kNoBetterVerdict;
};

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
