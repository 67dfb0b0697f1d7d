#include "analysis/chance_figures.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/hypergeometric.hpp>
#include <cmath>

#include "analysis/chance_words.h"

namespace kelvara::chance {

NumberCountChance JudgeNumberCounts(const NumberCounts& counts, int draws) {
    NumberCountChance result;
    std::vector<int> perNumber(counts.begin() + kLowestNumber, counts.end());
    std::vector<double> pValues;
    const BinomialTable table(draws, kHitProbability);
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        const CountFigures f = JudgeCount(counts[n], table, kHitProbability);
        result.expected = f.expected;
        result.sd = f.sd;
        result.z[n] = f.z;
        result.p[n] = f.p;
        pValues.push_back(f.p);
        if (f.z && std::abs(*f.z) >= 2) ++result.beyondTwoSdObserved;
    }
    result.chiSquare = CorrectedChiSquare(perNumber, kDrawSize, draws);
    result.beyondTwoSdExpected = kPoolSize * BeyondTwoSdProbability(draws, kHitProbability);
    const std::vector<double> adjusted = HolmAdjust(pValues);
    result.holmMinP = *std::min_element(adjusted.begin(), adjusted.end());
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (adjusted[n - kLowestNumber] < kSignificance) result.holmFlagged.push_back(n);
    }
    const bool fair = (!result.chiSquare || result.chiSquare->pValue >= kSignificance) &&
                      result.holmMinP >= kSignificance;
    result.verdict = fair ? kFairVerdict : kUnfairVerdict;
    return result;
}

CompanionChance JudgeCompanions(const NumberCounts& companions, int testedNumber, int drawn) {
    constexpr int kOthers = kPoolSize - 1;
    constexpr int kCompanionsPerDraw = kDrawSize - 1;
    constexpr double kCompanionProbability = static_cast<double>(kCompanionsPerDraw) / kOthers;
    CompanionChance result;
    std::vector<int> others;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (n == testedNumber) continue;
        const CountFigures f = JudgeCount(companions[n], drawn, kCompanionProbability);
        result.expected = f.expected;
        result.sd = f.sd;
        result.z[n] = f.z;
        result.p[n] = f.p;
        others.push_back(companions[n]);
    }
    result.chiSquare = CorrectedChiSquare(others, kCompanionsPerDraw, drawn);
    return result;
}

SkipChance JudgeSkips(const SkipHistogram& cells) {
    SkipChance result;
    long skips = 0;
    double total = 0;
    for (int s = 0; s < kSkipCells; ++s) {
        skips += cells[s];
        total += static_cast<double>(s) * cells[s];
    }
    const double miss = 1 - kHitProbability;
    for (int s = 0; s < kLongSkipCell; ++s) {
        result.expected[s] = skips * std::pow(miss, s) * kHitProbability;
    }
    result.expected[kLongSkipCell] = skips * std::pow(miss, kLongSkipCell);
    result.expectedMeanSkip = static_cast<double>(kPoolSize - kDrawSize) / kDrawSize;
    if (skips == 0) return result;
    result.meanSkip = total / skips;

    // Pool from the top: cells join the group being built, from cell 99 down, until it expects
    // 5; a short group left at the bottom joins the one above it.
    struct Group {
        double expected = 0;
        long observed = 0;
    };
    std::vector<Group> groups;
    Group building;
    for (int s = kLongSkipCell; s >= 0; --s) {
        building.expected += result.expected[s];
        building.observed += cells[s];
        if (building.expected >= 5) {
            groups.push_back(building);
            building = Group{};
        }
    }
    if (building.expected > 0 && !groups.empty()) {
        groups.back().expected += building.expected;
        groups.back().observed += building.observed;
    }
    if (groups.size() < 2) return result;
    double x = 0;
    for (const Group& g : groups) {
        x += (g.observed - g.expected) * (g.observed - g.expected) / g.expected;
    }
    ChiSquareResult chi;
    chi.chiSquare = x;
    chi.df = static_cast<int>(groups.size()) - 1;
    chi.pValue = ChiSquareUpperTail(x, chi.df);
    result.chiSquare = chi;
    return result;
}

GapChance JudgeGaps(const std::vector<DrawRecord>& archive, std::uint64_t seed) {
    GapChance result;
    result.seed = seed;
    const int count = static_cast<int>(archive.size());
    std::array<bool, 36> seen{};
    int unseen = kPoolSize;
    result.gaps.fill(count);
    result.gaps[0] = 0;
    for (int back = 0; back < count && unseen > 0; ++back) {
        for (auto n : archive[count - 1 - back].numbers) {
            if (n >= kLowestNumber && n <= kHighestNumber && !seen[n]) {
                seen[n] = true;
                result.gaps[n] = back;
                --unseen;
            }
        }
    }
    const double miss = 1 - kHitProbability;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        result.tail[n] = std::pow(miss, result.gaps[n]);
        result.longestGap = std::max(result.longestGap, result.gaps[n]);
    }
    // The longest current gap is at least g exactly when some number is missing from the last
    // g fair draws; when a number was never drawn, from all of them.
    result.pLongest = SomeNumberMissingP(result.longestGap);
    return result;
}

std::string GapClosingText(const GapChance& figures) {
    std::vector<int> longest;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (figures.gaps[n] == figures.longestGap) longest.push_back(n);
    }
    std::string numbers;
    for (int n : longest) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    return "the longest current gap, " + CountText(figures.longestGap, "draw", "draws") + " (" +
           (longest.size() == 1 ? "number " : "numbers ") + numbers +
           "), is reached or passed by some number in a fair history with chance " +
           PValueText(figures.pLongest) + " (exact)";
}

double SlopeP(const HitSeries& hits, int span) {
    const int first = SpanFirstSlot[span];
    const int n = SpanLength[span];
    std::vector<int> positions;
    for (int s = first; s <= RecentDraws::kNewestSlot; ++s) {
        if (hits[s] != 0) positions.push_back(s - first + 1);
    }
    return RankSumTwoSidedP(positions, n);
}

TrendChance JudgeTrend(const TrendSeriesResult& trend) {
    TrendChance result;
    const int n = trend.plotted;
    result.band = 2 * std::sqrt(6.0 * n);
    if (n == 0) return result;
    // T(n) = 6k - (n - k) = 7k - n.
    const int k = (trend.values.back() + n) / 7;
    result.p = BinomialTwoSidedP(k, n, kHitProbability);
    return result;
}

CheckChance JudgeCheck(const TicketCheck& check, int draws) {
    CheckChance result;
    const auto probabilities = MatchProbabilities();
    for (int m = 0; m <= kNumbersPerDraw; ++m) {
        const CountFigures f = JudgeCount(check.drawsMatching[m], draws, probabilities[m]);
        result.expected[m] = f.expected;
        result.sd[m] = f.sd;
        result.p[m] = f.p;
    }
    return result;
}

}  // namespace kelvara::chance
