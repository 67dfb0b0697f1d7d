#include "analysis/backtest.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "analysis/chance_figures.h"
#include "analysis/chance_words.h"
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
    std::partial_sort(numbers.begin(), numbers.begin() + kDrawSize, numbers.end(),
                      [&](int a, int b) { return before(a, b) || (!before(b, a) && a < b); });
    std::uint64_t mask = 0;
    for (int i = 0; i < kDrawSize; ++i) mask |= std::uint64_t{1} << numbers[i];
    return mask;
}

RecentDraws RecentBefore(const std::vector<DrawRecord>& archive, int t) {
    RecentDraws recent;
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        recent[s] = archive[t - RecentDraws::kNewestSlot + s - 1];
    }
    return recent;
}

// The envelope of random tickets' mean at `level`, from the exact distribution of their total.
void SetEnvelope(BacktestResult& result, const std::vector<double>& totals, double level) {
    const AcceptedRange range = AcceptedTotals(totals, level);
    result.envelope = {static_cast<double>(range.lowest) / result.tickets,
                       static_cast<double>(range.highest) / result.tickets};
    result.envelopeLevel = level;
    double inside = 0;
    for (long t = range.lowest; t <= range.highest; ++t) inside += totals[t];
    result.envelopeCoverage = std::min(1.0, inside);
}

void SetFinding(BacktestResult& result, double p) {
    if (p >= kSignificance) {
        result.finding = BacktestFinding::NotShownBetter;
    } else {
        result.finding =
            result.mean > kExpectedMatches ? BacktestFinding::Better : BacktestFinding::Worse;
    }
    result.verdict = BacktestVerdictText(result.finding, p);
}

}  // namespace

std::string BacktestVerdictText(BacktestFinding finding, double p) {
    std::string_view words = kNotShownBetterVerdict;
    if (finding == BacktestFinding::Better) words = kBetterVerdict;
    if (finding == BacktestFinding::Worse) words = kWorseVerdict;
    return std::string(words) + " (p " + PValueText(p) + ")";
}

std::string EnvelopeText(const BacktestResult& result, int rulesTogether) {
    char coverage[32];
    std::snprintf(coverage, sizeof coverage, "%.1f%%", 100 * result.envelopeCoverage);
    std::string text = "random tickets' mean lies in " + FigureText(result.envelope[0]) + " to " +
                       FigureText(result.envelope[1]) + " with chance " + coverage;
    if (rulesTogether > 1) {
        text +=
            " for each rule, at least 95% for all " + std::to_string(rulesTogether) + " at once";
    }
    return text + " (exact)";
}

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
    for (BacktestRule rule : {BacktestRule::Hot, BacktestRule::Cold, BacktestRule::Overdue,
                              BacktestRule::Repeat, BacktestRule::Ticket, BacktestRule::Random}) {
        if (RuleName(rule) == name) return rule;
    }
    return std::nullopt;
}

namespace {

// The tickets and their matches; the figures of chance come after, from the distribution of
// random tickets' total over as many draws, which every rule over the same draws shares.
BacktestResult PlayRule(const std::vector<DrawRecord>& archive, const BacktestOptions& options,
                        const BacktestProgress& progress) {
    const int count = static_cast<int>(archive.size());
    assert(options.from >= 1 && options.from < count);
    assert(options.rule != BacktestRule::Overdue || options.from >= kOverdueRuleHistory);
    BacktestResult result;
    result.rule = options.rule;
    result.from = options.from;
    result.seed = options.seed;
    result.tickets = count - options.from;

    // Hot and cold keep the counts of the draws in their window, moved along one draw a time.
    NumberCounts window{};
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
        const int matched = std::popcount(ticket & NumberMask(archive[t]));
        ++result.matches[matched];
        total += matched;

        for (auto n : archive[t].numbers) ++window[n];
        if (t - options.span >= 0) {
            for (auto n : archive[t - options.span].numbers) --window[n];
        }
        const int played = t - options.from + 1;
        if (progress && played % kProgressStep == 0) progress(options.rule, played, result.tickets);
    }

    const auto probabilities = MatchProbabilities();
    for (int m = 0; m <= kDrawSize; ++m) result.expected[m] = result.tickets * probabilities[m];
    result.mean = static_cast<double>(total) / result.tickets;
    result.z = (result.mean - kExpectedMatches) / std::sqrt(MatchVariance() / result.tickets);
    return result;
}

long TotalMatches(const BacktestResult& result) {
    long total = 0;
    for (int m = 0; m <= kDrawSize; ++m) total += static_cast<long>(m) * result.matches[m];
    return total;
}

}  // namespace

BacktestResult RunBacktest(const std::vector<DrawRecord>& archive, const BacktestOptions& options,
                           const BacktestProgress& progress) {
    return RunBacktests(archive, options, std::span(&options.rule, 1), progress).front();
}

std::vector<BacktestResult> RunBacktests(const std::vector<DrawRecord>& archive,
                                         BacktestOptions options,
                                         std::span<const BacktestRule> rules,
                                         const BacktestProgress& progress) {
    std::vector<BacktestResult> results;
    for (BacktestRule rule : rules) {
        options.rule = rule;
        results.push_back(PlayRule(archive, options, progress));
    }
    if (results.empty()) return results;
    // Every rule plays the same draws: one distribution of random tickets' total for all.
    const std::vector<double> totals = MatchSumProbabilities(results.front().tickets);
    const double level = kSignificance / static_cast<double>(results.size());
    for (BacktestResult& r : results) {
        r.p = TwoSidedFromProbabilities(totals, static_cast<int>(TotalMatches(r)));
        SetEnvelope(r, totals, level);
        SetFinding(r, r.p);
    }
    if (results.size() > 1) AdjustForRules(results);
    return results;
}

void AdjustForRules(std::vector<BacktestResult>& results) {
    std::vector<double> pValues;
    for (const BacktestResult& r : results) pValues.push_back(r.p);
    const std::vector<double> adjusted = HolmAdjust(pValues);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].pHolm = adjusted[i];
        SetFinding(results[i], adjusted[i]);
    }
}

}  // namespace kelvara::chance
