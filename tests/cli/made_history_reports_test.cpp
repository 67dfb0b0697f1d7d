// Reports over histories made for the case and imported into a history of the test's own:
// what the built-in 436 draws cannot show (more than 600 draws, companions that all appear).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunResult;
using Json = nlohmann::json;
using Draw = std::vector<int>;

class MadeHistory : public test_support::OwnHistoryTest {
  protected:
    using OwnHistoryTest::Import;
    // Imports `draws` (oldest first) as the whole stored history.
    void Import(const std::vector<Draw>& draws) {
        std::string csv;
        for (const Draw& draw : draws) {
            for (std::size_t i = 0; i < draw.size(); ++i) {
                csv += (i ? "," : "") + std::to_string(draw[i]);
            }
            csv += "\n";
        }
        Import("draws.csv", csv);
    }
};

// 700 draws that alternate between 1..5 (even indices) and 6..10 (odd ones).
std::vector<Draw> Alternating(int count) {
    std::vector<Draw> draws;
    for (int d = 0; d < count; ++d) {
        draws.push_back(d % 2 == 0 ? Draw{1, 2, 3, 4, 5} : Draw{6, 7, 8, 9, 10});
    }
    return draws;
}

// From draw 50 of 700 the span is 650 draws, of which the series plots the first 600
// (draws 50..649): number 1 is in the 300 even ones, so T(600) = 7 x 300 - 600.
TEST_F(MadeHistory, TrendOverMoreThan600DrawsNamesTheWholeSpanAndPlots600) {
    Import(Alternating(700));
    const Json report = RunJson({"report", "trend", "--number", "1", "--start", "50"});
    EXPECT_EQ(report["start"], 50);
    EXPECT_EQ(report["span"], 650);
    EXPECT_EQ(report["plotted"], 600);
    EXPECT_EQ(report["end"], 649);
    ASSERT_EQ(report["values"].size(), 600u);
    EXPECT_EQ(report["values"][0], 6);
    EXPECT_EQ(report["values"][1], 5);
    EXPECT_EQ(report["values"].back(), 1500);

    // From draw 100 exactly 600 draws remain: span and plotted agree, the end is the newest.
    const Json exact = RunJson({"report", "trend", "--number", "6", "--start", "100"});
    EXPECT_EQ(exact["span"], 600);
    EXPECT_EQ(exact["plotted"], 600);
    EXPECT_EQ(exact["end"], 699);
}

// Over the last 200 draws number 1 is drawn 9 times, with every other number at least once:
// its companions run 2, 3, 4, 5 / 6..9 / ... / 30..33 / 34, 35, 2, 3, so 2 and 3 twice, every
// other companion once. The other 191 draws hold 6..10, never 1, 2 or 3.
std::vector<Draw> CompanionsOfOne() {
    std::vector<Draw> draws(191, Draw{6, 7, 8, 9, 10});
    for (int first = 2; first <= 30; first += 4) {
        draws.push_back({1, first, first + 1, first + 2, first + 3});
    }
    draws.push_back({1, 34, 35, 2, 3});
    return draws;
}

TEST_F(MadeHistory, ConjunctionRangeLeavesTheTestedNumberOut) {
    Import(CompanionsOfOne());
    const Json report = RunJson({"report", "conjunction", "--number", "1", "--span", "200"});
    EXPECT_EQ(report["drawn"], 9);
    ASSERT_EQ(report["counts"].size(), 35u);
    EXPECT_EQ(report["counts"][0], 0);
    EXPECT_EQ(report["counts"][1], 2);
    EXPECT_EQ(report["counts"][34], 1);
    EXPECT_EQ(report["lowest"], 1) << "the tested number's own 0 is no companion count";
    EXPECT_EQ(report["highest"], 2) << "nor is its drawn count";
}

}  // namespace
}  // namespace kelvara
