#include "analysis/chance_figures.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/hypergeometric.hpp>
#include <cmath>

#include "analysis/chance_words.h"
#include "analysis/fairness.h"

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
    // One draw spreads its counts alike whatever it holds (five numbers once, the rest none).
    if (draws >= 2) {
        result.chiSquare = CorrectedChiSquare(perNumber, kDrawSize, draws);
    } else {
        result.noChiSquareReason =
            draws == 1 ? "no chi-square: one draw gives five numbers once and the rest none, "
                         "whatever it holds"
                       : "no chi-square: nothing was drawn";
    }
    result.beyondTwoSdExpected = kPoolSize * BeyondTwoSdProbability(draws, kHitProbability);
    result.beyondTwoSdText = CountText(result.beyondTwoSdObserved, "number", "numbers") +
                             " beyond 2 sd, " + FigureText(result.beyondTwoSdExpected) +
                             " expected";
    const std::vector<double> adjusted = HolmAdjust(pValues);
    const auto smallest = std::min_element(adjusted.begin(), adjusted.end());
    result.holmMinP = *smallest;
    const int notable = static_cast<int>(smallest - adjusted.begin()) + kLowestNumber;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (adjusted[n - kLowestNumber] < kSignificance) result.holmFlagged.push_back(n);
    }
    const double chiP = result.chiSquare ? result.chiSquare->pValue : 1.0;
    result.combinedP =
        result.chiSquare ? std::min(1.0, 2 * std::min(chiP, result.holmMinP)) : result.holmMinP;
    // A bound on the chi-square's p bounds the smaller of the two.
    result.combinedBelow = result.chiSquare && result.chiSquare->pBelow;
    const bool fair = result.combinedP >= kSignificance;
    result.verdict = fair ? kFairVerdict : kUnfairVerdict;
    std::string what = result.chiSquare ? "chi-square and number flags together"
                                        : "the number flags after Holm's adjustment for 35";
    if (!fair) {
        what = result.holmMinP <= chiP
                   ? "number " + std::to_string(notable) + " drawn " +
                         CountText(counts[notable], "time", "times") + " in " +
                         std::to_string(draws) + " draws, " + FigureText(result.expected) +
                         " expected" + (result.chiSquare ? "; with the chi-square" : "")
                   : "the counts spread more than a fair draw's; with the number flags";
    }
    result.verdictText = std::string(result.verdict) + " (" + what + ", p " +
                         PValueText(result.combinedP, result.combinedBelow) + ")";
    return result;
}

CompanionChance JudgeCompanions(const NumberCounts& companions, int testedNumber, int drawn) {
    constexpr int kOthers = kPoolSize - 1;
    constexpr int kCompanionsPerDraw = kDrawSize - 1;
    constexpr double kCompanionProbability = static_cast<double>(kCompanionsPerDraw) / kOthers;
    CompanionChance result;
    std::vector<int> others;
    std::vector<double> pValues;
    std::vector<int> numbers;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        if (n == testedNumber) continue;
        const CountFigures f = JudgeCount(companions[n], drawn, kCompanionProbability);
        result.expected = f.expected;
        result.sd = f.sd;
        result.z[n] = f.z;
        result.p[n] = f.p;
        others.push_back(companions[n]);
        pValues.push_back(f.p);
        numbers.push_back(n);
    }
    if (drawn >= kCompanionChiSquareDraws) {
        result.chiSquare = CorrectedChiSquare(others, kCompanionsPerDraw, drawn);
    } else if (drawn > 0) {
        result.noChiSquareReason =
            "no chi-square: number " + std::to_string(testedNumber) + " was drawn " +
            CountText(drawn, "time", "times") + ", and the chi-square over its companions needs " +
            std::to_string(kCompanionChiSquareDraws) + " (5 expected for each)";
    } else {
        result.noChiSquareReason =
            "no chi-square: number " + std::to_string(testedNumber) + " was not drawn";
    }
    const std::vector<double> adjusted = HolmAdjust(pValues);
    const auto smallest = std::min_element(adjusted.begin(), adjusted.end());
    result.holmMinP = *smallest;
    result.notableCompanion = numbers[smallest - adjusted.begin()];
    result.combinedP = result.chiSquare
                           ? std::min(1.0, 2 * std::min(result.chiSquare->pValue, result.holmMinP))
                           : result.holmMinP;
    result.combinedBelow = result.chiSquare && result.chiSquare->pBelow;
    const std::string pText = PValueText(result.combinedP, result.combinedBelow);
    const bool fair = result.combinedP >= kSignificance;
    result.verdict = fair ? kFairVerdict : kUnfairVerdict;
    const std::string test = result.chiSquare ? "the chi-square and the smallest companion p after "
                                                "Holm's adjustment for 34, together"
                                              : "the smallest companion p after Holm's "
                                                "adjustment for 34";
    if (fair) {
        result.verdictText = "no companion of " + std::to_string(testedNumber) +
                             " stands out at the 5% level (" + test + ", p " + pText + ")";
    } else {
        result.verdictText =
            "the companions of " + std::to_string(testedNumber) + " are " +
            std::string(kUnfairVerdict) + ": number " + std::to_string(result.notableCompanion) +
            " drawn with it " + CountText(companions[result.notableCompanion], "time", "times") +
            ", " + FigureText(result.expected) + " expected (" + test + ", p " + pText + ")";
    }
    return result;
}

namespace {

// Pearson's X^2 over groups of cells pooled from the top: cells join the group being built,
// from cell 99 down, until it expects 5; a short group left at the bottom joins the one above
// it. None when fewer than two groups can be made.
std::optional<ChiSquareResult> PooledChiSquare(const SkipHistogram& cells,
                                               const std::array<double, kSkipCells>& expected) {
    struct Group {
        double expected = 0;
        long observed = 0;
    };
    std::vector<Group> groups;
    Group building;
    for (int s = kLongSkipCell; s >= 0; --s) {
        building.expected += expected[s];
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
    if (groups.size() < 2) return std::nullopt;
    double x = 0;
    for (const Group& g : groups) {
        x += (g.observed - g.expected) * (g.observed - g.expected) / g.expected;
    }
    ChiSquareResult chi;
    chi.chiSquare = x;
    chi.df = static_cast<int>(groups.size()) - 1;
    chi.pValue = ChiSquareUpperTail(x, chi.df);
    return chi;
}

void SetMeanSkip(SkipChance& result, const SkipHistogram& cells, long& skips) {
    skips = 0;
    double total = 0;
    for (int s = 0; s < kSkipCells; ++s) {
        skips += cells[s];
        total += static_cast<double>(s) * cells[s];
    }
    if (skips > 0) result.meanSkip = total / skips;
}

}  // namespace

SkipChance JudgeSkips(const SkipHistogram& cells) {
    SkipChance result;
    long skips = 0;
    SetMeanSkip(result, cells, skips);
    const double miss = 1 - kHitProbability;
    for (int s = 0; s < kLongSkipCell; ++s) {
        result.expected[s] = skips * std::pow(miss, s) * kHitProbability;
    }
    result.expected[kLongSkipCell] = skips * std::pow(miss, kLongSkipCell);
    result.expectedMeanSkip = static_cast<double>(kPoolSize - kDrawSize) / kDrawSize;
    if (skips == 0) return result;
    result.chiSquare = PooledChiSquare(cells, result.expected);
    return result;
}

SkipExpectation ExpectedSkips(int drawCount, int span) {
    SkipExpectation e;
    const int d = drawCount;
    const int length = span == kAllDrawsSpan ? d : std::min<int>(SpanLength[span], d);
    const int first = d - length;
    const double q = kHitProbability;
    const double miss = 1 - q;
    double missRun = 1;  // (6/7)^g
    for (int g = 0; g <= d; ++g) {
        double cell = std::max(0, d - std::max(first, g + 1)) * q * q * missRun;
        if (g >= first && g <= d - 1) cell += q * missRun;
        if (g >= 1 && g <= d - 1) cell += q * missRun;
        if (g == d) cell += missRun;
        e.cells[std::min(g, kLongSkipCell)] += cell;
        e.skips += cell;
        missRun *= miss;
        if (missRun < 1e-300) break;
    }
    const double leadRun = (1 - q) / q * (1 - std::pow(miss, first));        // E[w]
    const double inverseHits = (1 - std::pow(miss, length)) / (length * q);  // E[1/(H' + 1)]
    e.meanSkip = (leadRun + length + 1 - q) * inverseHits - 1;
    return e;
}

SkipChance JudgeSkips(const SkipHistogram& cells, int drawCount, int span) {
    SkipChance result;
    long skips = 0;
    SetMeanSkip(result, cells, skips);
    const SkipExpectation e = ExpectedSkips(drawCount, span);
    result.expected = e.cells;
    result.expectedMeanSkip = e.meanSkip;
    // Only over every draw are the skips many enough for the pooled chi-square to hold its
    // level; it compares their shape, the expectations scaled to the skips counted.
    if (span == kAllDrawsSpan && skips > 0 && e.skips > 0) {
        std::array<double, kSkipCells> scaled{};
        for (int g = 0; g < kSkipCells; ++g) scaled[g] = e.cells[g] * skips / e.skips;
        result.chiSquare = PooledChiSquare(cells, scaled);
    }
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
        // Slots become positions counted from 1 at the oldest slot of the span, as the rank-sum
        // test expects. A span without hits, or with nothing but hits, gives p = 1.
        if (hits[s] != 0) positions.push_back(s - first + 1);
    }
    return RankSumTwoSidedP(positions, n);
}

namespace {

// TrendLeavesBandP, which stops once the chance of leaving passes `enough` and then gives a
// figure above `enough`: a search for the band needs to know no more of a band too narrow.
double LeavesBandP(int n, double z, double enough) {
    // inside[k + 1]: the chance of k hits so far with the walk 7k - i inside the band all
    // along; 0 outside lowest..highest, and inside[0] always, so that a step is one sum.
    std::vector<double> inside(n + 3, 0.0);
    double left = 0;  // the chance of having left it
    inside[1] = 1;
    const double q = kHitProbability;
    int lowest = 0;
    int highest = 0;
    for (int i = 1; i <= n; ++i) {
        const double half = z * std::sqrt(6.0 * i);
        // 7k - i within +-half (a little room for rounding at the bounds).
        const int from = std::max(0, static_cast<int>(std::ceil((i - half) / 7 - 1e-9)));
        const int to = std::min(i, static_cast<int>(std::floor((i + half) / 7 + 1e-9)));
        const int top = std::min(highest + 1, n);
        for (int k = top; k >= lowest; --k) inside[k + 1] = inside[k + 1] * (1 - q) + inside[k] * q;
        for (int k = lowest; k < from; ++k) {
            left += inside[k + 1];
            inside[k + 1] = 0;
        }
        for (int k = to + 1; k <= top; ++k) {
            left += inside[k + 1];
            inside[k + 1] = 0;
        }
        lowest = from;
        highest = to;
        if (lowest > highest) return 1.0;
        if (left > enough) return left;
    }
    double stayed = 0;
    for (int k = lowest; k <= highest; ++k) stayed += inside[k + 1];
    return std::clamp(1 - stayed, 0.0, 1.0);
}

}  // namespace

double TrendLeavesBandP(int n, double z) {
    return LeavesBandP(n, z, 2.0);
}

TrendChance JudgeTrend(const TrendSeriesResult& trend) {
    TrendChance result;
    const int n = trend.plotted;
    result.band = 2 * std::sqrt(6.0 * n);
    if (n == 0) return result;
    // T(n) = 6k - (n - k) = 7k - n.
    const int k = (trend.values.back() + n) / 7;
    result.p = BinomialTwoSidedP(k, n, kHitProbability);
    result.pointwiseLeaves = TrendLeavesBandP(n, 2);
    // The smallest z on a grid of 0.01 whose band a fair walk leaves with chance at most 5%:
    // the chance falls as z grows, in steps, since the walk moves on whole numbers. Searched
    // by halving the grid between z = 2, which no walk keeps (one step's walk of 6 leaves
    // anything below 6 / sqrt(6) = 2.449 with chance 1/7), and 4, which no fair walk of 600
    // steps needs more than; a band found too narrow is left as soon as that is plain.
    int lo = 200;  // in hundredths: left with chance above 5%
    int hi = 400;  // kept
    std::optional<double> hiLeaves;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        const double leaves = LeavesBandP(n, mid / 100.0, kSignificance);
        if (leaves <= kSignificance) {
            hi = mid;
            hiLeaves = leaves;
        } else {
            lo = mid;
        }
    }
    result.simultaneousZ = hi / 100.0;
    result.simultaneousBand = result.simultaneousZ * std::sqrt(6.0 * n);
    result.simultaneousLeaves = hiLeaves ? *hiLeaves : TrendLeavesBandP(n, result.simultaneousZ);
    result.bandText =
        "the band +-2 sd (2 sqrt(6 i) at step i) holds step by step only: a fair "
        "walk of " +
        CountText(n, "draw", "draws") + " leaves it somewhere with chance " +
        PValueText(result.pointwiseLeaves) + "; the band +-" + FigureText(result.simultaneousZ) +
        " sqrt(6 i) holds for the whole walk (a "
        "fair walk leaves it with chance " +
        PValueText(result.simultaneousLeaves) + ", exact)";
    return result;
}

CheckChance JudgeCheck(const TicketCheck& check, int draws) {
    CheckChance result;
    const auto probabilities = MatchProbabilities();
    for (int m = 0; m <= kNumbersPerDraw; ++m) {
        // Each tier is judged alone as a binomial count, with no adjustment for looking at
        // several. Over 1000 draws tier 5 expects about 0.003, where a normal approximation would
        // mislead and the exact p still holds.
        const CountFigures f = JudgeCount(check.drawsMatching[m], draws, probabilities[m]);
        result.expected[m] = f.expected;
        result.sd[m] = f.sd;
        result.p[m] = f.p;
    }
    return result;
}

std::string CheckCaveatText(const TicketCheck& check) {
    std::string text;
    std::vector<DrawIndex> same;
    for (const TicketMatch& match : check.draws) {
        if (match.matched.size() == static_cast<std::size_t>(kNumbersPerDraw)) {
            same.push_back(match.index);
        }
    }
    if (!same.empty()) {
        // A ticket that is every draw of a made history is said in a line, not in hundreds.
        constexpr std::size_t kListed = 5;
        std::string indices;
        for (std::size_t k = 0; k < same.size() && k < kListed; ++k) {
            indices += (indices.empty() ? "" : ", ") + std::to_string(same[k]);
        }
        if (same.size() > kListed)
            indices += " and " + std::to_string(same.size() - kListed) + " more";
        text = "this ticket is " + std::string(same.size() == 1 ? "draw " : "draws ") + indices +
               " as stored: a ticket taken from the draws matches them by construction, and its "
               "p values say nothing about chance; ";
    }
    return text + "the p values assume the ticket was chosen before these draws";
}

}  // namespace kelvara::chance
