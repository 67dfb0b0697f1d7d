/*
 * Walks the archive one draw at a time, lets a rule pick a ticket, scores it against the draw at
 * hand and then judges the total of the matches against chance. A draw enters the running counts
 * after its own ticket is scored, which keeps the future out of the choice. Tickets and draws are
 * compared as 64-bit masks with bit n standing for number n. The envelope of random tickets is
 * simulated apart from the walk and attached afterwards; with several rules, Holm's adjustment
 * comes last because it replaces the verdicts.
 */
#include "analysis/backtest.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <numeric>

#include "analysis/chance_figures.h"
#include "analysis/frequency_counts.h"
#include "analysis/number_mask.h"
#include "analysis/overdue_rating.h"

namespace kelvara::chance {
namespace {

constexpr int kProgressStep = 1000;
// The random rule's tickets come from their own stream, apart from the envelope's.
constexpr std::uint64_t kRandomRuleStream = 0x9E3779B97F4A7C15ULL;

// The five numbers that come first in `before`'s order; ties go to the lower number.
template <typename Before>
std::uint64_t FirstFive(Before before) {
    std::array<int, kPoolSize> numbers;
    std::iota(numbers.begin(), numbers.end(), kLowestNumber);
    // Asking before in both directions finds a tie, and breaking it by number makes the order
    // total, so the result does not hang on how partial_sort treats equal elements. If 4 and 12
    // have equal counts, 4 comes first.
    std::partial_sort(numbers.begin(), numbers.begin() + kDrawSize, numbers.end(),
                      [&](int a, int b) { return before(a, b) || (!before(b, a) && a < b); });
    std::uint64_t mask = 0;
    for (int i = 0; i < kDrawSize; ++i) mask |= std::uint64_t{1} << numbers[i];
    return mask;
}

RecentDraws RecentBefore(const std::vector<DrawRecord>& archive, int t) {
    RecentDraws recent;
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        // Slot kNewestSlot receives archive[t - 1] and slot 1 receives archive[t - kNewestSlot],
        // so t must be at least kNewestSlot and the draw at t itself stays out.
        recent[s] = archive[t - RecentDraws::kNewestSlot + s - 1];
    }
    return recent;
}

std::array<double, 2> RandomTicketEnvelope(int tickets, std::uint64_t seed, int simulations) {
    // A random ticket matches any draw as Hypergeometric(35, 5, 5), whatever the draw holds, so
    // the tickets of one simulated run fall into the tiers as one multinomial sample.
    FairDrawSource source(seed);
    std::vector<double> means(simulations);
    // Each pass stands for one whole run of tickets and costs a handful of binomial samples,
    // however many tickets the run has. The count of tickets must be positive, as it divides the
    // total.
    for (double& mean : means) {
        const auto tiers = source.TierCounts(tickets);
        long total = 0;
        for (int m = 0; m <= kDrawSize; ++m) total += static_cast<long>(m) * tiers[m];
        mean = static_cast<double>(total) / tickets;
    }
    std::sort(means.begin(), means.end());
    const auto at = [&](double q) {
        // The nearest rank in the sorted means: with 10000 simulations, 0.025 * 9999 = 249.975
        // picks index 250 and 0.975 * 9999 = 9749.025 picks index 9749.
        return means[static_cast<std::size_t>(std::lround(q * (simulations - 1)))];
    };
    return {at(0.025), at(0.975)};
}

std::string_view VerdictOf(double p, double mean) {
    // A p exactly at the level still counts as no better. The p is two-sided, so the side on which
    // the mean lies has to decide between better and worse.
    if (p >= kSignificance) return kNoBetterVerdict;
    return mean > kExpectedMatches ? kBetterVerdict : kWorseVerdict;
}

}  // namespace

std::string_view RuleName(BacktestRule rule) {
    switch (rule) {
        case BacktestRule::Hot:
            return "hot";
        case BacktestRule::Cold:
            return "cold";
        case BacktestRule::Overdue:
            return "overdue";
        case BacktestRule::Repeat:
            return "repeat";
        case BacktestRule::Ticket:
            return "ticket";
        case BacktestRule::Random:
            return "random";
    }
    return "";
}

std::optional<BacktestRule> RuleOfName(std::string_view name) {
    // The fixed ticket is listed here although kAllRules leaves it out, so its name is still
    // understood. An unknown or empty name gives no rule.
    for (BacktestRule rule : {BacktestRule::Hot, BacktestRule::Cold, BacktestRule::Overdue,
                              BacktestRule::Repeat, BacktestRule::Ticket, BacktestRule::Random}) {
        if (RuleName(rule) == name) return rule;
    }
    return std::nullopt;
}

namespace {

// Everything but the envelope, which depends only on the number of tickets and the seed.
BacktestResult PlayRule(const std::vector<DrawRecord>& archive, const BacktestOptions& options,
                        const BacktestProgress& progress) {
    const int count = static_cast<int>(archive.size());
    // The asserts vanish under NDEBUG, so callers must keep these ranges. With from at least 1 the
    // repeat rule has a draw before its first ticket, and with from below count there is at least
    // one ticket to divide by.
    assert(options.from >= 1 && options.from < count);
    assert(options.rule != BacktestRule::Overdue || options.from >= kOverdueRuleHistory);
    BacktestResult result;
    result.rule = options.rule;
    result.from = options.from;
    result.seed = options.seed;
    result.tickets = count - options.from;

    // Hot and cold keep the counts of the draws in their window, moved along one draw a time.
    NumberCounts window{};
    // With from = 200 and span = 50 the window starts as draws 150 to 199. When span exceeds from
    // it starts at draw 0 with fewer draws than span.
    const int windowStart = std::max(0, options.from - options.span);
    for (int d = windowStart; d < options.from; ++d) {
        for (auto n : archive[d].numbers) ++window[n];
    }
    FairDrawSource randomTickets(options.seed ^ kRandomRuleStream);
    const std::uint64_t fixedTicket = NumberMask(options.ticket);
    long total = 0;
    for (int t = options.from; t < count; ++t) {
        std::uint64_t ticket = 0;
        switch (options.rule) {
            case BacktestRule::Hot:
                ticket = FirstFive([&](int a, int b) { return window[a] > window[b]; });
                break;
            case BacktestRule::Cold:
                ticket = FirstFive([&](int a, int b) { return window[a] < window[b]; });
                break;
            case BacktestRule::Overdue: {
                const OverdueScores scores =
                    ComputeOverdueScores(RecentBefore(archive, t)).overdueScores;
                ticket = FirstFive([&](int a, int b) { return scores[a] > scores[b]; });
                break;
            }
            case BacktestRule::Repeat:
                ticket = NumberMask(archive[t - 1]);
                break;
            case BacktestRule::Ticket:
                ticket = fixedTicket;
                break;
            case BacktestRule::Random:
                ticket = randomTickets.DrawMask();
                break;
        }
        // Scoring comes before the window takes in draw t; the other way round, hot and cold would
        // pick from counts that already hold the answer.
        const int matched = std::popcount(ticket & NumberMask(archive[t]));
        ++result.matches[matched];
        total += matched;

        for (auto n : archive[t].numbers) ++window[n];
        // Keeps the window at the span draws before the next ticket: with span = 50, after t = 200
        // draw 200 joins and draw 150 leaves. A window that began short drops nothing until t
        // reaches span.
        if (t - options.span >= 0) {
            for (auto n : archive[t - options.span].numbers) --window[n];
        }
        const int played = t - options.from + 1;
        // Reports at multiples of kProgressStep: 2500 tickets give calls at 1000 and 2000 and none
        // at the end, so callers cannot take the last call as the finish.
        if (progress && played % kProgressStep == 0) progress(options.rule, played, result.tickets);
    }

    const auto probabilities = MatchProbabilities();
    for (int m = 0; m <= kDrawSize; ++m) result.expected[m] = result.tickets * probabilities[m];
    result.mean = static_cast<double>(total) / result.tickets;
    // The variance of one ticket's matches divided by the number of tickets is the variance of
    // their mean. This z is for display; the p below comes from the total and is exact for short
    // runs.
    result.z = (result.mean - kExpectedMatches) / std::sqrt(MatchVariance() / result.tickets);
    result.p = MatchMeanP(total, result.tickets);
    result.verdict = VerdictOf(result.p, result.mean);
    return result;
}

}  // namespace

BacktestResult RunBacktest(const std::vector<DrawRecord>& archive, const BacktestOptions& options,
                           const BacktestProgress& progress) {
    BacktestResult result = PlayRule(archive, options, progress);
    result.envelope = RandomTicketEnvelope(result.tickets, options.seed, result.simulations);
    return result;
}

std::vector<BacktestResult> RunBacktests(const std::vector<DrawRecord>& archive,
                                         BacktestOptions options,
                                         std::span<const BacktestRule> rules,
                                         const BacktestProgress& progress) {
    std::vector<BacktestResult> results;
    for (BacktestRule rule : rules) {
        // options is taken by value, so setting the rule here leaves the caller's copy alone. The
        // range of from must suit each rule in the list, overdue included.
        options.rule = rule;
        results.push_back(PlayRule(archive, options, progress));
    }
    if (results.empty()) return results;
    const std::array<double, 2> envelope =
        RandomTicketEnvelope(results.front().tickets, options.seed, results.front().simulations);
    // Sharing is sound because the tickets count depends on the archive and from, which are the
    // same for these rules.
    for (BacktestResult& r : results) r.envelope = envelope;
    if (results.size() > 1) AdjustForRules(results);
    return results;
}

void AdjustForRules(std::vector<BacktestResult>& results) {
    std::vector<double> pValues;
    for (const BacktestResult& r : results) pValues.push_back(r.p);
    const std::vector<double> adjusted = HolmAdjust(pValues);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].pHolm = adjusted[i];
        // The raw p stays in the result beside pHolm. With five rules a smallest p of 0.02 becomes
        // 0.10, so a verdict of better or worse can turn back into no better.
        results[i].verdict = VerdictOf(adjusted[i], results[i].mean);
    }
}

}  // namespace kelvara::chance
