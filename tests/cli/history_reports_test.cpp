/*
 * Runs the program's draw, calendar and frequency reports as a user would and compares them with
 * known values of the built-in history. The report tests go through RunJson, which demands a clean
 * exit and a silent stderr before handing back the parsed report; the command line tests call
 * RunKelvara directly, since they look at text, CSV, help and version output. No test depends on
 * another's result.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_kelvara.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using Json = nlohmann::json;

// The history path names no existing file, so the program falls back on its built-in draws and a
// stored history cannot shift the expected counts.
Json RunJson(const std::vector<std::string>& arguments) {
    auto args = arguments;
    args.push_back("--format");
    args.push_back("json");
    const auto result = RunKelvara(args, {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return Json::parse(result.out);
}

TEST(ReportDraws, AllBuiltInDrawsInStoredOrder) {
    const Json report = RunJson({"report", "draws"});
    EXPECT_EQ(report["draw_count"], 436);
    ASSERT_EQ(report["draws"].size(), 436u);
    EXPECT_EQ(report["draws"][0],
              Json::parse(R"({"index":0,"date":"1994-11-18","date_text":"Friday November 18, 1994",
                              "numbers":[3,16,18,28,35]})"));
    // Held unsorted, 34 before 29: a report that sorted its numbers would fail here.
    EXPECT_EQ(report["draws"][64]["numbers"], Json::parse("[5,19,26,34,29]"));
    EXPECT_EQ(report["draws"][435]["date_text"], "Wednesday February 26, 1997");
}

TEST(ReportDraws, Range) {
    const Json report = RunJson({"report", "draws", "--from", "100", "--to", "101"});
    // Both ends of the range are included, so 100 to 101 gives two draws.
    ASSERT_EQ(report["draws"].size(), 2u);
    EXPECT_EQ(report["draws"][0]["date"], "1995-11-02");
    EXPECT_EQ(report["draws"][0]["date_text"], "Thursday November  2, 1995");
}

TEST(ReportCalendar, RunsOnPastTheNewestDraw) {
    const Json report = RunJson({"report", "calendar", "--from", "0", "--to", "1999"});
    ASSERT_EQ(report["dates"].size(), 2000u);
    // The newest stored index is 435, so this date is worked out past the data. Its span counts
    // from index 0, hence 437 draws.
    EXPECT_EQ(report["dates"][436],
              Json::parse(R"J({"index":436,"weekday":"Thursday","day":27,"month":2,"year":1997,
                              "date_text":"Thursday February 27, 1997",
                              "span_text":"Thursday February 27, 1997    (437 Draws)"})J"));
    // One draw takes the singular, and the padding starts the bracket in the same column as above.
    EXPECT_EQ(report["dates"][0]["span_text"], "Friday November 18, 1994      (1 Draw)");
}

TEST(ReportFrequency, LastTenDraws) {
    const Json report = RunJson({"report", "frequency", "--span", "10"});
    EXPECT_EQ(report["span"], 10);
    ASSERT_EQ(report["counts"].size(), 35u);
    int total = 0;
    for (const auto& c : report["counts"]) total += c.get<int>();
    // Ten draws of five numbers each.
    EXPECT_EQ(total, 50);
    EXPECT_EQ(report["lowest"], 0);
    EXPECT_EQ(report["highest"], 4);
}

TEST(ReportFrequency, DefaultSpanIs200) {
    const Json report = RunJson({"report", "frequency"});
    EXPECT_EQ(report["span"], 200);
    EXPECT_EQ(report["counts"][0], 35);
    EXPECT_EQ(report["lowest"], 18);
    EXPECT_EQ(report["highest"], 40);
}

TEST(CommandLine, TextAndCsvFormats) {
    const auto text = RunKelvara({"report", "draws", "--to", "1"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("Friday November 18, 1994"), std::string::npos);
    const auto csv = RunKelvara({"report", "draws", "--to", "0", "--format", "csv"});
    // The date text is quoted because it holds a comma; draw_count stays the whole history's 436
    // although one row is asked for.
    EXPECT_EQ(csv.out,
              "index,date,date_text,n1,n2,n3,n4,n5,draw_count\n"
              "0,1994-11-18,\"Friday November 18, 1994\",3,16,18,28,35,436\n");
}

TEST(CommandLine, HelpAndVersion) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"report", "--help"}, {"report", "frequency", "--help"}}) {
        const auto result = RunKelvara(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("Usage"), std::string::npos);
    }
    const auto version = RunKelvara({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(version.out.rfind("kelvara ", 0), 0u);
}

}  // namespace
}  // namespace kelvara
