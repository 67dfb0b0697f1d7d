/*
 * Runs the kelvara program with report commands and checks what it prints. RunJson adds the JSON
 * format, expects a clean exit and hands back the parsed output, from which the tests read single
 * fields. The runs use the built-in history of 436 draws, so fixed figures can be expected and
 * reports can be checked against each other. The last test covers the text and CSV formats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>

#include "run_kelvara.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using Json = nlohmann::json;

// Points the program at a history file that does not exist, so saved draws on the machine cannot
// change the expected figures.
const std::vector<std::string> kBuiltInOnly = {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"};

// Takes the arguments by value because it appends to them. The checks are EXPECT, since ASSERT
// cannot be used in a function that returns a value; output that is not JSON makes parse throw,
// which fails the test.
Json RunJson(std::vector<std::string> arguments) {
    arguments.push_back("--format");
    arguments.push_back("json");
    const auto result = RunKelvara(arguments, kBuiltInOnly);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return Json::parse(result.out);
}

int Sum(const Json& values) {
    int total = 0;
    for (const auto& v : values) total += v.get<int>();
    return total;
}

TEST(ReportRegression, Number7HasNoHitsInTheShortSpans) {
    const Json report = RunJson({"report", "regression", "--number", "7"});
    EXPECT_EQ(report["number"], 7);
    // Five of 35 numbers are drawn, so the chance per draw is 1/7, or 14.29%.
    EXPECT_EQ(report["expected_frequency_text"], "{14.29%}");
    ASSERT_EQ(report["spans"].size(), 5u);
    const std::vector<int> lengths = {200, 100, 50, 25, 10};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(report["spans"][k]["span"], lengths[k]);
    EXPECT_DOUBLE_EQ(report["spans"][0]["frequency"].get<double>(), 18.0 / 200);
    // Entries 2 to 4 are the spans of 50, 25 and 10 draws. None of them holds number 7, so the
    // hits do not vary and the correlation is null, with dashes in the texts.
    for (int k = 2; k < 5; ++k) {
        const Json& span = report["spans"][k];
        EXPECT_TRUE(span["correlation"].is_null());
        EXPECT_EQ(span["slope"], 0.0);
        EXPECT_EQ(span["frequency_text"], " 0.00%");
        EXPECT_EQ(span["regression_factor_text"], "   0.00");
        EXPECT_EQ(span["correlation_text"], "  --.---");
        EXPECT_EQ(span["determination_text"], "{--.---%}");
    }
    EXPECT_TRUE(report["spans"][0]["correlation"].is_number());
}

TEST(ReportRegression, EveryNumberAnswers) {
    for (int number = 1; number <= 35; ++number) {
        const Json report = RunJson({"report", "regression", "--number", std::to_string(number)});
        for (const auto& span : report["spans"]) {
            // The width must be the same for a figure and for the dashes that replace it, or the
            // columns would shift.
            EXPECT_EQ(span["correlation_text"].get<std::string>().size(), 8u) << number;
            EXPECT_EQ(span["determination_text"].get<std::string>().size(), 9u) << number;
            // Compared exactly, so slope, intercept and end value must come through the JSON text
            // without losing digits.
            EXPECT_EQ(span["end_value"].get<double>(),
                      span["intercept"].get<double>() +
                          span["slope"].get<double>() * span["span"].get<int>())
                << number;
        }
    }
}

TEST(ReportConjunction, DefaultsAndRules) {
    const Json report = RunJson({"report", "conjunction"});
    EXPECT_EQ(report["number"], 1);
    EXPECT_EQ(report["span"], 200);
    EXPECT_EQ(report["drawn"], 35);
    ASSERT_EQ(report["counts"].size(), 35u);
    EXPECT_EQ(report["counts"][0], 0);
    // Number 1 is in 35 of the 200 draws, and each of them has four other numbers: 140 in total.
    // The entry of number 1 itself stays 0.
    EXPECT_EQ(Sum(report["counts"]), 4 * 35);
    const Json other = RunJson({"report", "conjunction", "--number", "9", "--span", "200"});
    // Sharing a draw works both ways: 9 seen from 1 must equal 1 seen from 9. The list starts with
    // number 1, so index 8 is number 9.
    EXPECT_EQ(other["counts"][0], report["counts"][8]);
}

TEST(ReportOverdue, ScoresRunFromZeroToTheRange) {
    const Json report = RunJson({"report", "overdue"});
    ASSERT_EQ(report["scores"].size(), 35u);
    std::vector<double> scores = report["scores"].get<std::vector<double>>();
    EXPECT_EQ(*std::min_element(scores.begin(), scores.end()), 0.0);
    // The number with the lowest weight scores the whole range, and the one with the highest
    // scores 0.
    EXPECT_EQ(*std::max_element(scores.begin(), scores.end()), report["range"].get<double>());
    EXPECT_EQ(scores[6], report["range"].get<double>());  // 7: none in the last 50 draws
}

TEST(ReportSkips, Number7OverTenDraws) {
    const Json report = RunJson({"report", "skips", "--number", "7", "--span", "10"});
    EXPECT_EQ(report["number"], 7);
    EXPECT_EQ(report["span"], 10);
    EXPECT_EQ(report["draw_count"], 436);
    ASSERT_EQ(report["cells"].size(), 100u);
    // Here the index is the skip itself, not a number less one. Number 7 was last in draw 385, and
    // 435 - 385 = 50.
    EXPECT_EQ(report["cells"][50], 1);
    EXPECT_EQ(Sum(report["cells"]), 1);
}

TEST(ReportSkips, AllDrawsCountsEveryAppearance) {
    const Json all = RunJson({"report", "skips", "--number", "35", "--span", "all"});
    EXPECT_EQ(all["span"], "all");
    // 35 is in 74 draws, the newest among them: no current skip.
    EXPECT_EQ(Sum(all["cells"]), 74);
    // Without --span the report covers the last 200 draws, so the older appearances of number 35
    // drop out of the sum.
    const Json recent = RunJson({"report", "skips", "--number", "35"});
    EXPECT_EQ(recent["span"], 200);
    EXPECT_LT(Sum(recent["cells"]), 74);
}

TEST(ReportTrend, LastTwoHundredDrawsOfNumber1) {
    const Json report = RunJson({"report", "trend", "--start", "236"});
    EXPECT_EQ(report["number"], 1);
    EXPECT_EQ(report["start"], 236);
    EXPECT_EQ(report["span"], 200);
    EXPECT_EQ(report["plotted"], 200);
    EXPECT_EQ(report["end"], 435);
    EXPECT_EQ(report["end_text"], "Wednesday  February 26, 1997");
    ASSERT_EQ(report["values"].size(), 200u);
    // Number 1 has 35 hits in these 200 draws, and 7 x 35 - 200 = 45.
    EXPECT_EQ(report["values"].back(), 45);
}

TEST(ReportTrend, FromTheFirstDraw) {
    const Json report = RunJson({"report", "trend", "--number", "35"});
    EXPECT_EQ(report["start"], 0);
    EXPECT_EQ(report["span"], 436);
    // The start text has one blank after the weekday, while the end text has two.
    EXPECT_EQ(report["start_text"], "Friday November 18, 1994");
    EXPECT_EQ(report["values"].back(), 82);
}

TEST(ReportChart, DefaultIsTheNewestDraw) {
    const Json report = RunJson({"report", "chart"});
    EXPECT_EQ(report["to"], 435);
    EXPECT_EQ(Sum(report["counts"]), 5 * 436);
    EXPECT_EQ(report["counts"][34], 74);
    // The date is padded to 30 characters so that the bracket starts in the same column for any
    // date; with a single draw the word is "Draw".
    EXPECT_EQ(report["span_text"], "Wednesday February 26, 1997   (436 Draws)");
}

TEST(ReportChart, FirstDrawOnly) {
    const Json report = RunJson({"report", "chart", "--to", "0"});
    EXPECT_EQ(report["lowest"], 0);
    EXPECT_EQ(report["highest"], 1);
    EXPECT_EQ(report["counts"][2], 1);
    EXPECT_EQ(report["span_text"], "Friday November 18, 1994      (1 Draw)");
}

TEST(AnalysisReports, TextAndCsv) {
    const auto text = RunKelvara({"report", "regression"}, kBuiltInOnly);
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("{14.29%}"), std::string::npos);
    const auto csv = RunKelvara({"report", "chart", "--to", "0", "--format", "csv"}, kBuiltInOnly);
    EXPECT_EQ(csv.exitCode, 0);
    // Today's columns first, the chance figures at the right. Draw 0 holds 3: one hit in one
    // draw, expected 1/7, sd sqrt(1/7 x 6/7), z 6/7 / sd, scipy.stats.binomtest(1, 1, 1/7).
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "number,count,expected,sd,z,p");
    // The leading line break ties the match to the start of a row, so the rows of 13 or 23 cannot
    // pass for number 3.
    EXPECT_NE(csv.out.find("\n3,1,0.1429,0.3499,2.449,0.1429\n"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace kelvara
