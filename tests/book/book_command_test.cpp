// kelvara book, as a user runs it: the page parsed by a real HTML parser, every figure read
// back out of its chart and set against `kelvara report ... --format json`, the bands against
// SciPy, the data block against the reports, the history's name escaped, and the output
// written as every output of the program is.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart_reading.h"
#include "html_tree.h"
#include "run_kelvara.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::AxisDirection;
using test_support::HtmlDocument;
using test_support::HtmlNode;
using test_support::ReadBars;
using test_support::RunKelvara;
using test_support::RunResult;

// A fixed moment for the page's "made" (SOURCE_DATE_EPOCH), so that two runs write one page.
const std::string kEpoch = "SOURCE_DATE_EPOCH=1000000000";
const std::string kEpochText = "2001-09-09T01:46:40Z";

const std::vector<std::string> kSections = {"how-to-read", "frequency",  "chart", "skips",
                                            "overdue",     "regression", "trend", "conjunction",
                                            "fairness",    "backtest"};
const std::vector<std::string> kFigures = {
    "frequency-200", "frequency-100",      "frequency-50",  "frequency-25", "frequency-10",
    "chart-counts",  "skips-mean",         "skips-number",  "overdue-gaps", "regression-slopes",
    "trend-walk",    "conjunction-counts", "backtest-range"};

// Draws of a history made by a fixed generator, on the schedule's days: `index,n1..n5`.
std::string MadeHistoryCsv(int draws, std::uint32_t seed) {
    std::string csv = "index,n1,n2,n3,n4,n5\n";
    std::uint32_t state = seed;
    for (int i = 0; i < draws; ++i) {
        std::vector<int> numbers;
        while (numbers.size() < 5) {
            state = state * 1103515245U + 12345U;
            const int n = static_cast<int>((state >> 16) % 35) + 1;
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
        }
        std::sort(numbers.begin(), numbers.end());
        csv += std::to_string(i);
        for (int n : numbers) csv += "," + std::to_string(n);
        csv += "\n";
    }
    return csv;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << file;
}

// The page's data block, parsed.
json DataBlock(const HtmlDocument& page) {
    const std::optional<HtmlNode> block = page.Root().ById("kelvara-data");
    EXPECT_TRUE(block.has_value());
    if (!block) return json();
    EXPECT_EQ(block->Tag(), "script");
    EXPECT_EQ(block->Attribute("type"), "application/json");
    return json::parse(block->RawText());
}

// The data block's report of a section (the first, for skips).
const json& EntryOf(const json& data, const std::string& section) {
    for (const json& entry : data["reports"]) {
        if (entry["section"] == section) return entry;
    }
    ADD_FAILURE() << "no report of " << section;
    static const json kNone;
    return kNone;
}

HtmlNode Svg(const HtmlDocument& page, const std::string& figure) {
    const std::optional<HtmlNode> node = page.Root().ById(figure);
    EXPECT_TRUE(node.has_value()) << "no figure " << figure;
    return node ? node->First("svg") : page.Root();
}

// A history in a folder of its own, and its report book.
class BookTest : public testing::Test {
  protected:
    RunResult Kelvara(std::vector<std::string> arguments,
                      const test_support::ChildSetup& setup = {}) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        return RunKelvara(arguments, {kEpoch}, setup);
    }
    json Report(std::vector<std::string> command) {
        command.insert(command.begin(), {"--format", "json"});
        const RunResult result = Kelvara(command);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.exitCode == 0 ? json::parse(result.out) : json();
    }
    void Import(const std::string& csv) {
        const fs::path file = m_folder.Path() / "made.csv";
        WriteFile(file, csv);
        const RunResult imported = Kelvara({"import", file.string()});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }
    // Writes the book and parses it.
    std::unique_ptr<HtmlDocument> Book(std::vector<std::string> options = {}) {
        const fs::path page = m_folder.Path() / "book.html";
        std::vector<std::string> arguments = {"book", "--output", page.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const RunResult result = Kelvara(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        m_page = test_support::ReadBytes(page.string());
        return std::make_unique<HtmlDocument>(m_page);
    }

    test_support::TempFolder m_folder;
    // No file there: the built-in history.
    fs::path m_history = m_folder.Path() / "history.sqlite3";
    std::string m_page;
};

// No two elements of the page share an id: a fragment link, aria-labelledby and a script reading
// the page all find one element by it.
void ExpectEveryIdOnce(const HtmlDocument& page) {
    std::map<std::string, int> seen;
    for (const HtmlNode& element : page.Root().All())
        if (const auto id = element.Attribute("id")) ++seen[*id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "id " << id;
}

TEST_F(BookTest, ParsesWithoutAnErrorAndHoldsEverySectionInOrder) {
    const auto page = Book();
    EXPECT_TRUE(page->HasDoctype());
    EXPECT_EQ(page->ParseErrors(), 0);
    const HtmlNode root = page->Root();
    EXPECT_EQ(root.Attribute("lang"), "en");
    std::vector<std::string> sections;
    for (const HtmlNode& section : root.First("main").Children()) {
        ASSERT_EQ(section.Tag(), "section");
        sections.push_back(section.Attribute("id").value_or(""));
        const HtmlNode heading = section.Children().front();
        EXPECT_EQ(heading.Tag(), "h2");
        EXPECT_EQ(section.Attribute("aria-labelledby"), heading.Attribute("id"));
        EXPECT_FALSE(heading.Text().empty());
    }
    EXPECT_EQ(sections, kSections);
    ExpectEveryIdOnce(*page);
    const HtmlNode how = *root.ById("how-to-read");
    EXPECT_NE(how.First("p").Text().find("95"), std::string::npos);
}

// Every figure of the page whole: its caption numbered in order, an SVG that scales with a
// title, a description and its figure mark, and its table inside <details> with a row for
// every bar. Gives the figures' ids in order.
std::vector<std::string> ExpectEveryFigureWhole(const HtmlDocument& page) {
    std::vector<std::string> figures;
    int number = 0;
    for (const HtmlNode& figure : page.Root().All("figure")) {
        ++number;
        const std::string id = figure.Attribute("id").value_or("");
        figures.push_back(id);
        SCOPED_TRACE(id);
        const std::vector<HtmlNode> parts = figure.Children();
        EXPECT_EQ(parts.size(), 3U);
        if (parts.size() != 3U) continue;
        EXPECT_EQ(parts[0].Tag(), "figcaption");
        EXPECT_EQ(parts[0].Text().rfind("Figure " + std::to_string(number) + ". ", 0), 0U);
        const HtmlNode svg = figure.First("svg");
        EXPECT_TRUE(svg.InSvg());
        EXPECT_EQ(svg.Attribute("role"), "img");
        // It scales with its figure: a viewBox and no size of its own.
        EXPECT_EQ(svg.Attribute("viewBox"), "0 0 640 300");
        EXPECT_FALSE(svg.Attribute("width").has_value());
        const HtmlNode title = svg.Children()[0];
        const HtmlNode desc = svg.Children()[1];
        EXPECT_EQ(title.Tag(), "title");
        EXPECT_EQ(desc.Tag(), "desc");
        EXPECT_EQ(svg.Attribute("aria-labelledby"),
                  title.Attribute("id").value_or("?") + " " + desc.Attribute("id").value_or("?"));
        EXPECT_GT(title.Text().size(), 20U);
        EXPECT_NE(desc.Text().find("expects"), std::string::npos) << desc.Text();
        EXPECT_NE(svg.WithClass("text", "figure-mark").front().Text(), "")
            << "the mark that ties the chart to its caption on paper";
        EXPECT_EQ(svg.WithClass("text", "figure-mark").front().Text(),
                  "Fig. " + std::to_string(number));
        EXPECT_EQ(parts[2].Tag(), "details");
        EXPECT_EQ(parts[2].First("summary").Tag(), "summary");
        const HtmlNode table = parts[2].First("table");
        EXPECT_FALSE(table.First("thead").All("th").empty());
        // Every bar has its tooltip, and a row of its own in the table.
        const auto bars = ReadBars(svg);
        for (const auto& bar : bars) EXPECT_FALSE(bar.title.empty());
        if (id != "trend-walk") {
            EXPECT_GE(table.First("tbody").All("tr").size(), bars.size());
        }
    }
    return figures;
}

TEST_F(BookTest, EveryChartIsAFigureWithItsTitleDescriptionCaptionAndTable) {
    const auto page = Book();
    EXPECT_EQ(ExpectEveryFigureWhole(*page), kFigures);
}

// The figures of every chart, read off its axis, are the figures the reports print.
TEST_F(BookTest, BarsAreTheReportsFigures) {
    const auto page = Book();
    const json data = DataBlock(*page);
    const std::string number = std::to_string(data["book"]["number"].get<int>());

    const auto expectCounts = [&](const std::string& figure, const json& counts, int leftOut) {
        SCOPED_TRACE(figure);
        const auto bars = ReadBars(Svg(*page, figure));
        ASSERT_EQ(bars.size(), leftOut == 0 ? 35U : 34U);
        std::size_t bar = 0;
        for (int n = 1; n <= 35; ++n) {
            if (n == leftOut) continue;
            EXPECT_EQ(bars[bar].label, std::to_string(n));
            EXPECT_NEAR(bars[bar].value, counts[n - 1].get<double>(), 0.01) << "number " << n;
            ++bar;
        }
    };
    for (const int span : {200, 100, 50, 25, 10}) {
        const json report = Report({"report", "frequency", "--span", std::to_string(span)});
        const std::string figure = "frequency-" + std::to_string(span);
        expectCounts(figure, report["counts"], 0);
        EXPECT_NEAR(*test_support::ReadExpected(Svg(*page, figure)),
                    report["chance"]["expected"].get<double>(), 0.01);
    }
    expectCounts("chart-counts", Report({"report", "chart"})["counts"], 0);
    const json conjunction = Report({"report", "conjunction", "--number", number});
    expectCounts("conjunction-counts", conjunction["counts"], std::stoi(number));
    expectCounts("overdue-gaps", Report({"report", "overdue"})["chance"]["gaps"], 0);

    const auto means = ReadBars(Svg(*page, "skips-mean"));
    ASSERT_EQ(means.size(), 35U);
    for (int n = 1; n <= 35; ++n) {
        const json skips =
            Report({"report", "skips", "--number", std::to_string(n), "--span", "all"});
        EXPECT_NEAR(means[n - 1].value, skips["chance"]["mean_skip"].get<double>(), 0.01);
    }
    const json skips = Report({"report", "skips", "--number", number, "--span", "all"});
    const HtmlNode cellsSvg = Svg(*page, "skips-number");
    const auto cells = ReadBars(cellsSvg);
    ASSERT_EQ(cells.size(), 100U);
    const auto expected = test_support::ReadPoints(cellsSvg, "polyline", "expected-curve");
    ASSERT_EQ(expected.size(), 100U);
    const auto axis = test_support::ReadValueAxis(cellsSvg);
    for (int s = 0; s < 100; ++s) {
        EXPECT_NEAR(cells[s].value, skips["cells"][s].get<double>(), 0.02) << "skip " << s;
        EXPECT_NEAR(axis.ValueAt(expected[s].second), skips["chance"]["expected"][s].get<double>(),
                    0.02);
        EXPECT_NEAR(expected[s].first, cells[s].middle, 0.02);
    }

    const json regression = Report({"report", "regression", "--number", number});
    const auto slopes = ReadBars(Svg(*page, "regression-slopes"));
    ASSERT_EQ(slopes.size(), 5U);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(slopes[k].label, std::to_string(regression["spans"][k]["span"].get<int>()));
        EXPECT_NEAR(slopes[k].value, regression["spans"][k]["slope"].get<double>() * 1000, 0.01);
    }

    const json trend =
        Report({"report", "trend", "--number", number, "--start",
                std::to_string(EntryOf(data, "trend")["report"]["start"].get<int>())});
    const HtmlNode trendSvg = Svg(*page, "trend-walk");
    const auto walk = test_support::ReadPoints(trendSvg, "polyline", "walk");
    ASSERT_EQ(walk.size(), trend["values"].size());
    const auto trendAxis = test_support::ReadValueAxis(trendSvg);
    for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_NEAR(trendAxis.ValueAt(walk[i].second), trend["values"][i].get<double>(), 0.05);
    }

    const json backtest = Report({"backtest", "all"});
    const HtmlNode rangeSvg = Svg(*page, "backtest-range");
    const auto valueAxis = test_support::ReadValueAxis(rangeSvg, AxisDirection::Horizontal);
    const auto dots = rangeSvg.WithClass("circle", "point");
    const auto bands = rangeSvg.WithClass("rect", "band-one");
    ASSERT_EQ(dots.size(), backtest["rules"].size());
    ASSERT_EQ(bands.size(), backtest["rules"].size());
    for (std::size_t r = 0; r < dots.size(); ++r) {
        const json& rule = backtest["rules"][r];
        EXPECT_NEAR(valueAxis.ValueAt(dots[r].Number("cx")), rule["mean"].get<double>(), 1e-4);
        EXPECT_NEAR(valueAxis.ValueAt(bands[r].Number("x")), rule["envelope"][0].get<double>(),
                    1e-4);
        EXPECT_NEAR(valueAxis.ValueAt(bands[r].Number("x") + bands[r].Number("width")),
                    rule["envelope"][1].get<double>(), 1e-4);
    }
}

// The bands of the built-in history's charts, computed once with SciPy 1.10.1 (Debian's
// python3-scipy): scipy.stats.binom(n, p), low the largest k with cdf(k - 1) <= t, high the
// smallest k with sf(k) <= t, t = 0.025 for the darker band and 0.025 / 35 (34 for companions)
// for the lighter; for gaps, the smallest g with (6/7)^(g + 1) <= 0.05 (0.05 / 35).
TEST_F(BookTest, BandsAreTheRangesSciPyGives) {
    const auto page = Book();
    struct Expected {
        std::string figure;
        double oneLow, oneHigh, allLow, allHigh;
    };
    const std::vector<Expected> table = {
        {"frequency-200", 19, 39, 14, 45}, {"frequency-100", 8, 21, 4, 26},
        {"frequency-50", 3, 12, 1, 16},    {"frequency-25", 1, 7, 0, 10},
        {"frequency-10", 0, 4, 0, 6},      {"chart-counts", 48, 77, 40, 87},
        {"overdue-gaps", 0, 19, 0, 42},    {"conjunction-counts", 1, 9, 0, 12}};
    // The conjunction's row is that of 40 draws of the tested number: number 21 of the
    // built-in history, the one that stands out most in its last 200 draws.
    const json data = DataBlock(*page);
    ASSERT_EQ(data["book"]["number"], 21);
    ASSERT_EQ(Report({"report", "conjunction", "--number", "21"})["drawn"], 40);
    for (const Expected& row : table) {
        SCOPED_TRACE(row.figure);
        const HtmlNode svg = Svg(*page, row.figure);
        const auto one = test_support::ReadBandRect(svg, "band-one");
        const auto all = test_support::ReadBandRect(svg, "band-all");
        ASSERT_TRUE(one && all);
        EXPECT_NEAR(one->low, row.oneLow, 0.01);
        EXPECT_NEAR(one->high, row.oneHigh, 0.01);
        EXPECT_NEAR(all->low, row.allLow, 0.01);
        EXPECT_NEAR(all->high, row.allHigh, 0.01);
        // A bar in the warning colour is one beyond the lighter band, and only such a bar.
        for (const auto& bar : ReadBars(svg)) {
            EXPECT_EQ(bar.outside, bar.value < row.allLow - 0.01 || bar.value > row.allHigh + 0.01)
                << bar.title;
        }
    }
    // The frequency figure's description says it in words.
    const std::string desc = Svg(*page, "frequency-200").First("desc").Text();
    EXPECT_NE(desc.find("expects 28.57 draws"), std::string::npos) << desc;
    EXPECT_NE(desc.find("19 to 39"), std::string::npos) << desc;
    EXPECT_NE(desc.find("14 to 45"), std::string::npos) << desc;
}

// The data block is the reports' JSON, each beside the command that prints it.
TEST_F(BookTest, DataBlockParsesBackToTheReports) {
    const auto page = Book();
    const json data = DataBlock(*page);
    std::map<std::string, int> sections;
    for (const json& entry : data["reports"]) {
        std::vector<std::string> command = entry["command"].get<std::vector<std::string>>();
        SCOPED_TRACE(entry["command"].dump());
        ++sections[entry["section"].get<std::string>()];
        EXPECT_EQ(Report(command), entry["report"]);
    }
    const std::map<std::string, int> expected = {
        {"frequency", 5}, {"chart", 1},       {"skips", 35},   {"overdue", 1}, {"regression", 1},
        {"trend", 1},     {"conjunction", 1}, {"fairness", 1}, {"backtest", 1}};
    EXPECT_EQ(sections, expected);
    EXPECT_EQ(data["book"]["history"]["draw_count"], 436);
    EXPECT_EQ(data["book"]["made"], kEpochText);
}

// Every verdict on the page is the report's, word for word.
TEST_F(BookTest, VerdictsAreTheReportsWordForWord) {
    const auto page = Book();
    std::map<std::string, std::string> verdicts;  // label -> words
    for (const HtmlNode& verdict : page->Root().WithClass("p", "verdict")) {
        verdicts[verdict.First("strong").Text()] =
            verdict.WithClass("span", "words").front().Text();
    }
    for (const int span : {200, 100, 50, 25, 10}) {
        const json report = Report({"report", "frequency", "--span", std::to_string(span)});
        EXPECT_EQ(verdicts["Last " + std::to_string(span) + " draws:"],
                  report["chance"]["verdict"]);
    }
    EXPECT_EQ(verdicts["From the first draw:"], Report({"report", "chart"})["chance"]["verdict"]);
    const json backtest = Report({"backtest", "all"});
    for (const json& rule : backtest["rules"]) {
        EXPECT_EQ(verdicts[rule["rule"].get<std::string>() + ":"], rule["verdict"]);
    }
    const json fairness = Report({"report", "fairness"});
    const HtmlNode table = page->Root().ById("fairness")->First("table");
    const auto rows = table.First("tbody").All("tr");
    ASSERT_EQ(rows.size(), fairness["spans"].size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].All("td").back().Text(), fairness["spans"][i]["verdict"]);
    }
    const std::string overall = verdicts["Overall:"];
    EXPECT_TRUE(overall.rfind("consistent with a fair draw at the 5% level", 0) == 0 ||
                overall.rfind("not consistent with a fair draw at the 5% level", 0) == 0)
        << overall;
}

TEST_F(BookTest, HeaderNamesTheHistoryTheProgramAndWhenTheBookWasMade) {
    const auto page = Book();
    std::map<std::string, std::string> facts;
    const HtmlNode list = page->Root().First("header").First("dl");
    const auto terms = list.All("dt");
    const auto values = list.All("dd");
    ASSERT_EQ(terms.size(), values.size());
    for (std::size_t i = 0; i < terms.size(); ++i) facts[terms[i].Text()] = values[i].Text();
    EXPECT_EQ(facts["History"], "the built-in history (no file)");
    EXPECT_EQ(facts["Draws"],
              "436, from Friday November 18, 1994 (1994-11-18) to Wednesday February 26, 1997 "
              "(1997-02-26)");
    EXPECT_EQ(facts["SHA-256"], "none (no file)");
    const RunResult version = RunKelvara({"--version"});
    EXPECT_EQ(facts["Program"] + "\n", version.out);
    EXPECT_EQ(facts["Made"], kEpochText);
    EXPECT_EQ(page->Root().First("time").Attribute("datetime"), kEpochText);
}

// Nothing on the page asks for another resource, and it runs nothing.
TEST_F(BookTest, RefersToNothingOutsideItselfAndRunsNoScript) {
    const auto page = Book();
    const HtmlNode root = page->Root();
    std::optional<std::string> policy;
    for (const HtmlNode& meta : root.First("head").All("meta")) {
        if (meta.Attribute("http-equiv") == "Content-Security-Policy")
            policy = meta.Attribute("content");
    }
    EXPECT_EQ(policy, "default-src 'none'; style-src 'unsafe-inline'");
    for (const HtmlNode& element : root.All()) {
        for (const auto& [name, value] : element.Attributes()) {
            EXPECT_TRUE(name != "src" && name != "href" && name != "xlink:href" &&
                        name != "srcset" && name != "action" && name != "poster" &&
                        name.rfind("on", 0) != 0)
                << "<" << element.Tag() << " " << name << "=\"" << value << "\">";
        }
        const std::string tag = element.Tag();
        EXPECT_TRUE(tag != "img" && tag != "link" && tag != "iframe" && tag != "object" &&
                    tag != "embed" && tag != "a" && tag != "use" && tag != "image" &&
                    tag != "base" && tag != "form")
            << "<" << tag << ">";
    }
    std::string lower = m_page;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower.find("url("), std::string::npos);
    EXPECT_EQ(lower.find("@import"), std::string::npos);
    const auto scripts = root.All("script");
    ASSERT_EQ(scripts.size(), 1U);
    EXPECT_EQ(scripts.front().Attribute("type"), "application/json");
}

// A history file named `<script>.sqlite3` (and worse) stays a name: the page parses without an
// error, holds one script (the data), and shows the name as it is.
TEST_F(BookTest, AHostileHistoryNameStaysText) {
    for (const std::string& name :
         {std::string("<script>.sqlite3"), std::string("<script>alert(1)<!--&amp;\"'.sqlite3"),
          std::string("a\xFF.sqlite3")}) {
        SCOPED_TRACE(name);
        m_history = m_folder.Path() / name;
        Import(MadeHistoryCsv(240, 7));
        const auto page = Book();
        EXPECT_EQ(page->ParseErrors(), 0);
        ASSERT_EQ(page->Root().All("script").size(), 1U);
        const std::string shown =
            name.find('\xFF') == std::string::npos ? name : std::string("a\xEF\xBF\xBD.sqlite3");
        EXPECT_EQ(page->Root().First("header").First("dd").Text(), shown);
        EXPECT_NE(page->Root().First("head").First("title").Text().find(shown), std::string::npos);
        const json data = DataBlock(*page);
        EXPECT_EQ(data["book"]["history"]["file"], shown);
        EXPECT_EQ(data["book"]["history"]["draw_count"], 240);
    }
}

TEST_F(BookTest, AStoredHistoryIsNamedWithTheSha256OfItsFile) {
    Import(MadeHistoryCsv(300, 11));
    const auto page = Book();
    const RunResult sum = test_support::RunProcess("/usr/bin/sha256sum", {m_history.string()});
    ASSERT_EQ(sum.exitCode, 0) << sum.err;
    const std::string digest = sum.out.substr(0, 64);
    EXPECT_EQ(page->Root().First("header").First("code").Text(), digest);
    EXPECT_EQ(DataBlock(*page)["book"]["history"]["sha256"], digest);
    EXPECT_EQ(page->Root().First("header").First("dd").Text(), "history.sqlite3");
}

// The number the later sections follow: the one whose count over the last 200 draws has the
// smallest p (the lower of a tie), or the one given.
TEST_F(BookTest, FollowsTheNumberThatStandsOutMostOrTheOneGiven) {
    Import(MadeHistoryCsv(300, 5));
    const json frequency = Report({"report", "frequency", "--span", "200"});
    const std::vector<double> p = frequency["chance"]["p"].get<std::vector<double>>();
    const int most = static_cast<int>(std::min_element(p.begin(), p.end()) - p.begin()) + 1;
    auto page = Book();
    EXPECT_EQ(DataBlock(*page)["book"]["number"], most);
    EXPECT_EQ(page->Root().ById("trend")->First("h2").Text(),
              "Trend of number " + std::to_string(most));

    const int other = most == 7 ? 8 : 7;
    page = Book({"--number", std::to_string(other)});
    const json data = DataBlock(*page);
    EXPECT_EQ(data["book"]["number"], other);
    EXPECT_EQ(page->Root().ById("conjunction")->First("h2").Text(),
              "Conjunction of number " + std::to_string(other));
    for (const json& entry : data["reports"]) {
        if (entry["section"] == "regression" || entry["section"] == "trend" ||
            entry["section"] == "conjunction") {
            EXPECT_EQ(entry["command"][3], std::to_string(other)) << entry["command"].dump();
            EXPECT_EQ(entry["report"]["number"], other);
        }
    }
}

TEST_F(BookTest, StandardOutputGetsThePageTheFileGets) {
    Book();
    const RunResult out = Kelvara({"book", "--output", "-"});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, m_page);
    EXPECT_EQ(out.err, "");
}

struct BadRun {
    const char* name;
    std::vector<std::string> arguments;  // after --history; OUT stands for the test's folder
    int exitCode;
    const char* says;
};

void PrintTo(const BadRun& row, std::ostream* out) {
    *out << row.name;
}

class BookRefusal : public BookTest, public testing::WithParamInterface<BadRun> {};

TEST_P(BookRefusal, ExitsWithTheReasonAndWritesNothing) {
    Import(MadeHistoryCsv(220, 3));
    const std::string before = test_support::ReadBytes(m_history.string());
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument.rfind("OUT", 0) == 0) argument = m_folder.Path().string() + argument.substr(3);
        if (argument == "HISTORY") argument = m_history.string();
    }
    const RunResult result = Kelvara(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(test_support::ReadBytes(m_history.string()), before);
    EXPECT_FALSE(fs::exists(m_folder.Path() / "book.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BookRefusal,
    testing::Values(
        BadRun{"NoOutput", {"book"}, 2, "--output"},
        BadRun{"EmptyOutput", {"book", "--output", ""}, 2, "--output"},
        BadRun{"NumberTooHigh",
               {"book", "--output", "OUT/book.html", "--number", "36"},
               2,
               "--number"},
        BadRun{"NumberZero", {"book", "--output", "OUT/book.html", "--number", "0"}, 2, "--number"},
        BadRun{"NumberNotANumber",
               {"book", "--output", "OUT/book.html", "--number", "0x7"},
               2,
               "--number"},
        BadRun{"NegativeSeed", {"book", "--output", "OUT/book.html", "--seed", "-1"}, 2, "--seed"},
        BadRun{"TheHistoryItself", {"book", "--output", "HISTORY"}, 1, "history"},
        BadRun{"NoSuchFolder",
               {"book", "--output", "OUT/missing/book.html"},
               1,
               "No such file or directory"}),
    [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

TEST_F(BookTest, AHistoryThatFailsItsChecksIsNamedAndNothingIsWritten) {
    WriteFile(m_history, "this is no database, but it is the history");
    const RunResult result =
        Kelvara({"book", "--output", (m_folder.Path() / "book.html").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(m_history.string()), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(m_folder.Path() / "book.html"));
}

// An earlier page is replaced whole, and a write that fails (a file size limit) leaves it as it
// was, with no temporary file behind.
TEST_F(BookTest, ReplacesAnEarlierPageWholeOrLeavesItAsItWas) {
    const fs::path file = m_folder.Path() / "book.html";
    WriteFile(file, std::string(500000, 'x'));
    const auto page = Book();
    EXPECT_EQ(page->ParseErrors(), 0);
    EXPECT_EQ(m_page.find("xxxx"), std::string::npos);

    WriteFile(file, "the earlier page");
    const RunResult limited = Kelvara({"book", "--output", file.string()}, [] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
    });
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_NE(limited.err.find(file.string()), std::string::npos) << limited.err;
    EXPECT_EQ(test_support::ReadBytes(file.string()), "the earlier page");
    for (const auto& entry : fs::directory_iterator(m_folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
}

// ---- Your tickets: the ledger of the history's tickets, figure for figure.

// The example prize table (examples/prizes-example.json), valid from the first draw of the
// built-in history.
const std::string kPrizes =
    R"({"game":"My 5 of 35","valid_from":"1994-11-18","currency":"USD","ticket_price":1.00,)"
    R"("free_ticket_value":"face","tiers":[{"match":5,"kind":"fixed","amount":25000,)"
    R"("shared_cap":{"over_winners":3,"pool":75000}},{"match":4,"kind":"fixed","amount":350},)"
    R"({"match":3,"kind":"fixed","amount":15},{"match":2,"kind":"free_ticket"}]})";

// The ledger's fields the tickets' table shows, by their JSON path ("band.low"): every scalar
// of `kelvara ledger --format json` but the span (the book's is every draw), the band's
// bookkeeping and the flag said in words.
const std::vector<std::string> kLedgerFields = {"tickets",
                                                "plays",
                                                "spent",
                                                "won",
                                                "net",
                                                "expected",
                                                "expected_exact",
                                                "band.low",
                                                "band.high",
                                                "band.luckier_than",
                                                "band.less_lucky_than",
                                                "band.back_at_least_spent",
                                                "band.grid",
                                                "pending_plays",
                                                "pending_cost",
                                                "without_table",
                                                "at_estimate",
                                                "cap_may_apply",
                                                "payouts_set_aside",
                                                "settled_again"};

const json& AtPath(const json& report, const std::string& path) {
    const auto dot = path.find('.');
    if (dot == std::string::npos) return report[path];
    return report[path.substr(0, dot)][path.substr(dot + 1)];
}

class BookTickets : public BookTest {
  protected:
    void SetUp() override {
        const fs::path prizes = m_folder.Path() / "prizes.json";
        WriteFile(prizes, kPrizes);
        const RunResult set = Kelvara({"prizes", "set", prizes.string()});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }
    void AddTicket(const std::vector<std::string>& words) {
        std::vector<std::string> arguments = {"ticket", "add"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const RunResult added = Kelvara(arguments);
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    static std::vector<std::string> SectionIds(const HtmlDocument& page) {
        std::vector<std::string> ids;
        for (const HtmlNode& section : page.Root().First("main").Children()) {
            ids.push_back(section.Attribute("id").value_or(""));
        }
        return ids;
    }
    // The table's rows by their ledger field, each cell set against the ledger's JSON: money and
    // counts as the ledger writes them, a chance to the four digits the page shows.
    static void ExpectTheLedgersFigures(const HtmlNode& table, const json& ledger) {
        std::map<std::string, std::string> shown;
        for (const HtmlNode& row : table.First("tbody").All("tr")) {
            const auto cells = row.All("td");
            ASSERT_EQ(cells.size(), 3U);
            shown[cells[2].Text()] = cells[1].Text();
        }
        const bool band = !ledger["band"]["low"].is_null();
        for (const std::string& field : kLedgerFields) {
            SCOPED_TRACE(field);
            const json& value = AtPath(ledger, field);
            if (value.is_null()) {
                EXPECT_FALSE(band) << "a band's figure missing from the ledger";
                EXPECT_EQ(shown.count(field), 0U) << "a figure the ledger does not give";
                continue;
            }
            ASSERT_EQ(shown.count(field), 1U) << "not on the page";
            if (value.is_string()) {
                EXPECT_EQ(shown[field], value.get<std::string>());
            } else if (value.is_number_integer()) {
                EXPECT_EQ(shown[field], std::to_string(value.get<std::int64_t>()));
            } else {
                const double expected = value.get<double>();
                EXPECT_NEAR(std::stod(shown[field]), expected, 5e-4 * std::abs(expected));
            }
        }
        EXPECT_EQ(shown.size(), band ? kLedgerFields.size() : kLedgerFields.size() - 6);
    }
};

// A year of weekly draws' worth of single plays (52 at 1.00, the issue's reference case) and a
// ticket for draws to come: the section says what the ledger says, its chart reads back to the
// ledger's figures, and the data block holds the ledger's JSON.
TEST_F(BookTickets, YourTicketsIsTheLedgerInWordsChartTableAndData) {
    AddTicket({"3", "9", "17", "22", "30", "--draw", "380", "--draws", "52"});
    AddTicket({"1", "2", "3", "4", "5", "--draw", "440", "--draws", "3", "--cost", "0.10"});
    const json ledger = Report({"ledger"});
    // The reference of the issue for 52 plays of the example table, a free ticket at face and
    // the shared cap left out: 29.37 expected, 90% of players win 4 to 49, P(won >= cost) 0.041.
    ASSERT_EQ(ledger["plays"], 52);
    EXPECT_EQ(ledger["expected"], "29.37");
    EXPECT_EQ(ledger["band"]["low"], "4.00");
    EXPECT_EQ(ledger["band"]["high"], "49.00");
    EXPECT_NEAR(ledger["band"]["back_at_least_spent"].get<double>(), 0.041, 0.0005);
    EXPECT_EQ(ledger["pending_cost"], "0.30");

    const auto page = Book();
    EXPECT_EQ(page->ParseErrors(), 0);
    std::vector<std::string> sections = kSections;
    sections.push_back("tickets");
    EXPECT_EQ(SectionIds(*page), sections);
    std::vector<std::string> figures = kFigures;
    figures.push_back("tickets-band");
    EXPECT_EQ(ExpectEveryFigureWhole(*page), figures);
    ExpectEveryIdOnce(*page);
    const HtmlNode section = *page->Root().ById("tickets");
    EXPECT_EQ(section.First("h2").Text(), "Your tickets");

    // The data block: the ledger's own JSON, beside the command that prints it.
    const json data = DataBlock(*page);
    const json& entry = EntryOf(data, "tickets");
    EXPECT_EQ(entry["command"], json::array({"ledger"}));
    EXPECT_EQ(entry["report"], ledger);

    // Every figure of the ledger in the figure's table.
    const HtmlNode figure = *page->Root().ById("tickets-band");
    ExpectTheLedgersFigures(figure.First("details").First("table"), ledger);

    // The chart, read off its axis: the dot at what was won, the band from the 5% to the 95%
    // point, the dashed line at the expected return.
    const HtmlNode svg = figure.First("svg");
    const auto axis = test_support::ReadValueAxis(svg, AxisDirection::Horizontal);
    const auto dots = svg.WithClass("circle", "point");
    const auto bands = svg.WithClass("rect", "band-one");
    const auto lines = svg.WithClass("line", "expected");
    ASSERT_EQ(dots.size(), 1U);
    ASSERT_EQ(bands.size(), 1U);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NEAR(axis.ValueAt(dots[0].Number("cx")), std::stod(ledger["won"].get<std::string>()),
                0.01);
    EXPECT_NEAR(axis.ValueAt(bands[0].Number("x")), 4.0, 0.01);
    EXPECT_NEAR(axis.ValueAt(bands[0].Number("x") + bands[0].Number("width")), 49.0, 0.01);
    EXPECT_NEAR(axis.ValueAt(lines[0].Number("x1")), 29.37, 0.01);
    const std::string desc = svg.First("desc").Text();
    EXPECT_NE(desc.find("4.00 to 49.00"), std::string::npos) << desc;
    EXPECT_NE(desc.find("expects 29.37"), std::string::npos) << desc;

    // The verdicts are the ledger's words, word for word.
    const RunResult text = Kelvara({"ledger"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::map<std::string, std::string> verdicts;
    for (const HtmlNode& verdict : section.WithClass("p", "verdict")) {
        verdicts[verdict.First("strong").Text()] =
            verdict.WithClass("span", "words").front().Text();
    }
    ASSERT_EQ(verdicts.size(), 3U);
    for (const auto& [label, words] : verdicts) {
        EXPECT_NE(text.out.find(words), std::string::npos) << label << " " << words << "\n"
                                                           << text.out;
    }
    EXPECT_EQ(verdicts["Spent and won:"], "spent 52.00, won " + ledger["won"].get<std::string>() +
                                              ", net " + ledger["net"].get<std::string>());
    EXPECT_EQ(verdicts["Your luck:"].rfind("luckier than ", 0), 0U) << verdicts["Your luck:"];
    // The notes too: how a free ticket counts, the shared cap left out.
    const std::string said = section.Text();
    EXPECT_NE(said.find("A free ticket (table of 1994-11-18) counts at face"), std::string::npos)
        << said;
    EXPECT_NE(said.find("A shared cap is left out"), std::string::npos) << said;
}

// Tickets whose draws are all to come have no band yet: the section says so and gives the
// ledger's figures as a table; a history with a prize table but no ticket has no section.
TEST_F(BookTickets, NoPlaySettledGivesTheFiguresWithoutABandAndNoTicketNoSection) {
    auto page = Book();
    EXPECT_EQ(SectionIds(*page), kSections);
    EXPECT_EQ(ExpectEveryFigureWhole(*page), kFigures);
    const json data = DataBlock(*page);
    for (const json& report : data["reports"]) EXPECT_NE(report["section"], "tickets");

    AddTicket({"1", "2", "3", "4", "5", "--draw", "440", "--draws", "3", "--cost", "0.10"});
    const json ledger = Report({"ledger"});
    ASSERT_TRUE(ledger["band"]["low"].is_null());
    page = Book();
    std::vector<std::string> sections = kSections;
    sections.push_back("tickets");
    EXPECT_EQ(SectionIds(*page), sections);
    EXPECT_EQ(ExpectEveryFigureWhole(*page), kFigures) << "no chart without a band";
    const HtmlNode section = *page->Root().ById("tickets");
    ExpectTheLedgersFigures(section.First("table"), ledger);
    EXPECT_NE(section.Text().find("No play is settled in the span: no chance band."),
              std::string::npos)
        << section.Text();
    EXPECT_EQ(EntryOf(DataBlock(*page), "tickets")["report"], ledger);

    // The ticket removed: no ticket, no section.
    ASSERT_EQ(Kelvara({"ticket", "remove", "1"}).exitCode, 0);
    page = Book();
    EXPECT_EQ(SectionIds(*page), kSections);
}

// The page of the longest history the program takes stays small enough to mail and to open on
// a phone.
TEST_F(BookTest, ThePageOf28000DrawsIsUnder300Kilobytes) {
    Import(MadeHistoryCsv(28000, 1994));
    const auto page = Book();
    EXPECT_LT(m_page.size(), 300000U);
    EXPECT_EQ(page->ParseErrors(), 0);
    const json data = DataBlock(*page);
    EXPECT_EQ(data["book"]["history"]["draw_count"], 28000);
    EXPECT_EQ(ReadBars(Svg(*page, "chart-counts")).size(), 35U);
}

}  // namespace
}  // namespace kelvara
