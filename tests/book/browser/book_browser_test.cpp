// The report book in a real browser (Debian's Chromium, headless, offline): the DOM it builds
// holds the same sections, a screenshot at a desktop's and a phone's width is no blank page,
// no chart leaves its figure, the page asks for nothing and logs nothing, the tables print
// open and the dark scheme shows on screen only, and the printed PDF keeps every chart whole
// on one page. Nothing here compares pixels with a picture of another browser version: it
// counts what is drawn, and reads the layout's boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "headless_browser.h"
#include "html_tree.h"
#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::BrowserSession;
using test_support::HtmlDocument;
using test_support::HtmlNode;
using test_support::RunBrowser;
using test_support::RunProcess;
using test_support::RunResult;

constexpr int kFigures = 14;
const std::vector<std::string> kSectionHeadings = {"Frequency",
                                                   "Every draw to the newest",
                                                   "Skips",
                                                   "Overdue gaps",
                                                   "Regression of number 21",
                                                   "Trend of number 21",
                                                   "Conjunction of number 21",
                                                   "Fairness",
                                                   "Backtest",
                                                   "Your tickets"};

// A picture in a binary Netpbm form (P5 grey or P6 colour), as convert and pdftoppm write it.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::string pixels;

    std::array<int, 3> At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(pixels[at + k]); };
        return channels == 1 ? std::array<int, 3>{byte(0), byte(0), byte(0)}
                             : std::array<int, 3>{byte(0), byte(1), byte(2)};
    }
    // The share of pixels within `tolerance` of a colour in every channel.
    double Share(std::array<int, 3> colour, int tolerance) const {
        long count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto pixel = At(x, y);
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(pixel[c] - colour[c]) <= tolerance;
                count += near ? 1 : 0;
            }
        }
        return static_cast<double>(count) / (static_cast<double>(width) * height);
    }
};

Picture ReadNetpbm(const std::string& bytes) {
    Picture picture;
    std::size_t at = 0;
    const auto token = [&] {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        const std::size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(start, at - start);
    };
    const std::string magic = token();
    EXPECT_TRUE(magic == "P5" || magic == "P6") << "no binary Netpbm picture";
    if (magic != "P5" && magic != "P6") return picture;
    picture.channels = magic == "P5" ? 1 : 3;
    picture.width = std::stoi(token());
    picture.height = std::stoi(token());
    EXPECT_EQ(token(), "255");
    picture.pixels = bytes.substr(at + 1);
    EXPECT_EQ(picture.pixels.size(),
              static_cast<std::size_t>(picture.width) * picture.height * picture.channels);
    return picture;
}

class BookInBrowser : public testing::Test {
  protected:
    // The built-in history with the example prize table and a ticket of 52 draws, so that the
    // page holds every section, the tickets' too.
    void SetUp() override {
        m_page = m_folder.Path() / "book.html";
        const std::string history = (m_folder.Path() / "history.sqlite3").string();
        const fs::path prizes = m_folder.Path() / "prizes.json";
        {
            std::ofstream out(prizes);
            out << R"({"game":"My 5 of 35","valid_from":"1994-11-18","currency":"USD",)"
                   R"("ticket_price":1.00,"free_ticket_value":"face","tiers":[{"match":5,)"
                   R"("kind":"fixed","amount":25000},{"match":4,"kind":"fixed","amount":350},)"
                   R"({"match":3,"kind":"fixed","amount":15},{"match":2,"kind":"free_ticket"}]})";
        }
        for (const std::vector<std::string>& step :
             {std::vector<std::string>{"prizes", "set", prizes.string()},
              {"ticket", "add", "3", "9", "17", "22", "30", "--draw", "380", "--draws", "52"}}) {
            std::vector<std::string> arguments = {"--history", history};
            arguments.insert(arguments.end(), step.begin(), step.end());
            const RunResult done = test_support::RunKelvara(arguments);
            ASSERT_EQ(done.exitCode, 0) << done.err;
        }
        const RunResult book =
            test_support::RunKelvara({"--history", history, "book", "--output", m_page.string()},
                                     {"SOURCE_DATE_EPOCH=1000000000"});
        ASSERT_EQ(book.exitCode, 0) << book.err;
        m_url = "file://" + m_page.string();
    }

    // A run's own folder for the browser's profile and home.
    fs::path Fresh(const std::string& name) {
        const fs::path folder = m_folder.Path() / name;
        fs::create_directories(folder);
        return folder;
    }

    test_support::TempFolder m_folder;
    fs::path m_page;
    std::string m_url;
};

struct Outline {
    std::vector<std::string> sections;
    std::vector<std::string> headings;
    std::vector<std::string> figures;
    std::vector<std::string> chartTitles;
    json data;
};

Outline OutlineOf(const HtmlDocument& page) {
    Outline outline;
    for (const HtmlNode& section : page.Root().All("section")) {
        outline.sections.push_back(section.Attribute("id").value_or(""));
        outline.headings.push_back(section.First("h2").Text());
    }
    for (const HtmlNode& figure : page.Root().All("figure")) {
        outline.figures.push_back(figure.Attribute("id").value_or(""));
        outline.chartTitles.push_back(figure.First("svg").First("title").Text());
    }
    if (const auto block = page.Root().ById("kelvara-data"))
        outline.data = json::parse(block->RawText());
    return outline;
}

// What the browser builds from the file is what the file says: the same sections, figures,
// chart titles and data.
TEST_F(BookInBrowser, DumpDomGivesTheSameSections) {
    const RunResult dump = RunBrowser(Fresh("dump"), {"--dump-dom", m_url});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const HtmlDocument browsed(dump.out);
    const HtmlDocument written(test_support::ReadBytes(m_page.string()));
    const Outline seen = OutlineOf(browsed);
    const Outline meant = OutlineOf(written);
    EXPECT_EQ(seen.sections, meant.sections);
    EXPECT_EQ(seen.headings, meant.headings);
    EXPECT_EQ(seen.figures, meant.figures);
    EXPECT_EQ(seen.chartTitles, meant.chartTitles);
    EXPECT_EQ(seen.data, meant.data);
    EXPECT_EQ(static_cast<int>(seen.figures.size()), kFigures);
    EXPECT_EQ(std::vector<std::string>(seen.headings.begin() + 1, seen.headings.end()),
              kSectionHeadings);
}

class BookAtWidth : public BookInBrowser, public testing::WithParamInterface<int> {};

// At a desktop's and a phone's width the screenshot shows the page: mostly the page's white,
// with text and the bars' blue in it.
TEST_P(BookAtWidth, ScreenshotIsNotBlank) {
    const int width = GetParam();
    const fs::path folder = Fresh("shot");
    const fs::path shot = folder / "shot.png";
    const RunResult run =
        RunBrowser(folder, {"--hide-scrollbars", "--window-size=" + std::to_string(width) + ",2400",
                            "--screenshot=" + shot.string(), m_url});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const RunResult converted = RunProcess(KELVARA_CONVERT, {shot.string(), "ppm:-"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const Picture picture = ReadNetpbm(converted.out);
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, 2400);
    const double white = picture.Share({255, 255, 255}, 0);
    EXPECT_GT(white, 0.4);
    EXPECT_LT(white, 0.97) << "a screenshot with next to nothing on it";
    // The first chart's bars, in the colour of bars.
    EXPECT_GT(picture.Share({0, 114, 178}, 2), 0.005);
}

// No chart is wider than its figure, no figure wider than the page, and the page no wider than
// the screen: nothing to scroll sideways. Read from the browser's layout of the page.
TEST_P(BookAtWidth, NoChartOverflowsItsFigure) {
    const int width = GetParam();
    BrowserSession browser(Fresh("layout"));
    ASSERT_TRUE(browser.Started());
    browser.SetViewport(width, 900, width < 600);
    browser.Open(m_url);
    const auto figures = browser.Boxes("figure");
    const auto charts = browser.Boxes("figure svg");
    ASSERT_EQ(static_cast<int>(figures.size()), kFigures);
    ASSERT_EQ(charts.size(), figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
        ASSERT_TRUE(figures[i] && charts[i]) << "figure " << i + 1 << " is not laid out";
        const auto& figure = *figures[i];
        const auto& chart = *charts[i];
        SCOPED_TRACE("figure " + std::to_string(i + 1));
        EXPECT_GE(chart.left, figure.left - 0.5);
        EXPECT_LE(chart.right, figure.right + 0.5);
        EXPECT_LE(figure.right, width + 0.5);
        EXPECT_GE(figure.left, -0.5);
        // The chart fills its figure and keeps its proportions.
        EXPECT_GT(chart.right - chart.left, 0.9 * (figure.right - figure.left));
        EXPECT_NEAR((chart.bottom - chart.top) / (chart.right - chart.left), 300.0 / 640.0, 0.01);
    }
    for (const auto& section : browser.Boxes("main > section")) {
        ASSERT_TRUE(section);
        EXPECT_LE(section->right, width + 0.5);
    }
    EXPECT_LE(browser.ContentSize().first, width + 0.5);
    // Closed on screen: a table takes no room until it is opened.
    const auto details = browser.Boxes("figure details");
    const auto summaries = browser.Boxes("figure details summary");
    ASSERT_EQ(details.size(), summaries.size());
    for (std::size_t i = 0; i < details.size(); ++i) {
        ASSERT_TRUE(details[i] && summaries[i]);
        EXPECT_LE(details[i]->bottom - details[i]->top,
                  summaries[i]->bottom - summaries[i]->top + 1)
            << "table " << i + 1 << " is open on screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, BookAtWidth, testing::Values(1280, 390),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 390 ? std::string("Phone390")
                                                      : std::string("Desktop1280");
                         });

// Opened as a file, the page asks for nothing but itself and logs nothing: no blocked
// request, no error of its policy. A page that does ask is seen asking, so the watch works.
TEST_F(BookInBrowser, AsksForNothingAndLogsNothing) {
    {
        BrowserSession browser(Fresh("quiet"));
        ASSERT_TRUE(browser.Started());
        browser.Open(m_url);
        EXPECT_EQ(browser.Requests(), std::vector<std::string>{m_url});
        EXPECT_TRUE(browser.ConsoleMessages().empty())
            << testing::PrintToString(browser.ConsoleMessages());
    }
    const fs::path asking = m_folder.Path() / "asking.html";
    std::ofstream(asking) << "<!DOCTYPE html><title>x</title><img src=\"missing.png\" alt=\"\">";
    BrowserSession browser(Fresh("asking"));
    ASSERT_TRUE(browser.Started());
    browser.Open("file://" + asking.string());
    const auto requests = browser.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& url) {
        return url.ends_with("/missing.png");
    })) << testing::PrintToString(requests);
}

// Printed, every table is open without a script (the print style opens <details>' content);
// the dark scheme shows on screen only.
TEST_F(BookInBrowser, PrintsItsTablesOpenAndTakesTheDarkSchemeOnScreen) {
    BrowserSession browser(Fresh("media"));
    ASSERT_TRUE(browser.Started());
    browser.Open(m_url);
    EXPECT_EQ(browser.ComputedStyle("body", "background-color"), "rgb(255, 255, 255)");
    EXPECT_EQ(browser.ComputedStyle(".bars rect", "fill"), "rgb(0, 114, 178)");
    browser.EmulateMedia("screen", "dark");
    EXPECT_EQ(browser.ComputedStyle("body", "background-color"), "rgb(20, 23, 26)");
    EXPECT_EQ(browser.ComputedStyle(".bars rect", "fill"), "rgb(86, 180, 233)");
    browser.EmulateMedia("print", "dark");
    EXPECT_EQ(browser.ComputedStyle("body", "background-color"), "rgb(255, 255, 255)");
    const auto details = browser.Boxes("figure details");
    const auto summaries = browser.Boxes("figure details summary");
    const auto tables = browser.Boxes("figure details table");
    ASSERT_EQ(static_cast<int>(details.size()), kFigures);
    ASSERT_EQ(summaries.size(), details.size());
    ASSERT_EQ(tables.size(), details.size());
    for (std::size_t i = 0; i < details.size(); ++i) {
        ASSERT_TRUE(details[i] && summaries[i] && tables[i]);
        const double table = tables[i]->bottom - tables[i]->top;
        // Five rows at least: the shortest table.
        EXPECT_GT(table, 100) << "table " << i + 1;
        EXPECT_GE(details[i]->bottom - details[i]->top,
                  summaries[i]->bottom - summaries[i]->top + table - 1)
            << "table " << i + 1 << " is printed closed";
    }
}

std::string PageText(const fs::path& pdf, int page) {
    const RunResult text = RunProcess(
        KELVARA_PDFTOTEXT,
        {"-f", std::to_string(page), "-l", std::to_string(page), "-layout", pdf.string(), "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    return text.out;
}

std::string FirstLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \f\t");
        if (start != std::string::npos) return line.substr(start);
    }
    return {};
}

// Printed to PDF: each section opens a page, each chart stands whole on one page with its
// caption (its "Figure N." and its own corner mark "Fig. N" on the same page), no page is
// blank, and the pages are no more than the tables printed open need.
TEST_F(BookInBrowser, PrintsToAPdfWithEveryChartWholeOnItsPage) {
    const fs::path folder = Fresh("print");
    const fs::path pdf = folder / "book.pdf";
    const RunResult run =
        RunBrowser(folder, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(), m_url});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const RunResult info = RunProcess(KELVARA_PDFINFO, {pdf.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const auto at = info.out.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info.out;
    const int pages = std::stoi(info.out.substr(at + 6));
    EXPECT_NE(info.out.find("A4"), std::string::npos) << info.out;

    std::vector<std::string> texts(pages + 1);
    for (int page = 1; page <= pages; ++page) texts[page] = PageText(pdf, page);
    EXPECT_EQ(FirstLine(texts[1]), "Kelvara report book");
    // Each section opens a page of its own, in order.
    int last = 1;
    for (const std::string& heading : kSectionHeadings) {
        int found = 0;
        for (int page = last + 1; page <= pages && found == 0; ++page) {
            if (FirstLine(texts[page]) == heading) found = page;
        }
        EXPECT_NE(found, 0) << "no page opens with " << heading;
        if (found != 0) last = found;
    }
    // Each chart with its caption on one page.
    for (int figure = 1; figure <= kFigures; ++figure) {
        const std::string caption = "Figure " + std::to_string(figure) + ". ";
        const std::string mark = "Fig. " + std::to_string(figure);
        std::vector<int> captionPages;
        std::vector<int> markPages;
        const std::regex markAlone("(^|\\s)Fig\\. " + std::to_string(figure) + "(\\s|$)");
        for (int page = 1; page <= pages; ++page) {
            if (texts[page].find(caption) != std::string::npos) captionPages.push_back(page);
            if (std::regex_search(texts[page], markAlone)) markPages.push_back(page);
        }
        ASSERT_EQ(captionPages.size(), 1U) << caption;
        EXPECT_EQ(markPages, captionPages) << "figure " << figure << " is split from its caption";
    }
    // No blank page: every page has ink on it.
    const RunResult pictures = RunProcess(
        KELVARA_PDFTOPPM, {"-r", "20", "-gray", pdf.string(), (folder / "page").string()});
    ASSERT_EQ(pictures.exitCode, 0) << pictures.err;
    int pictured = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".pgm") continue;
        ++pictured;
        const Picture picture = ReadNetpbm(test_support::ReadBytes(entry.path().string()));
        EXPECT_LT(picture.Share({255, 255, 255}, 8), 0.995)
            << entry.path().filename() << " is blank";
    }
    EXPECT_EQ(pictured, pages);
    // The page holds the header, 10 sections, 14 charts and its tables: an A4 page takes at least
    // a chart or some 25 rows, so the count stays below this bound; it is above the sections.
    const HtmlDocument written(test_support::ReadBytes(m_page.string()));
    const int rows = static_cast<int>(written.Root().All("tr").size());
    EXPECT_GT(pages, static_cast<int>(kSectionHeadings.size()));
    EXPECT_LE(pages, 1 + static_cast<int>(kSectionHeadings.size()) + kFigures + rows / 25);
}

}  // namespace
}  // namespace kelvara
