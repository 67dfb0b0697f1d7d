#include "analysis/backtest.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

#include "analysis/chance_figures.h"
#include "analysis/chance_words.h"
#include "analysis/frequency_counts.h"
#include "analysis/number_mask.h"

namespace kelvara::chance {
namespace {

constexpr int kProgressStep = 1000;
// The random rule's tickets come from their own stream, apart from the envelope's.
constexpr std::uint64_t kRandomRuleStream = 0x9E3779B97F4A7C15ULL;

// The counts of the draws in hot's and cold's window, and for each count the set of numbers
// that have it: the hottest five are then read from the highest count down, the coldest from
// the lowest up, each count's numbers lowest first, so that ties go to the lower number.
class CountWindow {
  public:
    explicit CountWindow(int most) : m_byCount(most + 2, 0) {
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) m_byCount[0] |= std::uint64_t{1} << n;
    }
    void Add(const DrawRecord& draw) {
        for (auto n : draw.numbers) Move(n, +1);
    }
    void Remove(const DrawRecord& draw) {
        for (auto n : draw.numbers) Move(n, -1);
    }
    std::uint64_t Hot() {
        while (m_byCount[m_top] == 0) --m_top;
        return Take(m_top, -1);
    }
    std::uint64_t Cold() {
        while (m_byCount[m_bottom] == 0) ++m_bottom;
        return Take(m_bottom, +1);
    }

  private:
    void Move(int n, int by) {
        const std::uint64_t bit = std::uint64_t{1} << n;
        m_byCount[m_count[n]] &= ~bit;
        m_count[n] += by;
        m_byCount[m_count[n]] |= bit;
        m_top = std::max(m_top, m_count[n]);
        m_bottom = std::min(m_bottom, m_count[n]);
    }
    std::uint64_t Take(int count, int step) const {
        std::uint64_t ticket = 0;
        int taken = 0;
        for (int c = count; taken < kDrawSize; c += step) {
            for (std::uint64_t left = m_byCount[c]; left != 0 && taken < kDrawSize; ++taken) {
                const std::uint64_t lowest = left & (~left + 1);
                ticket |= lowest;
                left ^= lowest;
            }
        }
        return ticket;
    }

    std::array<int, kPoolSize + 1> m_count{};
    std::vector<std::uint64_t> m_byCount;
    int m_top = 0;
    int m_bottom = 0;
};

// The five numbers of the smallest keys; a key holds its number in its low six bits, so that
// ties go to the lower number.
constexpr int kNumberBits = 6;
using Keys = std::array<std::uint32_t, kPoolSize + 1>;

std::uint64_t FirstFive(const Keys& keys) {
    std::array<std::uint32_t, kDrawSize> best;
    best.fill(~std::uint32_t{0});
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        const std::uint32_t key = keys[n];
        if (key >= best[kDrawSize - 1]) continue;
        int i = kDrawSize - 1;
        while (i > 0 && best[i - 1] > key) {
            best[i] = best[i - 1];
            --i;
        }
        best[i] = key;
    }
    std::uint64_t mask = 0;
    for (std::uint32_t key : best) mask |= std::uint64_t{1} << (key & ((1u << kNumberBits) - 1));
    return mask;
}

// The overdue rating's weight of an appearance in RecentDraws slot s, times 300 so that every
// weight is whole and equal ratings tie exactly: k / divisor of the slot's window.
constexpr int OverdueWeight(int slot) {
    if (slot <= 100) return 3;    // 1 / 100
    if (slot <= 150) return 12;   // 2 / 50
    if (slot <= 175) return 36;   // 3 / 25
    if (slot <= 190) return 100;  // 4 / 12
    return 150;                   // 5 / 10
}

// The rating's weighted recent frequency W of every number over the 200 draws before the
// ticket's, moved along one draw at a time: only the draw that leaves, the four that cross
// into a heavier window and the one that comes in change weight. The most overdue numbers
// have the lowest W (their score is the highest W less theirs).
class OverdueWindow {
  public:
    OverdueWindow(const std::vector<DrawRecord>& archive, int t) : m_archive(archive), m_t(t) {
        for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) Add(DrawAt(s), OverdueWeight(s));
    }
    std::uint64_t Ticket() const {
        Keys keys{};
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
            keys[n] = static_cast<std::uint32_t>(m_weighted[n]) << kNumberBits | n;
        }
        return FirstFive(keys);
    }
    // To the ticket of the next draw.
    void Advance() {
        Add(DrawAt(1), -OverdueWeight(1));
        ++m_t;
        for (int s : {100, 150, 175, 190}) Add(DrawAt(s), OverdueWeight(s) - OverdueWeight(s + 1));
        Add(DrawAt(RecentDraws::kNewestSlot), OverdueWeight(RecentDraws::kNewestSlot));
    }

  private:
    const DrawRecord& DrawAt(int slot) const {
        return m_archive[m_t - RecentDraws::kNewestSlot + slot - 1];
    }
    void Add(const DrawRecord& draw, int weight) {
        for (auto n : draw.numbers) m_weighted[n] += weight;
    }

    const std::vector<DrawRecord>& m_archive;
    int m_t;
    std::array<int, kPoolSize + 1> m_weighted{};
};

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
    // The fixed ticket is listed here although kAllRules leaves it out, so its name is still
    // understood. An unknown or empty name gives no rule.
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
    // A count in the window never exceeds the draws it holds.
    CountWindow window(options.span);
    const int windowStart = std::max(0, options.from - options.span);
    for (int d = windowStart; d < options.from; ++d) window.Add(archive[d]);
    std::optional<OverdueWindow> overdue;
    if (options.rule == BacktestRule::Overdue) overdue.emplace(archive, options.from);
    FairDrawSource randomTickets(options.seed ^ kRandomRuleStream);
    const std::uint64_t fixedTicket = NumberMask(options.ticket);
    long total = 0;
    for (int t = options.from; t < count; ++t) {
        std::uint64_t ticket = 0;
        switch (options.rule) {
            case BacktestRule::Hot:
                ticket = window.Hot();
                break;
            case BacktestRule::Cold:
                ticket = window.Cold();
                break;
            case BacktestRule::Overdue:
                ticket = overdue->Ticket();
                overdue->Advance();
                break;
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

        window.Add(archive[t]);
        if (t - options.span >= 0) window.Remove(archive[t - options.span]);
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
