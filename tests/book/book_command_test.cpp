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
    "frequency-200", "frequency-100", "frequency-50", "frequency-25", "frequency-10",
    "chart",         "skips-mean",    "skips-number", "overdue",      "regression",
    "trend",         "conjunction",   "backtest"};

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
    const HtmlNode how = *root.ById("how-to-read");
    EXPECT_NE(how.First("p").Text().find("95"), std::string::npos);
}

TEST_F(BookTest, EveryChartIsAFigureWithItsTitleDescriptionCaptionAndTable) {
    const auto page = Book();
    std::vector<std::string> figures;
    int number = 0;
    for (const HtmlNode& figure : page->Root().All("figure")) {
        ++number;
        const std::string id = figure.Attribute("id").value_or("");
        figures.push_back(id);
        SCOPED_TRACE(id);
        const std::vector<HtmlNode> parts = figure.Children();
        ASSERT_EQ(parts.size(), 3U);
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
        if (id != "trend") {
            EXPECT_GE(table.First("tbody").All("tr").size(), bars.size());
        }
    }
    EXPECT_EQ(figures, kFigures);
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
    expectCounts("chart", Report({"report", "chart"})["counts"], 0);
    const json conjunction = Report({"report", "conjunction", "--number", number});
    expectCounts("conjunction", conjunction["counts"], std::stoi(number));
    expectCounts("overdue", Report({"report", "overdue"})["chance"]["gaps"], 0);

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
    const auto slopes = ReadBars(Svg(*page, "regression"));
    ASSERT_EQ(slopes.size(), 5U);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(slopes[k].label, std::to_string(regression["spans"][k]["span"].get<int>()));
        EXPECT_NEAR(slopes[k].value, regression["spans"][k]["slope"].get<double>() * 1000, 0.01);
    }

    const json trend =
        Report({"report", "trend", "--number", number, "--start",
                std::to_string(EntryOf(data, "trend")["report"]["start"].get<int>())});
    const HtmlNode trendSvg = Svg(*page, "trend");
    const auto walk = test_support::ReadPoints(trendSvg, "polyline", "walk");
    ASSERT_EQ(walk.size(), trend["values"].size());
    const auto trendAxis = test_support::ReadValueAxis(trendSvg);
    for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_NEAR(trendAxis.ValueAt(walk[i].second), trend["values"][i].get<double>(), 0.05);
    }

    const json backtest = Report({"backtest", "all"});
    const HtmlNode rangeSvg = Svg(*page, "backtest");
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
        {"frequency-10", 0, 4, 0, 6},      {"chart", 48, 77, 40, 87},
        {"overdue", 0, 19, 0, 42},         {"conjunction", 1, 9, 0, 12}};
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

// The page of the longest history the program takes stays small enough to mail and to open on
// a phone.
TEST_F(BookTest, ThePageOf28000DrawsIsUnder300Kilobytes) {
    Import(MadeHistoryCsv(28000, 1994));
    const auto page = Book();
    EXPECT_LT(m_page.size(), 300000U);
    EXPECT_EQ(page->ParseErrors(), 0);
    const json data = DataBlock(*page);
    EXPECT_EQ(data["book"]["history"]["draw_count"], 28000);
    EXPECT_EQ(ReadBars(Svg(*page, "chart")).size(), 35U);
}

}  // namespace
}  // namespace kelvara
