// The two-sided p of every outcome at once: each outcome's p is the mass of every outcome no
// more likely than it, as the one-outcome figure says, for distributions that rise and fall
// (which are put in order by merging their two sides) and for others (sorted).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/chance.h"
#include "analysis/fairness_judge.h"

namespace kelvara::chance {
namespace {

std::vector<double> Binomial(int n, double q) {
    std::vector<double> p(n + 1);
    for (int k = 0; k <= n; ++k) {
        p[k] = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                        k * std::log(q) + (n - k) * std::log1p(-q));
    }
    return p;
}

std::vector<double> Normalized(std::vector<double> p) {
    double total = 0;
    for (double v : p) total += v;
    for (double& v : p) v /= total;
    return p;
}

struct Distribution {
    std::string name;
    std::vector<double> probabilities;
};

void PrintTo(const Distribution& d, std::ostream* out) {
    *out << d.name;
}

class TwoSidedTable : public testing::TestWithParam<Distribution> {};

TEST_P(TwoSidedTable, EachOutcomeHasTheMassOfEveryOutcomeNoMoreLikely) {
    const std::vector<double>& p = GetParam().probabilities;
    const std::vector<double> table = TwoSidedPTable(p);
    ASSERT_EQ(table.size(), p.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        EXPECT_NEAR(table[k], TwoSidedFromProbabilities(p, static_cast<int>(k)), 1e-12)
            << "outcome " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Distributions, TwoSidedTable,
    testing::Values(
        // Rise and fall: merged.
        Distribution{"overlap_sum_of_40_pairs", MatchSumProbabilities(40)},
        Distribution{"binomial_rising_to_its_last", Binomial(12, 0.97)},
        Distribution{"binomial_falling_from_its_first", Binomial(12, 0.02)},
        Distribution{"binomial_with_a_flat_top", Normalized({1, 3, 5, 5, 5, 2, 2, 1})},
        // Two humps: sorted.
        Distribution{"two_humps", Normalized({1, 6, 2, 0.5, 4, 9, 3})},
        Distribution{"one_outcome", {1.0}}),
    [](const testing::TestParamInfo<Distribution>& info) { return info.param.name; });

}  // namespace
}  // namespace kelvara::chance
