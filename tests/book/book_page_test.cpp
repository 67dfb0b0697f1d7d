// The report book's page from figures in memory: a section added to the list takes its place
// with its figure numbered in turn (as the tickets' ledger will be added), every shape of every
// chart lies inside its chart, and the data block is escaped whatever it holds.
#include "book/book_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/chance.h"
#include "book/analysis_sections.h"
#include "book/book_figures.h"
#include "html_tree.h"

namespace kelvara::book {
namespace {

using test_support::HtmlDocument;
using test_support::HtmlNode;

// The same figures are wanted on each run, so the source is given its seed by the caller. The
// archive ends up with exactly `draws` records, in the order the source gave them.
DrawHistory FairHistory(int draws, std::uint64_t seed) {
    chance::FairDrawSource source(seed);
    std::vector<DrawRecord> archive;
    for (int d = 0; d < draws; ++d) {
        std::uint64_t mask = source.DrawMask();
        DrawRecord record;
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            // The lowest set bit's index is the number drawn, and the next line clears that bit,
            // so the numbers come out ascending: a mask with bits 3, 9 and 17 set gives 3, then 9,
            // then 17. The mask must have at least kNumbersPerDraw bits set, since countr_zero of
            // an empty 64-bit mask is 64.
            record.numbers[i] = static_cast<std::uint8_t>(std::countr_zero(mask));
            mask &= mask - 1;
        }
        archive.push_back(record);
    }
    return DrawHistory::FromArchive(std::move(archive));
}

// Only the name varies between tests. The draw count stays 250 whatever the length of the history
// the figures came from, so a test that checks it has to set it.
BookHeader Header(std::string name) {
    BookHeader header;
    header.historyName = std::move(name);
    // As long as a SHA-256 digest written in hex.
    header.sha256 = std::string(64, 'a');
    header.drawCount = 250;
    header.version = "kelvara test";
    header.madeAt = "2026-12-23T19:00:00Z";
    return header;
}

// Ids come in document order. A child of main without an id gives an empty entry instead of being
// skipped, so it shows up in a comparison with the expected list.
std::vector<std::string> SectionIds(const HtmlDocument& page) {
    std::vector<std::string> ids;
    for (const HtmlNode& section : page.Root().First("main").Children()) {
        ids.push_back(section.Attribute("id").value_or(""));
    }
    return ids;
}

TEST(BookPage, AnAddedSectionTakesItsPlaceAndNumbersItsFigureInTurn) {
    const BookFigures figures = ComputeBookFigures(FairHistory(250, 1), {});
    std::vector<BookSection> sections = AnalysisSections(figures);
    // If no section had this id, find_if would return end and the new section would go last, which
    // the comparison of ids below would show.
    const auto fairness = std::find_if(sections.begin(), sections.end(),
                                       [](const BookSection& s) { return s.id == "fairness"; });
    sections.insert(
        fairness,
        BookSection{
            "tickets", "Your tickets", [](BookPage& page) {
                page.Paragraph("What you played.");
                BarChart chart;
                // The mark is asked for before BarFigure writes the figure, and the number in the
                // drawing must still match the one in the caption; the checks below look for 13 in
                // both.
                chart.text = {"tickets-won", "Won", "Nothing won", "Tier", page.NextFigureMark()};
                chart.bars = {{"5", false, 0.0, "no five", false, {}},
                              {"4", false, 1.0, "one four", false, {}}};
                chart.expected = 0.5;
                page.BarFigure(chart, "Won.", "What was won.",
                               {{"tier", "won"}, {{"5", "0"}, {"4", "1"}}});
            }});
    const HtmlDocument page(WriteBookPage(Header("h.sqlite3"), sections, "{}"));
    EXPECT_EQ(page.ParseErrors(), 0);
    const std::vector<std::string> expected = {
        "how-to-read", "frequency",   "chart",   "skips",    "overdue", "regression",
        "trend",       "conjunction", "tickets", "fairness", "backtest"};
    EXPECT_EQ(SectionIds(page), expected);
    const HtmlNode tickets = *page.Root().ById("tickets");
    EXPECT_EQ(tickets.First("h2").Text(), "Your tickets");
    // Twelve figures come before it: five spans, the chart, two of skips, overdue, regression,
    // trend and conjunction.
    EXPECT_EQ(tickets.First("figcaption").Text().rfind("Figure 13. Won.", 0), 0U);
    EXPECT_EQ(tickets.First("svg").WithClass("text", "figure-mark").front().Text(), "Fig. 13");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Fairness stands between the two sections and takes no number, so the backtest's figure
    // follows 13 directly.
    EXPECT_EQ(page.Root().ById("backtest")->First("figcaption").Text().rfind("Figure 14.", 0), 0U);
}

// Every coordinate of every shape is a number inside the chart's viewBox: no bar below the
// axis, no band past the plot, nothing a narrow screen would push out of its figure.
TEST(BookPage, EveryShapeLiesInsideItsChart) {
    // 200 draws is the length that leaves the backtest chart out. Each length is also its own
    // seed.
    for (const int draws : {200, 436, 3000}) {
        SCOPED_TRACE(draws);
        const BookFigures figures = ComputeBookFigures(FairHistory(draws, draws), {});
        const HtmlDocument page(WriteBookPage(Header("h"), AnalysisSections(figures), "{}"));
        for (const HtmlNode& svg : page.Root().All("svg")) {
            for (const HtmlNode& shape : svg.All()) {
                for (const auto& [name, value] : shape.Attributes()) {
                    const bool across = name == "x" || name == "x1" || name == "x2" || name == "cx";
                    const bool down = name == "y" || name == "y1" || name == "y2" || name == "cy";
                    const bool size = name == "width" || name == "height";
                    if (!across && !down && !size) continue;
                    char* end = nullptr;
                    const double number = std::strtod(value.c_str(), &end);
                    // strtod leaves `end` at the first character it could not read, so a value
                    // with a unit such as "12px" fails here. It also accepts "nan" and "inf",
                    // hence the isfinite check.
                    ASSERT_TRUE(*end == '\0' && std::isfinite(number)) << name << "=" << value;
                    EXPECT_GE(number, 0) << "<" << shape.Tag() << " " << name << "=" << value;
                    // Horizontal values are held to the width of 640 and vertical ones to the
                    // height of 300: x=310 passes, y=310 does not.
                    EXPECT_LE(number, across || name == "width" ? 640 : 300)
                        << "<" << shape.Tag() << " " << name << "=" << value;
                }
                // Points are read as pairs split at white space, with no space allowed after the
                // comma. For "12.5,80" the first strtod stops at the comma and gives 12.5, and the
                // text after the comma gives 80.
                if (const auto points = shape.Attribute("points")) {
                    std::istringstream pairs(*points);
                    std::string pair;
                    while (pairs >> pair) {
                        const double x = std::strtod(pair.c_str(), nullptr);
                        const double y =
                            std::strtod(pair.substr(pair.find(',') + 1).c_str(), nullptr);
                        EXPECT_TRUE(x >= 0 && x <= 640 && y >= 0 && y <= 300) << pair;
                    }
                }
            }
        }
    }
}

// A history of exactly 200 draws has nothing to backtest: the section says so and the page
// holds every other chart.
TEST(BookPage, AHistoryOf200DrawsHasNoBacktestChart) {
    const BookFigures figures = ComputeBookFigures(FairHistory(200, 9), {});
    EXPECT_FALSE(figures.backtest.has_value());
    const HtmlDocument page(WriteBookPage(Header("h"), AnalysisSections(figures), "{}"));
    EXPECT_EQ(page.ParseErrors(), 0);
    const HtmlNode backtest = *page.Root().ById("backtest");
    EXPECT_TRUE(backtest.All("figure").empty());
    EXPECT_NE(backtest.First("p").Text().find("draw 200"), std::string::npos);
    // These are the twelve figures that come before fairness; the backtest's would have been the
    // thirteenth.
    EXPECT_EQ(page.Root().All("figure").size(), 12U);
}

// Both the history's name and the JSON carry closing tags. dump() leaves angle brackets and
// slashes as they are, so the escaping has to come from WriteBookPage.
TEST(BookPage, TheDataBlockHoldsWhateverItIsGivenAsItWas) {
    const nlohmann::ordered_json data = {{"name", "</script><script>alert(1)</script>"},
                                         {"spans", {200, 100, 50}}};
    const BookFigures figures = ComputeBookFigures(FairHistory(250, 2), {});
    const std::string text =
        WriteBookPage(Header("</title><b>x"), AnalysisSections(figures), data.dump());
    const HtmlDocument page(text);
    EXPECT_EQ(page.ParseErrors(), 0);
    // A closing tag taken literally would end the data block early and let the parser see a second
    // script element.
    ASSERT_EQ(page.Root().All("script").size(), 1U);
    EXPECT_TRUE(page.Root().First("header").All("b").empty());
    EXPECT_EQ(page.Root().First("header").First("dd").Text(), "</title><b>x");
    // HTML does not decode character entities inside a script element, so the escape has to be one
    // that JSON parsing undoes; an entity would stay in the string and make the values differ.
    EXPECT_EQ(nlohmann::ordered_json::parse(page.Root().ById("kelvara-data")->RawText()), data);
}

}  // namespace
}  // namespace kelvara::book
