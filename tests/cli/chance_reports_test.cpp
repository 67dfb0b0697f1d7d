// The chance figures of every report, report fairness and backtest, as a user calls them.
// Expected figures were computed once with SciPy 1.10 (Debian's python3-scipy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "csv_table.h"
#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
// Ordered, so that the tests see the fields in the order they are written.
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A figure of the whole report, on every row of its CSV.
constexpr int kEveryRow = -1;

// Each test runs on a folder of its own: its data and runtime directories and its history,
// which the environment names.
class ChanceReports : public test_support::OwnHistoryTest {
  protected:
    // The two directories are created first, while the history is only named: this method writes
    // no file there. Tests that import nothing therefore expect figures from the 436 built-in
    // draws.
    void SetUp() override {
        fs::create_directories(m_folder / "data");
        fs::create_directories(m_folder / "run");
        m_environment = {"XDG_DATA_HOME=" + (m_folder / "data").string(),
                         "XDG_RUNTIME_DIR=" + (m_folder / "run").string(),
                         "KELVARA_HISTORY=" + m_history.string()};
    }

    RunResult Run(std::vector<std::string> arguments) override {
        return RunKelvara(arguments, m_environment);
    }
    // Ordered, and with nothing on stderr.
    Json RunJson(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--format", "json"});
        const RunResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.exitCode == 0 ? Json::parse(result.out) : Json();
    }
    // The CSV of `arguments` carries `figure` as the JSON writes it under `column`, on `row` (on
    // every row for kEveryRow).
    void ExpectCsvCarries(std::vector<std::string> arguments, const Json& figure,
                          const std::string& column, int row) {
        arguments.insert(arguments.end(), {"--format", "csv"});
        const RunResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const test_support::CsvTable table = test_support::ReadCsv(result.out);
        ASSERT_TRUE(table.Column(column).has_value())
            << result.out.substr(0, result.out.find('\n'));
        ASSERT_GT(static_cast<int>(table.rows.size()), row);
        const std::string expected = figure.is_string() ? figure.get<std::string>()
                                     : figure.is_null() ? std::string()
                                                        : figure.dump();
        const std::size_t first = row == kEveryRow ? 0 : static_cast<std::size_t>(row);
        const std::size_t end = row == kEveryRow ? table.rows.size() : first + 1;
        for (std::size_t r = first; r < end; ++r) {
            EXPECT_EQ(table.At(r, column), expected) << "row " << r;
        }
    }
    // A history of `count` draws, each the same five numbers.
    void ImportSameDraw(int count) {
        std::string csv;
        for (int i = 0; i < count; ++i) csv += "11;12;13;14;15\n";
        Import("same.csv", csv);
    }

    // Filled in SetUp, because the paths in it depend on the folder of the running test.
    std::vector<std::string> m_environment;
};

// One command with the fields its JSON must have. The first entry of todaysFields has a special
// part: it must also be the first key of the whole report, so that list may not be empty.
struct ShapeCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> todaysFields;  // still there
    std::vector<std::string> chanceFields;  // in "chance", in this order
    friend void PrintTo(const ShapeCase& row, std::ostream* os) { *os << row.name; }
};

// The parameter comes from WithParamInterface because ChanceReports is already a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class ChanceShapes : public ChanceReports, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ChanceShapes, AddTheChanceObjectAfterTodaysFields) {
    const Json report = RunJson(GetParam().arguments);
    for (const std::string& field : GetParam().todaysFields) {
        EXPECT_TRUE(report.contains(field)) << field;
    }
    // Stops the test here if the object is missing, since reading an absent key from a const JSON
    // value is not allowed.
    ASSERT_TRUE(report.contains("chance"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : report["chance"].items()) keys.push_back(key);
    // Comparing whole lists catches a missing field, an extra one and a changed order alike. A
    // field added to the chance object therefore has to be added to the table too.
    EXPECT_EQ(keys, GetParam().chanceFields);
    // Only the first key's position is checked; the other older fields need only be present.
    EXPECT_EQ(report.items().begin().key(), GetParam().todaysFields.front());
}

const std::vector<std::string> kCountChance = {"expected",
                                               "sd",
                                               "z",
                                               "p",
                                               "chi_square",
                                               "df",
                                               "p_value",
                                               "beyond_2sd",
                                               "holm_min_p",
                                               "verdict",
                                               "chi_square_se",
                                               "combined_p",
                                               "no_chi_square_reason",
                                               "p_value_below"};

INSTANTIATE_TEST_SUITE_P(
    Reports, ChanceShapes,
    testing::Values(ShapeCase{"Frequency",
                              {"report", "frequency"},
                              {"span", "counts", "lowest", "highest"},
                              kCountChance},
                    ShapeCase{"Chart",
                              {"report", "chart"},
                              {"to", "counts", "lowest", "highest", "span_text"},
                              kCountChance},
                    ShapeCase{"Conjunction",
                              {"report", "conjunction", "--number", "9"},
                              {"number", "span", "drawn", "counts", "lowest", "highest"},
                              {"expected", "sd", "z", "p", "chi_square", "df", "p_value",
                               "holm_min_p", "notable_companion", "combined_p", "verdict",
                               "no_chi_square_reason", "p_value_below"}},
                    ShapeCase{"Skips",
                              {"report", "skips", "--span", "all"},
                              {"number", "span", "draw_count", "cells"},
                              {"expected", "mean_skip", "expected_mean_skip", "chi_square", "df",
                               "p_value", "no_chi_square_reason"}},
                    ShapeCase{"Overdue",
                              {"report", "overdue"},
                              {"scores", "range"},
                              {"gaps", "tail", "longest_gap", "p_longest", "seed", "simulations",
                               "tail_meaning"}},
                    ShapeCase{"Trend",
                              {"report", "trend", "--start", "100"},
                              {"number", "start", "span", "plotted", "end", "start_text",
                               "end_text", "values"},
                              {"p", "band", "pointwise_leaves", "simultaneous_z",
                               "simultaneous_band", "simultaneous_leaves"}},
                    ShapeCase{"Check",
                              {"check", "1", "2", "3", "4", "5"},
                              {"numbers", "matches", "draws"},
                              {"expected", "sd", "p", "caveat"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CsvCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* header;
    // The first row's first fields: the figures at the right from SciPy 1.10, as the call
    // beside says, to four significant digits (CSV writes them in full).
    const char* firstRow;
    friend void PrintTo(const CsvCase& row, std::ostream* os) { *os << row.name; }
};

class ChanceCsv : public ChanceReports, public testing::WithParamInterface<CsvCase> {};

TEST_P(ChanceCsv, AddsTheColumnsAtTheRight) {
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"--format", "csv"});
    const RunResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), GetParam().header);
    const test_support::CsvTable table = test_support::ReadCsv(result.out);
    ASSERT_FALSE(table.rows.empty());
    const std::vector<std::string> expected = test_support::CsvFields(GetParam().firstRow);
    ASSERT_GE(table.rows[0].size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_TRUE(test_support::SameFigure(table.rows[0][c], expected[c]))
            << table.header[c] << ": " << table.rows[0][c] << " is not " << expected[c];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ChanceCsv,
    testing::Values(
        // Number 1 is in 35 of the last 200 draws: 200/7, sqrt(200/7 x 6/7), z,
        // scipy.stats.binomtest(35, 200, 1/7).pvalue.
        CsvCase{"Frequency",
                {"report", "frequency"},
                "number,count,expected,sd,z,p,span,lowest,highest,chi_square,df,p_value,"
                "beyond_2sd_observed,beyond_2sd_expected,holm_min_p,verdict,chi_square_se,"
                "combined_p,no_chi_square_reason,p_value_below",
                "1,35,28.57,4.949,1.299,0.1895,200,18,40"},
        // 71 of all 436: binomtest(71, 436, 1/7).
        CsvCase{"Chart",
                {"report", "chart"},
                "number,count,expected,sd,z,p,to,lowest,highest,span_text,from_text,chi_square,df,"
                "p_value,beyond_2sd_observed,beyond_2sd_expected,holm_min_p,verdict,chi_square_se,"
                "combined_p,no_chi_square_reason,p_value_below",
                "1,71,62.29,7.307,1.193,0.2442,435"},
        // The tested number has no figures of its own.
        CsvCase{"Conjunction",
                {"report", "conjunction"},
                "number,together,expected,z,p,tested_number,span,drawn,lowest,highest,sd,"
                "chi_square,df,p_value,holm_min_p,notable_companion,combined_p,verdict,"
                "no_chi_square_reason,p_value_below",
                "1,0,,,,1,200,35"},
        // The last 200 of 436 draws: cell g expects (436 - max(236, g + 1)) (6/7)^g / 49 plus
        // (6/7)^g / 7 for the skip after the last appearance (g >= 1), in exact fractions.
        CsvCase{"Skips",
                {"report", "skips"},
                "skips,+0,+1,+2,+3,+4,+5,+6,+7,+8,+9,e+0,e+1,e+2,e+3,e+4,e+5,e+6,e+7,e+8,e+9,"
                "number,span,draw_count,mean_skip,expected_mean_skip,chi_square,df,p_value,"
                "no_chi_square_reason",
                "0,5,4,5,4,6,1,1,1,3,4,4.082,3.621,3.104,2.66,2.28,1.955,1.675,1.436,1.231,1.055"},
        // Number 1 last drawn 4 draws back: (6/7)^4, the tail of one number chosen in advance.
        CsvCase{"Overdue",
                {"report", "overdue"},
                "number,score,gap,p_gap_one,range,longest_gap,p_longest,seed,simulations,"
                "tail_meaning",
                "1,0.09666666667,4,0.5398"},
        // Step 1 of a fair walk: 2 sqrt(6); the whole walk's band at step 1 is its z sqrt(6),
        // checked against the JSON's z below.
        CsvCase{"Trend",
                {"report", "trend"},
                "step,index,value,band,whole_band,number,start,span,plotted,end,start_text,"
                "end_text,end_value,p,end_band,pointwise_leaves,simultaneous_z,simultaneous_band,"
                "simultaneous_leaves",
                "1,0,-1,4.899"},
        // Draw 0 itself: 436 x hypergeom(35, 5, 5).pmf(5), binomtest(1, 436, that pmf).
        CsvCase{"Check",
                {"check", "3", "16", "18", "28", "35"},
                "index,date_text,numbers,matched,tier_expected,tier_p,ticket,matches_5,matches_4,"
                "matches_3,matches_2,draw_count,expected_5,expected_4,expected_3,expected_2,sd_5,"
                "sd_4,sd_3,sd_2,p_5,p_4,p_3,p_2,caveat",
                "0,\"Friday November 18, 1994\",3 16 18 28 35,3 16 18 28 35,0.001343,0.001342"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChanceReports, PerNumberArraysHave35EntriesAndTheTestedNumberIsNull) {
    const Json frequency = RunJson({"report", "frequency", "--span", "50"})["chance"];
    EXPECT_EQ(frequency["z"].size(), 35u);
    EXPECT_EQ(frequency["p"].size(), 35u);
    EXPECT_EQ(frequency["df"], 34);
    EXPECT_NEAR(frequency["expected"].get<double>(), 50.0 / 7, 1e-12);

    const Json conjunction = RunJson({"report", "conjunction", "--number", "9"})["chance"];
    EXPECT_EQ(conjunction["z"].size(), 35u);
    EXPECT_TRUE(conjunction["z"][8].is_null());
    EXPECT_TRUE(conjunction["p"][8].is_null());
    EXPECT_TRUE(conjunction["p"][9].is_number());
    EXPECT_EQ(conjunction["df"], 33);

    const Json skips = RunJson({"report", "skips"})["chance"];
    EXPECT_EQ(skips["expected"].size(), 100u);
    // (E[w] + 200 + 6/7) (1 - (6/7)^200) / (200/7) - 1, E[w] = 6 (1 - (6/7)^236), in fractions.
    EXPECT_NEAR(skips["expected_mean_skip"].get<double>(), 6.2399999999997044, 1e-9);
    EXPECT_TRUE(skips["df"].is_null());

    const Json overdue = RunJson({"report", "overdue"})["chance"];
    EXPECT_EQ(overdue["gaps"].size(), 35u);
    // p_longest is exact: nothing is simulated.
    EXPECT_EQ(overdue["simulations"], 0);
    int longest = 0;
    for (const auto& g : overdue["gaps"]) longest = std::max(longest, g.get<int>());
    EXPECT_EQ(overdue["longest_gap"], longest);
}

TEST_F(ChanceReports, RegressionSpansGainTheSlopeP) {
    const Json report = RunJson({"report", "regression", "--number", "7"});
    ASSERT_EQ(report["spans"].size(), 5u);
    for (const auto& span : report["spans"]) {
        EXPECT_TRUE(span.contains("correlation_text"));
        // A p-value is a probability, so each span's must lie between 0 and 1 whatever the draws
        // are.
        EXPECT_GE(span["p_slope"].get<double>(), 0.0);
        EXPECT_LE(span["p_slope"].get<double>(), 1.0);
    }
    // Number 7 is in none of the last 50 draws: no slope to test.
    EXPECT_EQ(report["spans"][2]["p_slope"], 1.0);
}

TEST_F(ChanceReports, TheOverdueLongestGapIsExact) {
    const Json first = RunJson({"report", "overdue", "--seed", "7"});
    EXPECT_EQ(first["chance"]["seed"], 7);
    EXPECT_EQ(RunJson({"report", "overdue", "--seed", "8"})["chance"]["p_longest"],
              first["chance"]["p_longest"]);
    // Number 7, 50 draws: inclusion and exclusion in exact fractions gives 0.015636272683071783.
    EXPECT_NEAR(first["chance"]["p_longest"].get<double>(), 0.015636272683071783, 1e-12);
    const RunResult text = Run({"report", "overdue", "--seed", "7"});
    EXPECT_NE(text.out.find("chance 0.0156 (exact)"), std::string::npos) << text.out;
}

TEST_F(ChanceReports, TextEndsWithTheChanceLine) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"report", "frequency"},
          {"report", "chart"},
          {"report", "conjunction"},
          {"report", "skips"},
          {"report", "overdue"},
          {"report", "regression"},
          {"report", "trend"},
          {"check", "1", "2", "3", "4", "5"}}) {
        const RunResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        // The search starts at size - 2 to step over the final line end. In "a\nchance: b\n", 12
        // characters long, it starts at 10, finds the line end at 1 and yields 2. For a single
        // line nothing is found, and npos + 1 wraps to 0, the start of the text.
        const std::size_t lastLine = out.rfind('\n', out.size() - 2) + 1;
        EXPECT_EQ(out.compare(lastLine, 7, "chance:"), 0) << arguments[1] << "\n" << out;
    }
}

TEST_F(ChanceReports, FairnessJudgesEverySpan) {
    const Json report = RunJson({"report", "fairness"});
    ASSERT_EQ(report["spans"].size(), 6u);
    const Json lengths = Json::parse(R"(["all", 200, 100, 50, 25, 10])");
    const std::vector<int> draws = {436, 200, 100, 50, 25, 10};
    for (std::size_t i = 0; i < 6; ++i) {
        const Json& span = report["spans"][i];
        EXPECT_EQ(span["span"], lengths[i]);
        EXPECT_EQ(span["draws"], draws[i]);
        EXPECT_EQ(span["df"], 34);
        EXPECT_TRUE(span["holm_flagged"].is_array());
        EXPECT_EQ(span["overlap"]["expected"].dump(), "0.7142857142857143");
        EXPECT_TRUE(span["verdict"].is_string());
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : report["spans"][0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"span", "draws", "chi_square", "df", "p_value",
                                              "holm_flagged", "numbers_p", "overlap", "adjusted_p",
                                              "verdict", "chi_square_se", "notable_number",
                                              "notable_count", "notable", "p_value_below"}));
    keys.clear();
    for (const auto& [key, value] : report["overall"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"fair", "p", "standard_error", "notable_span",
                                              "verdict", "method"}));
    const RunResult csv = Run({"report", "fairness", "--format", "csv"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "span,draws,chi_square,df,p_value,holm_flagged,numbers_p,overlap_mean,overlap_z,"
              "overlap_p,adjusted_p,verdict,overlap_expected,chi_square_se,notable_number,"
              "notable_count,notable,p_value_below,overall_fair,overall_p,overall_standard_error,"
              "overall_notable_span,overall_verdict,overall_method");
}

TEST_F(ChanceReports, BacktestShapesForOneRuleAndForAll) {
    const Json hot = RunJson({"backtest", "hot", "--span", "10", "--seed", "3"});
    std::vector<std::string> keys;
    for (const auto& [key, value] : hot.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"rule", "from", "tickets", "matches", "expected",
                                              "mean", "expected_mean", "z", "p", "envelope", "seed",
                                              "simulations", "verdict", "envelope_level",
                                              "envelope_coverage", "finding"}));
    EXPECT_EQ(hot["rule"], "hot");
    EXPECT_EQ(hot["from"], 200);
    EXPECT_EQ(hot["tickets"], 236);
    EXPECT_EQ(hot["matches"].size(), 6u);
    EXPECT_EQ(hot["seed"], 3);
    EXPECT_EQ(hot["expected_mean"].dump(), "0.7142857142857143");

    const Json all = RunJson({"backtest", "all"});
    ASSERT_EQ(all["rules"].size(), 5u);
    const std::vector<std::string> rules = {"hot", "cold", "overdue", "repeat", "random"};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const Json& rule = all["rules"][i];
        EXPECT_EQ(rule["rule"], rules[i]);
        EXPECT_GE(rule["p_holm"].get<double>(), rule["p"].get<double>());
    }
    EXPECT_FALSE(hot.contains("p_holm"));
}

TEST_F(ChanceReports, RepeatOnAHistoryOfOneDrawMatchesEveryTime) {
    ImportSameDraw(250);
    const Json result = RunJson({"backtest", "repeat", "--from", "1"});
    EXPECT_EQ(result["tickets"], 249);
    EXPECT_EQ(result["matches"], Json::parse("[0,0,0,0,0,249]"));
    EXPECT_EQ(result["mean"], 5.0);
    EXPECT_EQ(result["verdict"], "better than random tickets at the 5% level (p below 1e-300)");
    const Json ticket = RunJson({"backtest", "ticket", "11,12,13,1,2", "--from", "1"});
    EXPECT_EQ(ticket["matches"], Json::parse("[0,0,0,249,0,0]"));
}

// CSV carries every figure of the JSON as the JSON writes it, on every row for a figure of the
// whole report: the drifts of old (a correlation written as its padded text, a verdict, a mean
// or a chi-square missing) cannot come back.
struct CsvJsonCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* pointer;  // in the JSON
    const char* column;   // in the CSV
    int row;              // the CSV row; kEveryRow for a figure of the whole report
    friend void PrintTo(const CsvJsonCase& row, std::ostream* os) { *os << row.name; }
};

class CsvCarriesTheJson : public ChanceReports, public testing::WithParamInterface<CsvJsonCase> {};

TEST_P(CsvCarriesTheJson, FigureForFigure) {
    const CsvJsonCase& c = GetParam();
    ExpectCsvCarries(c.arguments, RunJson(c.arguments)[Json::json_pointer(c.pointer)], c.column,
                     c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CsvCarriesTheJson,
    testing::Values(
        // The span of 200 draws is row 0 of five; its correlation a number, not "  0.0541".
        CsvJsonCase{"RegressionCorrelation",
                    {"report", "regression"},
                    "/spans/0/correlation",
                    "correlation",
                    0},
        CsvJsonCase{"RegressionFactorText",
                    {"report", "regression"},
                    "/spans/1/regression_factor_text",
                    "regression_factor_text",
                    1},
        // Number 7 is in none of the last 10 draws: no correlation, an empty field.
        CsvJsonCase{"RegressionNoCorrelation",
                    {"report", "regression", "--number", "7"},
                    "/spans/4/correlation",
                    "correlation",
                    4},
        CsvJsonCase{"FrequencyChiSquare",
                    {"report", "frequency"},
                    "/chance/chi_square",
                    "chi_square",
                    kEveryRow},
        CsvJsonCase{"FrequencyP", {"report", "frequency"}, "/chance/p_value", "p_value", kEveryRow},
        CsvJsonCase{"FrequencyVerdict",
                    {"report", "frequency", "--span", "50"},
                    "/chance/verdict",
                    "verdict",
                    kEveryRow},
        CsvJsonCase{"BacktestMean", {"backtest", "hot"}, "/mean", "mean", kEveryRow},
        CsvJsonCase{"BacktestZ", {"backtest", "cold"}, "/z", "z", kEveryRow},
        CsvJsonCase{"BacktestP", {"backtest", "repeat"}, "/p", "p", kEveryRow},
        CsvJsonCase{"BacktestEnvelopeLow",
                    {"backtest", "random"},
                    "/envelope/0",
                    "envelope_low",
                    kEveryRow},
        CsvJsonCase{"BacktestEnvelopeHigh",
                    {"backtest", "random"},
                    "/envelope/1",
                    "envelope_high",
                    kEveryRow},
        CsvJsonCase{"BacktestVerdict", {"backtest", "overdue"}, "/verdict", "verdict", kEveryRow},
        CsvJsonCase{"BacktestAllHolm", {"backtest", "all"}, "/rules/4/p_holm", "p_holm", 4},
        CsvJsonCase{"FairnessOverlapExpected",
                    {"report", "fairness"},
                    "/spans/2/overlap/expected",
                    "overlap_expected",
                    2},
        CsvJsonCase{"TrendBand",
                    {"report", "trend", "--start", "300"},
                    "/chance/band",
                    "end_band",
                    kEveryRow},
        CsvJsonCase{"SkipsMeanSkip",
                    {"report", "skips", "--span", "all"},
                    "/chance/mean_skip",
                    "mean_skip",
                    kEveryRow},
        CsvJsonCase{
            "CheckTier", {"check", "1", "2", "3", "4", "5"}, "/chance/p/3", "p_3", kEveryRow}),
    [](const auto& info) { return std::string(info.param.name); });

// A report without rows is one CSV row of its summary, the row's own columns empty; the text
// shows the table's header alone. No draw of 11..15 matches three numbers of 1..5.
TEST_F(ChanceReports, ACsvWithoutRowsIsOneRowOfTheSummary) {
    ImportSameDraw(250);
    const RunResult csv = Run({"check", "1", "2", "3", "4", "5", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const test_support::CsvTable table = test_support::ReadCsv(csv.out);
    ASSERT_EQ(table.rows.size(), 1u) << csv.out;
    EXPECT_EQ(table.At(0, "index"), "");
    EXPECT_EQ(table.At(0, "ticket"), "1 2 3 4 5");
    EXPECT_EQ(table.At(0, "matches_2"), "0");
    EXPECT_EQ(table.At(0, "draw_count"), "250");
    const RunResult text = Run({"check", "1", "2", "3", "4", "5"});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n') + 1),
              "index  date_text  numbers  matched  tier_expected  tier_p\n");
    EXPECT_EQ(text.out.find("\nticket 1 2 3 4 5 over 250 draws:"), text.out.find('\n'));
}

// --- The verdicts and their figures, the same in every format ---------------------------------

// A figure as the text shows it, at `label`'s first place: the number that follows, with the
// significant digits it is written with; none where the label is not there.
struct ShownFigure {
    double value = 0;
    int digits = 0;
};
std::optional<ShownFigure> FigureAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    const char* start = text.c_str() + at + label.size();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) return std::nullopt;
    int digits = 0;
    bool leading = true;
    for (const char* c = start; c < end && *c != 'e'; ++c) {
        if (*c < '0' || *c > '9') continue;
        if (*c != '0') leading = false;
        if (!leading) ++digits;
    }
    return ShownFigure{value, std::max(digits, 1)};
}

// Whether the text's figure is `exact` rounded to the digits it shows.
bool RoundsTo(const ShownFigure& shown, double exact) {
    if (exact == 0) return shown.value == 0;
    const double unit =
        std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - (shown.digits - 1));
    return std::fabs(shown.value - exact) <= unit / 2 * (1 + 1e-9) + 1e-15;
}

enum class Shown { Words, Figure };
enum class History { BuiltIn, SameDraw };

struct AgreeCase {
    const char* name;
    History history;
    std::vector<std::string> arguments;
    const char* pointer;  // in the JSON
    const char* column;   // in the CSV
    int row;              // the CSV row; kEveryRow for a figure of the whole report
    const char* label;    // in the text: what stands just before it
    Shown shown;
    friend void PrintTo(const AgreeCase& row, std::ostream* os) { *os << row.name; }
};

class VerdictsAgree : public ChanceReports, public testing::WithParamInterface<AgreeCase> {};

TEST_P(VerdictsAgree, InJsonCsvAndText) {
    const AgreeCase& c = GetParam();
    if (c.history == History::SameDraw) ImportSameDraw(250);
    const Json figure = RunJson(c.arguments)[Json::json_pointer(c.pointer)];
    ASSERT_TRUE(c.shown == Shown::Words ? figure.is_string() : figure.is_number()) << figure;

    ExpectCsvCarries(c.arguments, figure, c.column, c.row);

    const RunResult text = Run(c.arguments);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    if (c.shown == Shown::Words) {
        EXPECT_NE(text.out.find(c.label + figure.get<std::string>()), std::string::npos)
            << text.out;
    } else {
        const std::optional<ShownFigure> shown = FigureAfter(text.out, c.label);
        ASSERT_TRUE(shown.has_value()) << c.label << " is not in\n" << text.out;
        EXPECT_TRUE(RoundsTo(*shown, figure.get<double>()))
            << shown->value << " is not " << figure << " rounded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, VerdictsAgree,
    testing::Values(
        AgreeCase{"FrequencyVerdict",
                  History::BuiltIn,
                  {"report", "frequency", "--span", "50"},
                  "/chance/verdict",
                  "verdict",
                  kEveryRow,
                  "; ",
                  Shown::Words},
        // The verdict's p: the chi-square and the number flags together.
        AgreeCase{"FrequencyCombinedP",
                  History::BuiltIn,
                  {"report", "frequency", "--span", "50"},
                  "/chance/combined_p",
                  "combined_p",
                  kEveryRow,
                  "together, p ",
                  Shown::Figure},
        // The expansion's p at 50 draws.
        AgreeCase{"FrequencyChiSquareP",
                  History::BuiltIn,
                  {"report", "frequency", "--span", "50"},
                  "/chance/p_value",
                  "p_value",
                  kEveryRow,
                  "df 34, p ",
                  Shown::Figure},
        // A chart of one draw has no chi-square, and says why in every format.
        AgreeCase{"ChartOfOneDrawNoChiSquare",
                  History::BuiltIn,
                  {"report", "chart", "--to", "0"},
                  "/chance/no_chi_square_reason",
                  "no_chi_square_reason",
                  kEveryRow,
                  "chance: ",
                  Shown::Words},
        AgreeCase{"FrequencyHolm",
                  History::BuiltIn,
                  {"report", "frequency", "--span", "50"},
                  "/chance/holm_min_p",
                  "holm_min_p",
                  kEveryRow,
                  "smallest p after Holm ",
                  Shown::Figure},
        // Eleven to fifteen in every draw.
        AgreeCase{"FrequencyUnfair",
                  History::SameDraw,
                  {"report", "frequency"},
                  "/chance/verdict",
                  "verdict",
                  kEveryRow,
                  "; ",
                  Shown::Words},
        // 250 times the same draw: the chi-square's p is far below the expansion's floor,
        // and each format says it is a bound.
        AgreeCase{"FrequencyChiSquareBound",
                  History::SameDraw,
                  {"report", "frequency"},
                  "/chance/p_value",
                  "p_value",
                  kEveryRow,
                  "df 34, p below ",
                  Shown::Figure},
        AgreeCase{"ChartVerdict",
                  History::BuiltIn,
                  {"report", "chart"},
                  "/chance/verdict",
                  "verdict",
                  kEveryRow,
                  "; ",
                  Shown::Words},
        AgreeCase{"ChartCombinedP",
                  History::BuiltIn,
                  {"report", "chart"},
                  "/chance/combined_p",
                  "combined_p",
                  kEveryRow,
                  "together, p ",
                  Shown::Figure},
        // Number 9 is in 6 of the last 50 draws: no chi-square, the reason instead, and the
        // verdict at Holm's p.
        AgreeCase{"ConjunctionReason",
                  History::BuiltIn,
                  {"report", "conjunction", "--number", "9", "--span", "50"},
                  "/chance/no_chi_square_reason",
                  "no_chi_square_reason",
                  kEveryRow,
                  "times (sd 0.7892); ",
                  Shown::Words},
        AgreeCase{"ConjunctionHolmP",
                  History::BuiltIn,
                  {"report", "conjunction", "--number", "9", "--span", "50"},
                  "/chance/holm_min_p",
                  "holm_min_p",
                  kEveryRow,
                  "adjustment for 34, p ",
                  Shown::Figure},
        // 11 is drawn with 12 to 15 in every draw: the chi-square and the Holm p are both said.
        AgreeCase{"ConjunctionUnfairHolm",
                  History::SameDraw,
                  {"report", "conjunction", "--number", "11"},
                  "/chance/holm_min_p",
                  "holm_min_p",
                  kEveryRow,
                  "smallest companion p after Holm ",
                  Shown::Figure},
        AgreeCase{"ConjunctionUnfairVerdict",
                  History::SameDraw,
                  {"report", "conjunction", "--number", "11"},
                  "/chance/verdict",
                  "verdict",
                  kEveryRow,
                  "the companions of 11 are ",
                  Shown::Words},
        AgreeCase{"SkipsReason",
                  History::BuiltIn,
                  {"report", "skips"},
                  "/chance/no_chi_square_reason",
                  "no_chi_square_reason",
                  kEveryRow,
                  " expected; ",
                  Shown::Words},
        AgreeCase{"SkipsAllP",
                  History::BuiltIn,
                  {"report", "skips", "--span", "all"},
                  "/chance/p_value",
                  "p_value",
                  kEveryRow,
                  ", p ",
                  Shown::Figure},
        AgreeCase{"OverdueLongest",
                  History::BuiltIn,
                  {"report", "overdue"},
                  "/chance/p_longest",
                  "p_longest",
                  kEveryRow,
                  "fair history with chance ",
                  Shown::Figure},
        AgreeCase{"TrendWholeWalk",
                  History::BuiltIn,
                  {"report", "trend"},
                  "/chance/simultaneous_band",
                  "simultaneous_band",
                  kEveryRow,
                  "(2 sd, pointwise) and +-",
                  Shown::Figure},
        AgreeCase{"TrendPointwiseLeaves",
                  History::BuiltIn,
                  {"report", "trend"},
                  "/chance/pointwise_leaves",
                  "pointwise_leaves",
                  kEveryRow,
                  "leaves it somewhere with chance ",
                  Shown::Figure},
        AgreeCase{"TrendWholeWalkLeaves",
                  History::BuiltIn,
                  {"report", "trend"},
                  "/chance/simultaneous_leaves",
                  "simultaneous_leaves",
                  kEveryRow,
                  "a fair walk leaves it with chance ",
                  Shown::Figure},
        AgreeCase{"CheckCaveat",
                  History::BuiltIn,
                  {"check", "1", "2", "3", "4", "5"},
                  "/chance/caveat",
                  "caveat",
                  kEveryRow,
                  "p 0.43); ",
                  Shown::Words},
        AgreeCase{"FairnessOverall",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/overall/verdict",
                  "overall_verdict",
                  kEveryRow,
                  "overall: ",
                  Shown::Words},
        AgreeCase{"FairnessOverallP",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/overall/p",
                  "overall_p",
                  kEveryRow,
                  "tests of this report, p ",
                  Shown::Figure},
        AgreeCase{"FairnessOverallSe",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/overall/standard_error",
                  "overall_standard_error",
                  kEveryRow,
                  "(simulated, SE ",
                  Shown::Figure},
        AgreeCase{"FairnessMethod",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/overall/method",
                  "overall_method",
                  kEveryRow,
                  "method: ",
                  Shown::Words},
        // The last 50 draws, row 3: number 7 and its p adjusted for the whole report.
        AgreeCase{"FairnessSpan50Words",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/spans/3/verdict",
                  "verdict",
                  3,
                  "",
                  Shown::Words},
        AgreeCase{"FairnessSpan50AdjustedP",
                  History::BuiltIn,
                  {"report", "fairness"},
                  "/spans/3/adjusted_p",
                  "adjusted_p",
                  3,
                  "in 50 draws; adjusted for everything this report tests, p ",
                  Shown::Figure},
        AgreeCase{"FairnessUnfair",
                  History::SameDraw,
                  {"report", "fairness"},
                  "/overall/verdict",
                  "overall_verdict",
                  kEveryRow,
                  "overall: ",
                  Shown::Words},
        AgreeCase{"BacktestVerdict",
                  History::BuiltIn,
                  {"backtest", "hot"},
                  "/verdict",
                  "verdict",
                  kEveryRow,
                  "(exact); ",
                  Shown::Words},
        AgreeCase{"BacktestP",
                  History::BuiltIn,
                  {"backtest", "hot"},
                  "/p",
                  "p",
                  kEveryRow,
                  ", p ",
                  Shown::Figure},
        AgreeCase{"BacktestEnvelope",
                  History::BuiltIn,
                  {"backtest", "hot"},
                  "/envelope/0",
                  "envelope_low",
                  kEveryRow,
                  "mean lies in ",
                  Shown::Figure},
        AgreeCase{"BacktestBetter",
                  History::SameDraw,
                  {"backtest", "repeat", "--from", "1"},
                  "/verdict",
                  "verdict",
                  kEveryRow,
                  "(exact); ",
                  Shown::Words},
        // Cold, row 1: its verdict follows its Holm-adjusted p.
        AgreeCase{"BacktestAllVerdict",
                  History::BuiltIn,
                  {"backtest", "all"},
                  "/rules/1/verdict",
                  "verdict",
                  1,
                  "20261223  ",
                  Shown::Words},
        AgreeCase{"BacktestAllEnvelope",
                  History::BuiltIn,
                  {"backtest", "all"},
                  "/rules/0/envelope/0",
                  "envelope_low",
                  0,
                  "mean lies in ",
                  Shown::Figure}),
    [](const auto& info) { return std::string(info.param.name); });

// On the built-in history number 7 is in none of the last 50 draws. A fair game shows some
// number absent that long in about 1 history of 64 (the overdue report's exact chance, 0.0156),
// and among everything the report tests that is not notable: the report is consistent with a
// fair draw, and the span's row names number 7 with its adjusted p, never a verdict of its own.
TEST_F(ChanceReports, FairnessOnTheBuiltInHistoryIsOneFairVerdict) {
    const Json report = RunJson({"report", "fairness"});
    const Json& overall = report["overall"];
    EXPECT_EQ(overall["fair"], true);
    EXPECT_GE(overall["p"].get<double>(), 0.05);
    EXPECT_EQ(overall["verdict"].get<std::string>().rfind(
                  "consistent with a fair draw at the 5% level: adjusted for all 18 tests", 0),
              0u)
        << overall["verdict"];
    EXPECT_GT(overall["standard_error"].get<double>(), 0.0);
    const Json& last50 = report["spans"][3];
    ASSERT_EQ(last50["span"], 50);
    EXPECT_EQ(last50["holm_flagged"], Json::parse("[7]"));
    EXPECT_EQ(last50["notable"], "numbers");
    EXPECT_EQ(last50["notable_number"], 7);
    EXPECT_EQ(last50["notable_count"], 0);
    EXPECT_GE(last50["adjusted_p"].get<double>(), 0.05);
    EXPECT_EQ(last50["verdict"].get<std::string>().rfind("number 7 not drawn in 50 draws; ", 0),
              0u);
    for (const Json& span : report["spans"]) {
        EXPECT_EQ(span["verdict"].get<std::string>().find("consistent"), std::string::npos)
            << span["verdict"];
        // No chi-square p is simulated, and none of these is a bound.
        EXPECT_TRUE(span["chi_square_se"].is_null()) << span["span"];
        EXPECT_EQ(span["p_value_below"], false) << span["span"];
    }

    const RunResult text = Run({"report", "fairness"});
    EXPECT_EQ(text.out.rfind("overall: consistent with a fair draw at the 5% level", 0), 0u)
        << text.out;
    EXPECT_EQ(text.out.find("not consistent"), std::string::npos) << text.out;
}

// Eleven to fifteen in every one of 250 draws: every span stands out, the report says so once,
// first, and the spans' rows say what stands out, not a verdict.
TEST_F(ChanceReports, FairnessCallsABiasedHistoryUnfairOnce) {
    ImportSameDraw(250);
    const Json report = RunJson({"report", "fairness"});
    EXPECT_EQ(report["overall"]["fair"], false);
    EXPECT_LT(report["overall"]["p"].get<double>(), 0.05);
    for (const Json& span : report["spans"]) {
        EXPECT_LT(span["adjusted_p"].get<double>(), 0.05) << span["span"];
        EXPECT_EQ(span["verdict"].get<std::string>().find("consistent"), std::string::npos)
            << span["verdict"];
    }
    const RunResult text = Run({"report", "fairness"});
    EXPECT_EQ(text.out.rfind("overall: not consistent with a fair draw at the 5% level: ", 0), 0u)
        << text.out;
    std::size_t said = 0;
    for (std::size_t at = 0; (at = text.out.find("consistent with", at)) != std::string::npos;
         ++at) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << text.out;
}

// The p values of check assume a ticket chosen before the draws. A ticket that is a stored
// draw matches it by construction: the caveat opens the report, before any figure.
TEST_F(ChanceReports, TheCheckCaveatComesFirstForATicketThatIsADraw) {
    struct Row {
        const char* name;
        std::vector<std::string> ticket;
        const char* caveatStart;
        bool first;  // the caveat opens the text, else it closes the chance line
    };
    const Row rows[] = {
        {"DrawZero",
         {"3", "16", "18", "28", "35"},
         "this ticket is draw 0 as stored: a ticket taken from the draws matches them by "
         "construction",
         true},
        // In stored order 3 16 18 28 35 too: a ticket is compared as a set.
        {"DrawZeroUnsorted",
         {"35", "28", "18", "16", "3"},
         "this ticket is draw 0 as stored:",
         true},
        {"NoDraw",
         {"1", "2", "3", "4", "5"},
         "the p values assume the ticket was chosen before these draws",
         false},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"check"};
        arguments.insert(arguments.end(), row.ticket.begin(), row.ticket.end());
        const std::string caveat = RunJson(arguments)["chance"]["caveat"];
        EXPECT_EQ(caveat.rfind(row.caveatStart, 0), 0u) << row.name << ": " << caveat;
        EXPECT_NE(caveat.find("the p values assume the ticket was chosen before these draws"),
                  std::string::npos)
            << row.name;
        const RunResult text = Run(arguments);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        const std::string firstLine = text.out.substr(0, text.out.find('\n'));
        const std::size_t lastLine = text.out.rfind('\n', text.out.size() - 2) + 1;
        const std::string closing = text.out.substr(lastLine, text.out.size() - lastLine - 1);
        if (row.first) {
            EXPECT_EQ(firstLine, caveat) << row.name;
            EXPECT_EQ(closing.find(caveat), std::string::npos) << row.name << ": said twice";
        } else {
            EXPECT_EQ(firstLine.rfind("index", 0), 0u) << row.name << ": " << firstLine;
            EXPECT_EQ(closing.substr(closing.size() - caveat.size()), caveat) << row.name;
        }
    }
}

// Number 9 over the last 200 draws: the pointwise band at step i is 2 sqrt(6 i), the whole
// walk's z sqrt(6 i) with the z in the JSON, and at the end z sqrt(1200). A fair walk of 200
// steps leaves the pointwise band somewhere in far more than 5% of walks (37-48% for such
// lengths), the whole walk's in at most 5%.
TEST_F(ChanceReports, TheTrendDrawsTheBandThatHoldsForTheWholeWalk) {
    const std::vector<std::string> arguments = {"report", "trend",   "--number",
                                                "9",      "--start", "236"};
    const Json chance = RunJson(arguments)["chance"];
    const double z = chance["simultaneous_z"];
    EXPECT_GT(z, 2.0);
    EXPECT_NEAR(chance["simultaneous_band"].get<double>(), z * std::sqrt(1200.0), 1e-9);
    EXPECT_NEAR(chance["band"].get<double>(), 2 * std::sqrt(1200.0), 1e-9);
    EXPECT_GT(chance["pointwise_leaves"].get<double>(), 0.3);
    EXPECT_LE(chance["simultaneous_leaves"].get<double>(), 0.05);
    EXPECT_GT(chance["simultaneous_leaves"].get<double>(), 0.04);

    std::vector<std::string> csvArguments = arguments;
    csvArguments.insert(csvArguments.end(), {"--format", "csv"});
    const test_support::CsvTable table = test_support::ReadCsv(Run(csvArguments).out);
    ASSERT_EQ(table.rows.size(), 200u);
    for (std::size_t i = 0; i < table.rows.size(); i += 33) {
        const double root = std::sqrt(6.0 * static_cast<double>(i + 1));
        EXPECT_NEAR(std::stod(table.At(i, "band")), 2 * root, 1e-9) << "step " << i + 1;
        EXPECT_NEAR(std::stod(table.At(i, "whole_band")), z * root, 1e-9) << "step " << i + 1;
    }
    const RunResult text = Run(arguments);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "step  index  value  pointwise_2sd  whole_walk");
    EXPECT_NE(text.out.find("holds step by step only"), std::string::npos) << text.out;
}

// The overdue column is the tail for one number chosen in advance, and says so by its name in
// the text and the CSV, and by the meaning JSON carries beside its "tail".
TEST_F(ChanceReports, TheOneNumberGapColumnSaysWhatItIs) {
    const RunResult text = Run({"report", "overdue"});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "number  score          gap  p_gap_one");
    const std::string meaning = RunJson({"report", "overdue"})["chance"]["tail_meaning"];
    EXPECT_EQ(meaning.rfind("p_gap_one: the chance of a gap this long for one number chosen", 0),
              0u)
        << meaning;
    EXPECT_NE(text.out.find("\n" + meaning + "\n"), std::string::npos) << text.out;
    // --seed is taken and changes nothing: every figure is exact.
    Json seeded = RunJson({"report", "overdue", "--seed", "7"});
    Json plain = RunJson({"report", "overdue"});
    seeded["chance"].erase("seed");
    plain["chance"].erase("seed");
    EXPECT_EQ(seeded, plain);
}

// A chi-square p beyond the expansion's floor is a bound in every format: the text says
// "below", JSON and CSV give the floor with p_value_below true; the last ten draws are exact
// however far out (the same draw ten times: C(35, 5)^-9).
TEST_F(ChanceReports, FairnessSaysWhereAChiSquarePIsABound) {
    ImportSameDraw(250);
    const Json report = RunJson({"report", "fairness"});
    for (const Json& span : report["spans"]) {
        const bool exact = span["span"] == 10;
        EXPECT_EQ(span["p_value_below"], !exact) << span["span"];
        if (exact) {
            EXPECT_NEAR(span["p_value"].get<double>() / std::pow(324632.0, -9), 1.0, 1e-9);
        } else {
            EXPECT_EQ(span["p_value"].get<double>(), 1e-4) << span["span"];
        }
    }
    const RunResult text = Run({"report", "fairness"});
    EXPECT_NE(text.out.find("below 1e-04"), std::string::npos) << text.out;
    const RunResult csv = Run({"report", "fairness", "--format", "csv"});
    const test_support::CsvTable table = test_support::ReadCsv(csv.out);
    EXPECT_EQ(table.At(0, "p_value_below"), "true");
    EXPECT_EQ(table.At(5, "p_value_below"), "false");
}

// A p is shown with the digits its method supports: an exact one with two significant digits
// from 0.1 up and three below, a simulated one with its standard error.
TEST_F(ChanceReports, APIsShownWithTheDigitsItsMethodSupports) {
    // Number 1 in the last 200 draws: scipy.stats.binomtest(35, 200, 1/7).pvalue = 0.18948.
    const RunResult frequency = Run({"report", "frequency"});
    const std::size_t second = frequency.out.find('\n') + 1;
    std::istringstream number1(
        frequency.out.substr(second, frequency.out.find('\n', second) - second));
    const std::vector<std::string> cells{std::istream_iterator<std::string>(number1), {}};
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "35", "28.57", "4.949", "1.299", "0.19"}));
    // Ticket 3 16 18 28 35 is draw 0: binomtest(1, 436, hypergeom(35, 5, 5).pmf(5)) = 0.0013422.
    const RunResult check = Run({"check", "3", "16", "18", "28", "35"});
    EXPECT_NE(check.out.find("(sd 0.03665, p 0.00134)"), std::string::npos) << check.out;
    // The chi-square of the last 200 draws (chi-square 34.45): 0.4479 (SE 0.0005) in 10^6
    // seeded fair histories, the tail that was simulated when the program was built before the
    // expansion took its place; printed as the exact p it is within 0.001 of.
    EXPECT_NE(frequency.out.find("chi-square 34.45, df 34, p 0.45;"), std::string::npos)
        << frequency.out;
    const Json chance = RunJson({"report", "frequency"})["chance"];
    EXPECT_NEAR(chance["p_value"].get<double>(), 0.4479, 0.0015);
    EXPECT_TRUE(chance["chi_square_se"].is_null());
    EXPECT_EQ(chance["p_value_below"], false);
    const RunResult chart = Run({"report", "chart"});
    EXPECT_EQ(chart.out.find("simulated"), std::string::npos) << chart.out;
}

// Each report's --help names its chance columns and says what its verdict means.
struct HelpCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> phrases;  // each in the help, its blanks and line ends as one blank
    friend void PrintTo(const HelpCase& row, std::ostream* os) { *os << row.name; }
};

class ChanceHelp : public ChanceReports, public testing::WithParamInterface<HelpCase> {};

TEST_P(ChanceHelp, NamesEveryColumnAndWhatTheVerdictMeans) {
    const RunResult help = Run(GetParam().arguments);
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::string flat;
    for (char c : help.out) {
        const bool blank = c == ' ' || c == '\n';
        if (blank && (flat.empty() || flat.back() == ' ')) continue;
        flat += blank ? ' ' : c;
    }
    for (const std::string& phrase : GetParam().phrases) {
        EXPECT_NE(flat.find(phrase), std::string::npos) << phrase << "\nin\n" << help.out;
    }
}

const std::vector<std::string> kCountHelp = {
    "expected, sd",
    " z ",
    "p the chance that a fair draw gives one number, chosen before looking",
    "chi_square, df, p_value",
    "p_value_below",
    "no_chi_square_reason",
    "chi_square_se",
    "beyond_2sd",
    "holm_min_p",
    "combined_p",
    "Verdict: \"consistent with a fair draw at the 5% level\" means that counts like these are "
    "common in a fair draw.",
    "not proof that the game is biased"};

INSTANTIATE_TEST_SUITE_P(
    Reports, ChanceHelp,
    testing::Values(
        HelpCase{"Frequency", {"report", "frequency", "--help"}, kCountHelp},
        HelpCase{"Chart", {"report", "chart", "--help"}, kCountHelp},
        HelpCase{"Conjunction",
                 {"report", "conjunction", "--help"},
                 {"expected, sd", "z, p", "chi_square, df, p_value", "p_value_below",
                  "no_chi_square_reason", "holm_min_p", "notable_companion", "combined_p",
                  "Verdict: \"no companion of N stands out at the 5% level\" means"}},
        HelpCase{"Skips",
                 {"report", "skips", "--help"},
                 {"e+0 .. e+9", "counted exactly as the table counts them", "mean_skip",
                  "expected_mean_skip", "over all draws only (--span all)", "no_chi_square_reason",
                  "There is no verdict"}},
        HelpCase{"Overdue",
                 {"report", "overdue", "--help"},
                 {"p_gap_one the chance of a gap this long for ONE number chosen before looking",
                  "longest_gap, p_longest", "does not make a number due",
                  "--seed is kept for scripts and changes nothing",
                  "changes nothing any more (nothing is simulated)"}},
        HelpCase{"Regression",
                 {"report", "regression", "--help"},
                 {"p_slope", "rank-sum", "There is no verdict"}},
        HelpCase{"Trend",
                 {"report", "trend", "--help"},
                 {"band (pointwise_2sd)", "holds step by step only", "whole_band (whole_walk)",
                  "There is no verdict"}},
        HelpCase{"Fairness",
                 {"report", "fairness", "--help"},
                 {"chi_square, df, p_value", "p_value_below", "chi_square_se", "flagged, numbers_p",
                  "notable_number", "overlap_mean", "adjusted_p", "overall_*",
                  "it is never a verdict of its own",
                  "Verdict: \"consistent with a fair draw at the 5% level\" means that the "
                  "report's 18 tests together"}},
        HelpCase{"Check",
                 {"check", "--help"},
                 {"tier_expected, tier_p", "expected_N, sd_N, p_N", "caveat",
                  "the p values assume the ticket was chosen before the draws"}},
        HelpCase{"Backtest",
                 {"backtest", "--help"},
                 {"matches, expected", "mean, z, p", "p_holm", "envelope_low, _high",
                  "envelope_coverage", "envelope_level",
                  "Verdict: \"not shown to be better (p 0.86)\" means", "finding"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
