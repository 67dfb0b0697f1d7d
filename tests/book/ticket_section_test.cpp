// The report book's section of the tickets from a ledger in memory: a win far beyond the band
// still lies on the chart, a band worked out on a coarser grid and a pari-mutuel table say so
// in the ledger's words, and a ledger that cannot be worked out is said, with no chart.
#include "book/ticket_section.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/ledger_words.h"
#include "html_tree.h"

namespace kelvara::book {
namespace {

using test_support::HtmlDocument;
using test_support::HtmlNode;

BookHeader Header() {
    BookHeader header;
    header.historyName = "history.sqlite3";
    header.drawCount = 436;
    header.version = "kelvara test";
    header.madeAt = "2026-12-23T19:00:00Z";
    return header;
}

std::string Page(const TicketFigures& figures) {
    const std::vector<BookSection> sections = {TicketsSection(figures)};
    return WriteBookPage(Header(), sections, "{}");
}

// 520 plays of a table with a pari-mutuel tier, one of which won the jackpot: far past the 95%
// point. The band was worked out on a grid of 0.05.
Ledger JackpotLedger() {
    Ledger ledger;
    ledger.plays = 520;
    ledger.tickets = 10;
    ledger.spent = Money::Units(520);
    ledger.won = Money::Units(25300);
    ledger.net = ledger.won - ledger.spent;
    ledger.expected = Fraction(29369, 100);
    LedgerTable table;
    table.validFrom = *MakeDrawDate(1994, 11, 18);
    table.plays = 520;
    table.expectedEach = Fraction(5648, 10000);
    table.hasPariMutuel = true;
    ledger.tables.push_back(table);
    ChanceBand band;
    band.low = Money::Units(112);
    band.high = Money::Units(565);
    band.luckierThan = 0.9998;
    band.lessLuckyThan = 0.0001;
    band.backAtLeastSpent = 0.116;
    band.grid = Money::Cents(5);
    band.exact = false;
    ledger.band = band;
    return ledger;
}

TEST(TicketSection, AWinFarBeyondTheBandLiesOnTheChartAndTheNotesAreTheLedgers) {
    const TicketFigures figures{JackpotLedger(), "", 0};
    const std::string html = Page(figures);
    const HtmlDocument page(html);
    EXPECT_EQ(page.ParseErrors(), 0);
    const HtmlNode section = *page.Root().ById("tickets");
    const HtmlNode svg = page.Root().ById("tickets-band")->First("svg");
    const std::vector<HtmlNode> dots = svg.WithClass("circle", "point");
    ASSERT_EQ(dots.size(), 1U);
    const std::vector<HtmlNode> bands = svg.WithClass("rect", "band-one");
    ASSERT_EQ(bands.size(), 1U);
    // The dot and the band inside the chart's 640 wide viewBox, the dot right of the band.
    const double cx = dots[0].Number("cx");
    EXPECT_GT(cx, 0);
    EXPECT_LT(cx, 640);
    EXPECT_GT(bands[0].Number("x"), 0);
    EXPECT_LT(bands[0].Number("x") + bands[0].Number("width"), cx);

    EXPECT_NE(section.First("figcaption")
                  .Text()
                  .find("the distribution, on a grid of 0.05, of "
                        "their total"),
              std::string::npos)
        << section.First("figcaption").Text();
    const std::string text = section.Text();
    const Ledger ledger = JackpotLedger();
    std::vector<std::string> said = {
        "The band is worked out on a grid of 0.05: the prizes were rounded to it, so its figures "
        "are close, not exact.",
        "Pari-mutuel prizes (table of 1994-11-18) count at their estimate in the expected return "
        "and the band.",
        LuckSentence(*ledger.band), "spent 520.00, won 25300.00, net 24780.00"};
    for (const std::string& sentence : said) {
        EXPECT_NE(text.find(sentence), std::string::npos) << sentence << "\n" << text;
    }
    EXPECT_NE(text.find("luckier than 99% of players"), std::string::npos) << text;
    EXPECT_NE(text.find("(less than 1% won more)"), std::string::npos) << text;
}

TEST(TicketSection, ALedgerThatCannotBeWorkedOutIsSaidWithNoChart) {
    const TicketFigures figures{std::nullopt, "a sum passes 64 bits", 0};
    const HtmlDocument page(Page(figures));
    EXPECT_EQ(page.ParseErrors(), 0);
    const HtmlNode section = *page.Root().ById("tickets");
    EXPECT_EQ(section.First("h2").Text(), "Your tickets");
    EXPECT_NE(
        section.Text().find("The tickets' ledger cannot be worked out: a sum passes 64 bits."),
        std::string::npos)
        << section.Text();
    EXPECT_TRUE(page.Root().All("figure").empty());
}

}  // namespace
}  // namespace kelvara::book
