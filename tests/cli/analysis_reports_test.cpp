/*
 * Runs the kelvara command's reports and compares what they print with figures worked out for one
 * fixed history: 436 draws of five numbers from 1 to 35. RunJson adds the format option, insists
 * on a clean exit and returns the parsed document, while text and CSV output come straight from
 * RunKelvara. Draws are counted from 0, so the newest is 435, and in the arrays with one entry per
 * number, number n stands at index n - 1. The parameterised test at the end ties the formats
 * together, taking the JSON as the reference for the other two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

#include "csv_table.h"
#include "run_kelvara.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using Json = nlohmann::json;

// Points the history setting at a path that should not exist, so that a history file on the
// machine running the tests does not change the figures. The expected counts and dates below
// depend on it, so each run of the command is given this environment.
const std::vector<std::string> kBuiltInOnly = {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"};

// Takes the arguments by value, so the two it appends do not reach the caller's vector. The
// arguments must not name a format themselves. The checks do not stop the function: if the output
// is no JSON, parse throws and the test fails there.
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

// Five numbers out of 35 give an expected frequency of 5 / 35 = 14.29%. Number 7 was drawn 18
// times in the last 200 draws but not in the last 50.
TEST(ReportRegression, Number7HasNoHitsInTheShortSpans) {
    const Json report = RunJson({"report", "regression", "--number", "7"});
    EXPECT_EQ(report["number"], 7);
    EXPECT_EQ(report["expected_frequency_text"], "{14.29%}");
    ASSERT_EQ(report["spans"].size(), 5u);
    const std::vector<int> lengths = {200, 100, 50, 25, 10};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(report["spans"][k]["span"], lengths[k]);
    EXPECT_DOUBLE_EQ(report["spans"][0]["frequency"].get<double>(), 18.0 / 200);
    // Index 2 is the span of 50, the first without a hit. A constant series has slope 0 and no
    // defined correlation, so the JSON holds null and the texts show dashes. The blanks inside the
    // expected texts count, as they keep the columns aligned.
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
            // The widths are those of the dashed forms, 8 and 9 characters, so a number with a
            // correlation and one without line up in the same columns.
            EXPECT_EQ(span["correlation_text"].get<std::string>().size(), 8u) << number;
            EXPECT_EQ(span["determination_text"].get<std::string>().size(), 9u) << number;
            // Compared exactly and not within a tolerance, so working out the end value by another
            // order of arithmetic in the program can fail this by the last bit.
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
    // Each of the 35 draws that hold number 1 has four other numbers, so the counts add up to 4 *
    // 35 = 140. Number 1 does not count as drawn with itself, hence the 0 at index 0.
    EXPECT_EQ(Sum(report["counts"]), 4 * 35);
    const Json other = RunJson({"report", "conjunction", "--number", "9", "--span", "200"});
    // Being drawn together is symmetric: 1 in the report on 9 must equal 9 in the report on 1,
    // which is at index 8.
    EXPECT_EQ(other["counts"][0], report["counts"][8]);
}

TEST(ReportOverdue, ScoresRunFromZeroToTheRange) {
    const Json report = RunJson({"report", "overdue"});
    ASSERT_EQ(report["scores"].size(), 35u);
    std::vector<double> scores = report["scores"].get<std::vector<double>>();
    EXPECT_EQ(*std::min_element(scores.begin(), scores.end()), 0.0);
    // The highest score must be the reported range to the last bit, which works because JSON
    // output of a double reads back as the same double.
    EXPECT_EQ(*std::max_element(scores.begin(), scores.end()), report["range"].get<double>());
    EXPECT_EQ(scores[6], report["range"].get<double>());  // 7: none in the last 50 draws
}

TEST(ReportSkips, Number7OverTenDraws) {
    const Json report = RunJson({"report", "skips", "--number", "7", "--span", "10"});
    EXPECT_EQ(report["number"], 7);
    EXPECT_EQ(report["span"], 10);
    EXPECT_EQ(report["draw_count"], 436);
    ASSERT_EQ(report["cells"].size(), 100u);
    EXPECT_EQ(report["cells"][50], 1);
    // Cell 50 and the sum are both 1, so the other 99 cells add up to 0.
    EXPECT_EQ(Sum(report["cells"]), 1);
}

TEST(ReportSkips, AllDrawsCountsEveryAppearance) {
    const Json all = RunJson({"report", "skips", "--number", "35", "--span", "all"});
    // With all draws taken in, the sum equals the number of appearances, the same 74 that the
    // chart report gives for 35.
    EXPECT_EQ(all["span"], "all");
    // 35 is in 74 draws, the newest among them: no current skip.
    EXPECT_EQ(Sum(all["cells"]), 74);
    const Json recent = RunJson({"report", "skips", "--number", "35"});
    EXPECT_EQ(recent["span"], 200);
    EXPECT_LT(Sum(recent["cells"]), 74);
}

// Starting at 236 leaves the draws 236 to 435, which is 436 - 236 = 200 values.
TEST(ReportTrend, LastTwoHundredDrawsOfNumber1) {
    const Json report = RunJson({"report", "trend", "--start", "236"});
    EXPECT_EQ(report["number"], 1);
    EXPECT_EQ(report["start"], 236);
    EXPECT_EQ(report["span"], 200);
    EXPECT_EQ(report["plotted"], 200);
    EXPECT_EQ(report["end"], 435);
    EXPECT_EQ(report["end_text"], "Wednesday  February 26, 1997");
    ASSERT_EQ(report["values"].size(), 200u);
    EXPECT_EQ(report["values"].back(), 45);
}

// Without a start the trend begins at draw 0, so its span is the whole history of 436 draws.
TEST(ReportTrend, FromTheFirstDraw) {
    const Json report = RunJson({"report", "trend", "--number", "35"});
    EXPECT_EQ(report["start"], 0);
    EXPECT_EQ(report["span"], 436);
    EXPECT_EQ(report["start_text"], "Friday November 18, 1994");
    EXPECT_EQ(report["values"].back(), 82);
}

TEST(ReportChart, DefaultIsTheNewestDraw) {
    const Json report = RunJson({"report", "chart"});
    EXPECT_EQ(report["to"], 435);
    // Five numbers a draw over 436 draws make 2180 hits in all, however they are spread over the
    // numbers.
    EXPECT_EQ(Sum(report["counts"]), 5 * 436);
    EXPECT_EQ(report["counts"][34], 74);
    EXPECT_EQ(report["span_text"], "Wednesday February 26, 1997   (436 Draws)");
}

// The end draw is included, so ending at 0 still leaves one draw: its five numbers have count 1
// and the rest 0. Index 2 is number 3, which was in it.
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
    const test_support::CsvTable table = test_support::ReadCsv(csv.out);
    // Only the first six columns are compared, so a column added to the right of them does not
    // break the test, while one put in between does.
    EXPECT_EQ(std::vector<std::string>(table.header.begin(), table.header.begin() + 6),
              (std::vector<std::string>{"number", "count", "expected", "sd", "z", "p"}));
    // Fatal, because the loop below reads the third row, the one for number 3.
    ASSERT_EQ(table.rows.size(), 35u);
    const std::vector<std::string> number3 = {"3", "1", "0.1429", "0.3499", "2.449", "0.1429"};
    for (std::size_t c = 0; c < number3.size(); ++c) {
        EXPECT_TRUE(test_support::SameFigure(table.rows[2][c], number3[c]))
            << table.header[c] << ": " << table.rows[2][c];
    }
}

// Every value of a report's JSON array is a row of its text table and of its CSV, the last one
// too: the CSV carries the value as the JSON writes it, the text as a table shows it.
struct RowsCase {
    // This name ends up in the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
    const char* values;      // the JSON array, as a JSON pointer
    const char* csvColumn;   // its CSV column
    std::size_t textColumn;  // its column of the text table, counted from 0
    std::size_t notes;       // the text's lines after the table
    std::size_t rows;        // the values, worked out from the history
    friend void PrintTo(const RowsCase& row, std::ostream* os) { *os << row.name; }
};

class EveryFormat : public testing::TestWithParam<RowsCase> {};

// A final line feed does not yield an extra empty line, but a blank line inside the text counts as
// one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_P(EveryFormat, HasARowForEveryValue) {
    const RowsCase& c = GetParam();
    // The array is found by a JSON pointer, so a case can name one at any depth.
    const Json values = RunJson(c.arguments)[Json::json_pointer(c.values)];
    ASSERT_TRUE(values.is_array());
    ASSERT_EQ(values.size(), c.rows);

    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--format", "csv"});
    const auto csv = RunKelvara(arguments, kBuiltInOnly);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const test_support::CsvTable table = test_support::ReadCsv(csv.out);
    ASSERT_EQ(table.rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Compares the texts and not the numbers, so a CSV cell must be written just as the JSON
        // library writes the value: a count of 45 as 45, not 45.0.
        EXPECT_EQ(table.At(i, c.csvColumn), values[i].dump()) << "row " << i;
    }

    const auto text = RunKelvara(c.arguments, kBuiltInOnly);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    // One heading line, one line per value and the notes: the Trend case expects 1 + 436 + 2 = 439
    // lines. A dropped last row or an added note changes the total.
    ASSERT_EQ(lines.size(), 1 + values.size() + c.notes) << text.out;
    std::istringstream lastRow(lines[values.size()]);
    // Splits at white space, so textColumn counts blank-separated words: a cell with a blank in
    // it, left of the value, would shift the index.
    std::vector<std::string> cells{std::istream_iterator<std::string>(lastRow), {}};
    ASSERT_GT(cells.size(), c.textColumn) << lines[values.size()];
    // The tolerance is relative for large values and at least 1e-9. It forgives a difference in
    // the last digits, but not a value cut to a few decimals.
    EXPECT_NEAR(std::stod(cells[c.textColumn]), values.back().get<double>(),
                1e-9 * std::max(1.0, std::fabs(values.back().get<double>())))
        << lines[values.size()];
}

// The row count follows what a report lists. A trend has one per draw from its start, so 435
// leaves a single row; the reports by number have 35 whatever span or end draw is asked for; the
// backtest has 6, for 0 to 5 matches.
INSTANTIATE_TEST_SUITE_P(
    Reports, EveryFormat,
    testing::Values(
        // Draws 0 to 435, 236 to 435, 435 alone.
        RowsCase{"Trend", {"report", "trend"}, "/values", "value", 2, 2, 436},
        RowsCase{"TrendOfTheLast200",
                 {"report", "trend", "--start", "236", "--number", "9"},
                 "/values",
                 "value",
                 2,
                 2,
                 200},
        RowsCase{"TrendOfTheNewestDraw",
                 {"report", "trend", "--start", "435"},
                 "/values",
                 "value",
                 2,
                 2,
                 1},
        // The numbers 1 to 35.
        RowsCase{
            "Frequency", {"report", "frequency", "--span", "10"}, "/counts", "count", 1, 2, 35},
        RowsCase{"Chart", {"report", "chart", "--to", "100"}, "/counts", "count", 1, 2, 35},
        RowsCase{"Conjunction",
                 {"report", "conjunction", "--number", "35"},
                 "/counts",
                 "together",
                 1,
                 2,
                 35},
        // The ranking sentence, what p_gap_one means, the closing line.
        RowsCase{"Overdue", {"report", "overdue"}, "/scores", "score", 1, 3, 35},
        // Tickets that matched 0 to 5 numbers.
        RowsCase{
            "BacktestTiers", {"backtest", "hot", "--span", "10"}, "/matches", "matches", 1, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
