// The chance figures of every report, report fairness and backtest, as a user calls them.
// Expected figures were computed once with SciPy 1.10 (Debian's python3-scipy).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "csv_table.h"
#include "own_history.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
// Ordered, so that the tests see the fields in the order they are written.
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Each test runs on a folder of its own: its data and runtime directories and its history,
// which the environment names.
class ChanceReports : public test_support::OwnHistoryTest {
  protected:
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
    // A history of `count` draws, each the same five numbers.
    void ImportSameDraw(int count) {
        std::string csv;
        for (int i = 0; i < count; ++i) csv += "11;12;13;14;15\n";
        Import("same.csv", csv);
    }

    std::vector<std::string> m_environment;
};

struct ShapeCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> todaysFields;  // still there
    std::vector<std::string> chanceFields;  // in "chance", in this order
    friend void PrintTo(const ShapeCase& row, std::ostream* os) { *os << row.name; }
};

class ChanceShapes : public ChanceReports, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ChanceShapes, AddTheChanceObjectAfterTodaysFields) {
    const Json report = RunJson(GetParam().arguments);
    for (const std::string& field : GetParam().todaysFields) {
        EXPECT_TRUE(report.contains(field)) << field;
    }
    ASSERT_TRUE(report.contains("chance"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : report["chance"].items()) keys.push_back(key);
    EXPECT_EQ(keys, GetParam().chanceFields);
    EXPECT_EQ(report.items().begin().key(), GetParam().todaysFields.front());
}

const std::vector<std::string> kCountChance = {"expected",   "sd",     "z",       "p",
                                               "chi_square", "df",     "p_value", "beyond_2sd",
                                               "holm_min_p", "verdict"};

INSTANTIATE_TEST_SUITE_P(
    Reports, ChanceShapes,
    testing::Values(
        ShapeCase{"Frequency",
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
                  {"expected", "sd", "z", "p", "chi_square", "df", "p_value"}},
        ShapeCase{"Skips",
                  {"report", "skips", "--span", "all"},
                  {"number", "span", "draw_count", "cells"},
                  {"expected", "mean_skip", "expected_mean_skip", "chi_square", "df", "p_value"}},
        ShapeCase{"Overdue",
                  {"report", "overdue"},
                  {"scores", "range"},
                  {"gaps", "tail", "longest_gap", "p_longest", "seed", "simulations"}},
        ShapeCase{"Trend",
                  {"report", "trend", "--start", "100"},
                  {"number", "start", "span", "plotted", "end", "start_text", "end_text", "values"},
                  {"p", "band"}},
        ShapeCase{"Check",
                  {"check", "1", "2", "3", "4", "5"},
                  {"numbers", "matches", "draws"},
                  {"expected", "sd", "p"}}),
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
                "beyond_2sd_observed,beyond_2sd_expected,holm_min_p,verdict",
                "1,35,28.57,4.949,1.299,0.1895,200,18,40"},
        // 71 of all 436: binomtest(71, 436, 1/7).
        CsvCase{"Chart",
                {"report", "chart"},
                "number,count,expected,sd,z,p,to,lowest,highest,span_text,from_text,chi_square,df,"
                "p_value,beyond_2sd_observed,beyond_2sd_expected,holm_min_p,verdict",
                "1,71,62.29,7.307,1.193,0.2442,435"},
        // The tested number has no figures of its own.
        CsvCase{"Conjunction",
                {"report", "conjunction"},
                "number,together,expected,z,p,tested_number,span,drawn,lowest,highest,sd,"
                "chi_square,df,p_value",
                "1,0,,,,1,200,35"},
        // The last 200 of 436 draws: cell g expects (436 - max(236, g + 1)) (6/7)^g / 49 plus
        // (6/7)^g / 7 for the skip after the last appearance (g >= 1), in exact fractions.
        CsvCase{"Skips",
                {"report", "skips"},
                "skips,+0,+1,+2,+3,+4,+5,+6,+7,+8,+9,e+0,e+1,e+2,e+3,e+4,e+5,e+6,e+7,e+8,e+9,"
                "number,span,draw_count,mean_skip,expected_mean_skip,chi_square,df,p_value",
                "0,5,4,5,4,6,1,1,1,3,4,4.082,3.621,3.104,2.66,2.28,1.955,1.675,1.436,1.231,1.055"},
        // Number 1 last drawn 4 draws back: (6/7)^4.
        CsvCase{"Overdue",
                {"report", "overdue"},
                "number,score,gap,p_gap,range,longest_gap,p_longest,seed,simulations",
                "1,0.09666666667,4,0.5398"},
        // Step 1 of a fair walk: 2 sqrt(6).
        CsvCase{"Trend",
                {"report", "trend"},
                "step,index,value,band,number,start,span,plotted,end,start_text,end_text,"
                "end_value,p,end_band",
                "1,0,-1,4.899"},
        // Draw 0 itself: 436 x hypergeom(35, 5, 5).pmf(5), binomtest(1, 436, that pmf).
        CsvCase{"Check",
                {"check", "3", "16", "18", "28", "35"},
                "index,date_text,numbers,matched,tier_expected,tier_p,ticket,matches_5,matches_4,"
                "matches_3,matches_2,draw_count,expected_5,expected_4,expected_3,expected_2,sd_5,"
                "sd_4,sd_3,sd_2,p_5,p_4,p_3,p_2",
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
                                              "holm_flagged", "overlap", "verdict"}));
    const RunResult csv = Run({"report", "fairness", "--format", "csv"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "span,draws,chi_square,df,p_value,holm_flagged,overlap_mean,overlap_z,overlap_p,"
              "verdict,overlap_expected");
}

TEST_F(ChanceReports, BacktestShapesForOneRuleAndForAll) {
    const Json hot = RunJson({"backtest", "hot", "--span", "10", "--seed", "3"});
    std::vector<std::string> keys;
    for (const auto& [key, value] : hot.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"rule", "from", "tickets", "matches", "expected",
                                              "mean", "expected_mean", "z", "p", "envelope", "seed",
                                              "simulations", "verdict"}));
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

constexpr int kEveryRow = -1;

class CsvCarriesTheJson : public ChanceReports, public testing::WithParamInterface<CsvJsonCase> {};

TEST_P(CsvCarriesTheJson, FigureForFigure) {
    const CsvJsonCase& c = GetParam();
    const Json figure = RunJson(c.arguments)[Json::json_pointer(c.pointer)];
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--format", "csv"});
    const RunResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const test_support::CsvTable table = test_support::ReadCsv(result.out);
    ASSERT_TRUE(table.Column(c.column).has_value()) << result.out.substr(0, result.out.find('\n'));
    ASSERT_GT(static_cast<int>(table.rows.size()), c.row);
    const std::string expected = figure.is_string() ? figure.get<std::string>()
                                 : figure.is_null() ? std::string()
                                                    : figure.dump();
    const std::size_t first = c.row == kEveryRow ? 0 : static_cast<std::size_t>(c.row);
    const std::size_t end = c.row == kEveryRow ? table.rows.size() : first + 1;
    for (std::size_t row = first; row < end; ++row) {
        EXPECT_EQ(table.At(row, c.column), expected) << "row " << row;
    }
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

}  // namespace
}  // namespace kelvara
