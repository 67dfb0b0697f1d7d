#include "analysis/chance_spread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace kelvara::chance {
namespace {

// P(S >= s) of the sum of squared counts of D fair draws of five of 35, in exact rational
// arithmetic by tests/analysis/squared_counts_exact.py (an enumeration of its own, in Python's
// integers), printed to 17 digits.
struct ExactCase {
    const char* name;
    int draws;
    long squares;
    double p;
    friend void PrintTo(const ExactCase& row, std::ostream* os) { *os << row.name; }
};

class ExactSpread : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactSpread, MatchesTheRationalEnumeration) {
    const SpreadP p = SquaredCountP(GetParam().squares, GetParam().draws);
    EXPECT_TRUE(p.exact);
    EXPECT_FALSE(p.below);
    EXPECT_NEAR(p.p / GetParam().p, 1.0, 1e-12) << p.p;
}

INSTANTIATE_TEST_SUITE_P(
    Spread, ExactSpread,
    testing::Values(
        // One draw: every history gives S = 5.
        ExactCase{"OneDraw", 1, 5, 1.0},
        ExactCase{"TwoDrawsAnyOverlap", 2, 12, 0.56102294290150079},
        ExactCase{"TwoDrawsThreeShared", 2, 16, 0.013864930136277384},
        // The same draw twice: 1 / C(35, 5).
        ExactCase{"TwoDrawsTheSame", 2, 20, 3.0804110500505186e-06},
        ExactCase{"ThreeDraws", 3, 25, 0.045826102169798398},
        ExactCase{"ThreeDrawsFarTail", 3, 31, 0.00046210436719157778},
        ExactCase{"FiveDraws", 5, 49, 0.0425890806779275},
        ExactCase{"FiveDrawsFarTail", 5, 71, 2.4263257175480684e-06},
        // The built-in history's first ten and eleven draws (report chart --to 9 and --to 10).
        ExactCase{"BuiltInFirstTen", 10, 106, 0.82934593758628083},
        ExactCase{"BuiltInFirstEleven", 11, 115, 0.98114028918546048},
        ExactCase{"TenDrawsMiddle", 10, 114, 0.51917241259438418},
        ExactCase{"TenDrawsNearOnePercent", 10, 142, 0.009954497123736623},
        ExactCase{"TenDrawsFarTail", 10, 180, 3.1989510620654845e-06},
        ExactCase{"ElevenDraws", 11, 149, 0.098780351927068522},
        ExactCase{"ElevenDrawsFarTail", 11, 203, 5.8983012316857738e-06}));

TEST(ExactSpread, ReadsAValueOffTheLatticeAsTheNextOneUpAndTheEndsAsCertainAndImpossible) {
    // S has the parity of 5 D: at two draws 13 is judged as 14.
    EXPECT_EQ(SquaredCountP(13, 2).p, SquaredCountP(14, 2).p);
    EXPECT_EQ(SquaredCountP(0, 10).p, 1.0);
    // Twelve times the same draw: 5 x 144, the largest S, has chance C(35, 5)^-11.
    EXPECT_NEAR(SquaredCountP(720, 12).p / std::pow(324632.0, -11), 1.0, 1e-9);
    EXPECT_EQ(SquaredCountP(722, 12).p, 0.0);
}

// Where the exact table ends, the expansion takes over: at 12 draws, where both are known, it
// is within 1e-4 of the exact p and within 1% of it from 0.01 down to 0.001.
TEST(SpreadExpansion, JoinsTheExactTable) {
    for (long s = 110; s <= 300; s += 2) {
        const double exact = SquaredCountP(s, 12).p;
        if (exact < 1e-3) break;
        const double expansion = SquaredCountExpansion(s, 12);
        if (exact >= 0.01) {
            EXPECT_NEAR(expansion, exact, 1e-4) << "S " << s;
        } else {
            EXPECT_NEAR(expansion / exact, 1.0, 0.01) << "S " << s;
        }
    }
}

// The expansion against seeded simulation by tests/analysis/tools/squared_counts_simulation.cpp
// (its arguments: the draws, the histories, the pool): the simulated share of fair histories
// with a sum of squared counts at least S, and its standard error.
struct SimulatedCase {
    const char* name;
    int pool;
    int draws;
    long squares;
    double simulated;
    double standardError;
    friend void PrintTo(const SimulatedCase& row, std::ostream* os) { *os << row.name; }
};

class SpreadAgainstSimulation : public testing::TestWithParam<SimulatedCase> {};

TEST_P(SpreadAgainstSimulation, IsWithinTheStatedAccuracy) {
    const SimulatedCase& c = GetParam();
    const SpreadP p = SquaredCountP(c.squares, c.draws, c.pool, c.pool == 35 ? 5 : 4);
    EXPECT_FALSE(p.exact);
    EXPECT_FALSE(p.below);
    // Within 4 SE of the simulation, and so (the SE allowing) within 0.001 of the true p, or
    // within 2% of it below 0.01.
    EXPECT_NEAR(p.p, c.simulated, 4 * c.standardError);
    if (c.simulated >= 0.01) {
        EXPECT_NEAR(p.p, c.simulated, 0.001);
    } else {
        EXPECT_NEAR(p.p / c.simulated, 1.0, 0.02 + 3 * c.standardError / c.simulated);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spread, SpreadAgainstSimulation,
    testing::Values(
        // simulate 16 200000000
        SimulatedCase{"Sixteen1Percent", 35, 16, 294, 0.0123388, 7.8e-06},
        SimulatedCase{"SixteenTenthPercent", 35, 16, 314, 0.00108763, 2.3e-06},
        SimulatedCase{"SixteenAtTheFloor", 35, 16, 332, 0.000100905, 7.1e-07},
        // simulate 25 200000000
        SimulatedCase{"TwentyFive10Percent", 35, 25, 587, 0.106754, 2.2e-05},
        SimulatedCase{"TwentyFiveTenthPercent", 35, 25, 651, 0.00111647, 2.4e-06},
        SimulatedCase{"TwentyFiveAtTheFloor", 35, 25, 679, 0.000102205, 7.1e-07},
        // simulate 50 100000000
        SimulatedCase{"Fifty10Percent", 35, 50, 2068, 0.102653, 3e-05},
        SimulatedCase{"FiftyTenthPercent", 35, 50, 2196, 0.0010605, 3.3e-06},
        SimulatedCase{"FiftyAtTheFloor", 35, 50, 2250, 0.00010331, 1e-06},
        // simulate 200 25000000
        SimulatedCase{"TwoHundredMiddle", 35, 200, 29412, 0.501768, 1e-04},
        SimulatedCase{"TwoHundredTenthPercent", 35, 200, 30216, 0.0010102, 6.4e-06},
        SimulatedCase{"TwoHundredAtTheFloor", 35, 200, 30424, 0.0001012, 2e-06},
        // The companions of a number drawn 43 times: simulate 43 20000000 34
        SimulatedCase{"Companions10Percent", 34, 43, 1070, 0.106578, 6.9e-05},
        SimulatedCase{"CompanionsTenthPercent", 34, 43, 1164, 0.00106565, 7.3e-06},
        SimulatedCase{"CompanionsAtTheFloor", 34, 43, 1204, 0.00010535, 2.3e-06}));

// Below its floor the expansion is not known to hold 2%: the p is the floor, a bound.
TEST(SpreadFloor, GivesABoundBelowIt) {
    struct Row {
        int draws;
        long squares;
        double floor;
    };
    for (const Row& row : {Row{13, 400, 1e-3}, Row{16, 700, 1e-4}, Row{436, 150000, 1e-4}}) {
        const SpreadP p = SquaredCountP(row.squares, row.draws);
        EXPECT_TRUE(p.below) << row.draws;
        EXPECT_EQ(p.p, row.floor) << row.draws;
        EXPECT_LT(SquaredCountExpansion(row.squares, row.draws), row.floor) << row.draws;
    }
    // Up to 12 draws the table is exact however far out.
    EXPECT_FALSE(SquaredCountP(700, 12).below);
}

}  // namespace
}  // namespace kelvara::chance
