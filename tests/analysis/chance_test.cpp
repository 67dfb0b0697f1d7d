// The fair-draw model's tails and tests. Every expected figure was computed once with SciPy 1.10
// (Debian's python3-scipy); the call that gave it stands beside it.
#include "analysis/chance.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "analysis/chance_figures.h"
#include "analysis/chance_words.h"

namespace kelvara::chance {
namespace {

struct BinomialCase {
    const char* name;
    int k;
    int n;
    double p;  // scipy.stats.binomtest(k, n, 1/7).pvalue
};

class BinomialTwoSided : public testing::TestWithParam<BinomialCase> {};

// The expected values run from about 0.16 down to 1e-169, so the ratio to 1 is compared and not
// the difference: with a fixed absolute tolerance, the smallest case would pass on a plain 0.
TEST_P(BinomialTwoSided, MatchesTheMinimumLikelihoodTest) {
    const BinomialCase& c = GetParam();
    EXPECT_NEAR(BinomialTwoSidedP(c.k, c.n, kHitProbability) / c.p, 1.0, 1e-9);
}

// OneOfOne can be checked by hand: one hit has chance 1/7, and no hit, at 6/7, is likelier and so
// not added, which leaves 0.142857. A p that doubled one tail would give 2/7 here.
INSTANTIATE_TEST_SUITE_P(Cases, BinomialTwoSided,
                         testing::Values(BinomialCase{"NoneIn50", 0, 50, 0.0008207593776926678},
                                         BinomialCase{"FewIn200", 18, 200, 0.033265137842968806},
                                         BinomialCase{"ManyIn200", 40, 200, 0.02578782073620201},
                                         BinomialCase{"OneOfOne", 1, 1, 0.14285714285714285},
                                         BinomialCase{"EveryOneOf200", 200, 200,
                                                      9.558549579476968e-170},
                                         BinomialCase{"ThreeIn10", 3, 10, 0.1616049305615446}),
                         [](const auto& info) { return std::string(info.param.name); });

// Draw i holds the five numbers of group i mod 7: every number once in seven draws.
std::vector<int> CountsOfCycle(int draws) {
    std::vector<int> counts(kPoolSize, 0);
    for (int i = 0; i < draws; ++i) {
        // Counts start at index 0, so number n is counted at n - 1. Draw 8 is group 1 and raises
        // indexes 5..9, the numbers 6..10.
        for (int j = 0; j < kDrawSize; ++j) ++counts[5 * (i % 7) + j];
    }
    return counts;
}

TEST(CorrectedChiSquare, EqualCountsGiveZeroAndCertainty) {
    // 280 draws are 40 whole cycles, so each number is counted 40 times, exactly the expected 280
    // x 5 / 35. A draw count that is not a multiple of 7 would leave the counts uneven and the
    // statistic above 0.
    const auto result = CorrectedChiSquare(CountsOfCycle(280), kDrawSize, 280);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->chiSquare, 0.0);
    EXPECT_EQ(result->df, 34);
    EXPECT_EQ(result->pValue, 1.0);
}

TEST(CorrectedChiSquare, NumberOneInEveryDrawIsFarBeyondChance) {
    // 200 draws of number 1 and four numbers taken in turn from 2..35: 2..19 are drawn 24
    // times, 20..35 23 times. x = sum((c - 200/7)^2 / (200/7)) * 34/30 = 1200.336 and
    // scipy.stats.chi2.sf(x, 34) = 3.1175250108049204e-230. The fair draw's own tail is not
    // known to hold its digits that far out: the p is its bound at 200 draws, 1e-4.
    std::vector<int> counts = {200};
    counts.insert(counts.end(), 18, 24);
    counts.insert(counts.end(), 16, 23);
    const auto result = CorrectedChiSquare(counts, kDrawSize, 200);
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->chiSquare, 1200.3359999999984, 1e-9);
    EXPECT_EQ(result->pValue, 1e-4);
    EXPECT_TRUE(result->pBelow);
    EXPECT_NEAR(ChiSquareUpperTail(result->chiSquare, 34) / 3.1175250108049204e-230, 1.0, 1e-6);
}

TEST(CorrectedChiSquare, NothingDrawnHasNoStatistic) {
    // With no draws each expected count is 0 and the statistic would divide by it, so the result
    // is empty and not a p of 1.
    EXPECT_FALSE(CorrectedChiSquare(std::vector<int>(35, 0), kDrawSize, 0));
}

// Fair histories of 200 draws from a fixed seed: the corrected statistic rejects about 5% at
// the 5% level, the uncorrected one (X^2 against chi-square 34 as it stands) far fewer.
TEST(CorrectedChiSquare, RejectsNearFivePercentOfFairHistories) {
    // At a true rate of 5%, 2000 histories give about 100 rejections with a standard deviation
    // near 10, or 0.005 as a rate. The bounds 0.035 and 0.065 below lie about three of these away,
    // and the fixed seed makes the outcome the same in each run.
    constexpr int kHistories = 2000;
    FairDrawSource source(17);
    int corrected = 0;
    int uncorrected = 0;
    for (int h = 0; h < kHistories; ++h) {
        std::vector<int> counts(kPoolSize, 0);
        for (int d = 0; d < 200; ++d) {
            const std::uint64_t mask = source.DrawMask();
            ASSERT_EQ(std::popcount(mask), kDrawSize);
            // Bit n of the mask stands for number n and bit 0 for none, so the shift by n goes
            // with index n - 1.
            for (int n = 1; n <= kPoolSize; ++n) counts[n - 1] += (mask >> n) & 1;
        }
        const auto result = CorrectedChiSquare(counts, kDrawSize, 200);
        ASSERT_TRUE(result);
        if (result->pValue < 0.05) ++corrected;
        // Multiplying by 30/34 takes the correction factor 34/30 back out. The 5% limit of
        // chi-square 34 is about 48.6, so the uncorrected statistic rejects only once the
        // corrected one passes about 55.1.
        if (ChiSquareUpperTail(result->chiSquare * 30 / 34, 34) < 0.05) ++uncorrected;
    }
    const double rate = static_cast<double>(corrected) / kHistories;
    EXPECT_GT(rate, 0.035);
    EXPECT_LT(rate, 0.065);
    EXPECT_LT(static_cast<double>(uncorrected) / kHistories, 0.03);
}

TEST(HolmAdjust, StepsDownAndKeepsTheOrder) {
    // By hand: sorted 0.005 x 4 = 0.02, 0.01 x 3 = 0.03, 0.03 x 2 = 0.06, 0.04 x 1 -> 0.06.
    const std::vector<double> p = {0.01, 0.04, 0.03, 0.005};
    const std::vector<double> adjusted = HolmAdjust(p);
    const std::vector<double> expected = {0.03, 0.06, 0.06, 0.02};
    // The adjusted values come back in the order of the input, not sorted: 0.005 stands last in p,
    // and its 0.02 last in the result.
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(adjusted[i], expected[i], 1e-12) << i;
    // 0.5 x 2 = 1.0 comes first; 0.9 x 1 = 0.9 would fall below it and is raised to 1.0. Without
    // that running maximum the larger p would end up with the smaller adjusted value.
    EXPECT_EQ(HolmAdjust(std::vector<double>{0.5, 0.9})[1], 1.0);
}

TEST(MatchProbabilities, AreTheHypergeometricOfFiveFrom35) {
    // scipy.stats.hypergeom(35, 5, 5).pmf(range(6)) and .var()
    const std::array<double, 6> expected = {0.43897705709849916,   0.42209332413317224,
                                            0.12506468863205103,   0.013399788067719754,
                                            0.0004620616575075778, 3.0804110500505186e-06};
    const auto probabilities = MatchProbabilities();
    for (int m = 0; m <= 5; ++m) EXPECT_NEAR(probabilities[m] / expected[m], 1.0, 1e-12) << m;
    // By hand: 5 x 1/7 x 6/7 x 30/34 = 0.5402, the binomial variance reduced because the numbers
    // are drawn without replacement.
    EXPECT_NEAR(MatchVariance(), 0.5402160864345739, 1e-12);
}

struct MatchMeanCase {
    const char* name;
    long total;
    int count;
    double p;  // the minimum-likelihood two-sided p of the convolved hypergeometric pmfs
};

class MatchMean : public testing::TestWithParam<MatchMeanCase> {};

TEST_P(MatchMean, IsTheExactTwoSidedTail) {
    const MatchMeanCase& c = GetParam();
    EXPECT_NEAR(MatchMeanP(c.total, c.count) / c.p, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchMean,
    testing::Values(MatchMeanCase{"FifteenIn10", 15, 10, 0.0019362400667250759},
                    MatchMeanCase{"Near5Over7In236", 155, 236, 0.24945806595504813},
                    // Above 500 tickets, from Python 3.11's integers: the numerators
                    // comb(5, i) * comb(30, 5 - i) convolved 600 times, exactly, the outcomes
                    // no more likely than the total summed over comb(35, 5)**600.
                    MatchMeanCase{"NearTheMeanIn600", 450, 600, 0.23247144067635378},
                    MatchMeanCase{"LowIn600", 400, 600, 0.11347755896696343},
                    MatchMeanCase{"HighIn600", 470, 600, 0.02273978003669903},
                    MatchMeanCase{"FarBelowIn600", 380, 600, 0.00703856577905289}),
    [](const auto& info) { return std::string(info.param.name); });

// `hits` holds positions counted from 1 within a span of `n`; the positions not listed form the
// other sample of the test.
struct RankSumCase {
    const char* name;
    std::vector<int> hits;
    int n;
    // scipy.stats.mannwhitneyu(hits, the other positions, method='exact').pvalue
    double p;
};

class RankSum : public testing::TestWithParam<RankSumCase> {};

TEST_P(RankSum, MatchesMannWhitney) {
    const RankSumCase& c = GetParam();
    EXPECT_NEAR(RankSumTwoSidedP(c.hits, c.n) / c.p, 1.0, 1e-9);
}

// Twenty evenly spread hits and five more near the end make 25 distinct positions that lean late.
// The added five are not in ascending order, so the case also covers an unsorted list.
std::vector<int> HitsOf200() {
    std::vector<int> hits;
    for (int s = 10; s <= 200; s += 10) hits.push_back(s);
    hits.insert(hits.end(), {195, 197, 199, 183, 187});
    return hits;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankSum,
    testing::Values(RankSumCase{"LastThreeOf10", {8, 9, 10}, 10, 0.016666666666666666},
                    // The lower tail: hits at the start.
                    RankSumCase{"FirstThreeOf10", {1, 2, 3}, 10, 0.016666666666666666},
                    RankSumCase{"SpreadOver50", {3, 7, 20, 33, 41, 44, 48}, 50, 0.6415736791731242},
                    RankSumCase{"EarlyOver100",
                                {1, 2, 4, 7, 9, 12, 15, 20, 33, 41, 60, 88},
                                100,
                                0.0005292740168775677},
                    // The normal tail with continuity gave 0.04293 here.
                    RankSumCase{"LateOver200", HitsOf200(), 200, 0.042456688706329446}),
    [](const auto& info) { return std::string(info.param.name); });

// With no hits, or hits at each position, one of the two samples is empty and there is only one
// possible arrangement, so p is 1 and no rank variance of 0 gets divided by.
TEST(RankSum, NoHitsOrEveryHitIsCertain) {
    EXPECT_EQ(RankSumTwoSidedP(std::vector<int>{}, 10), 1.0);
    EXPECT_EQ(RankSumTwoSidedP(std::vector<int>{1, 2, 3}, 3), 1.0);
}

TEST(SlopeP, ReadsTheSpanPositionsFromTheHitSeries) {
    HitSeries hits{};
    hits[198] = hits[199] = hits[200] = 1;  // positions 8, 9, 10 of the last 10 draws
    // Span 5 covers slots 191..200, so slot 198 becomes position 8. The hits are those of
    // LastThreeOf10 above and must give the same p.
    EXPECT_NEAR(SlopeP(hits, 5), 0.016666666666666666, 1e-12);
}

TEST(FairDrawSource, OneSeedGivesOneSequence) {
    FairDrawSource a(5);
    FairDrawSource b(5);
    FairDrawSource c(6);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint64_t draw = a.DrawMask();
        EXPECT_EQ(draw, b.DrawMask());
        EXPECT_EQ(draw & 1, 0u);
        EXPECT_EQ(draw >> 36, 0u);
        // The short circuit stops drawing from `c` at the first difference. Until then both
        // sources are at the same draw, and `c` is not used afterwards.
        differs = differs || draw != c.DrawMask();
    }
    EXPECT_TRUE(differs);
    // Each of the 1000 tickets falls in exactly one tier of 0 to 5 matches, so the tiers must add
    // up to the number asked for.
    const auto tiers = a.TierCounts(1000);
    EXPECT_EQ(tiers[0] + tiers[1] + tiers[2] + tiers[3] + tiers[4] + tiers[5], 1000);
}

struct TextCase {
    const char* name;
    double p;
    const char* text;
};

class PValueTexts : public testing::TestWithParam<TextCase> {};

TEST_P(PValueTexts, CarryTheDigitsTheyNeed) {
    EXPECT_EQ(PValueText(GetParam().p), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PValueTexts,
                         testing::Values(TextCase{"Large", 0.8612, "0.86"},
                                         TextCase{"JustUnderTheLevel", 0.0496, "0.0496"},
                                         TextCase{"Small", 1.234e-7, "1.23e-07"},
                                         TextCase{"Certain", 1.0, "1"},
                                         TextCase{"Underflowed", 0.0, "below 1e-300"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Texts, SimulatedFiguresAndCounts) {
    EXPECT_EQ(SimulatedText(0.31234, 0.0023), "0.312 (simulated, SE 0.002)");
    EXPECT_EQ(SimulatedText(0.0512, 0.00011), "0.0512 (simulated, SE 0.0001)");
    // Never reached in 40,000 histories: SE sqrt(p (1 - p) / 40000) at p = 1 / 40000.
    EXPECT_EQ(SimulatedText(0.0, 2.4999687e-5), "below 3e-05 (simulated)");
    // Reached once in a million: p 1e-6, its SE a hair below.
    EXPECT_EQ(SimulatedText(1e-6, 9.9999950e-7), "below 1e-06 (simulated)");
    EXPECT_EQ(CountText(1, "number", "numbers"), "1 number");
    EXPECT_EQ(CountText(2, "number", "numbers"), "2 numbers");
    EXPECT_EQ(ZeroWithinRounding(5.551115123125783e-17, 0.2), 0.0);
    EXPECT_EQ(ZeroWithinRounding(1e-9, 0.2), 1e-9);
}

}  // namespace
}  // namespace kelvara::chance
