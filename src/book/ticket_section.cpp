/*
 * Writes the section on the tickets from a ledger that is already worked out. TicketsSection wraps
 * the work in a callback, so nothing is written until that is called with a page. WriteTickets
 * then leads: without a ledger it gives the reason and stops, otherwise it writes the verdicts,
 * builds the table of figures once, and passes it to WriteBandFigure or straight to the page.
 */
#include "book/ticket_section.h"

#include <vector>

#include "analysis/ledger_words.h"
#include "book/book_verdicts.h"

namespace kelvara::book {
namespace {

// Gives the chart its positions, 1250 cents as 12.5. A double cannot hold most cent amounts
// exactly, so the texts are made from the Money itself.
double Units(Money amount) {
    return static_cast<double>(amount.cents) / 100.0;
}

// A sentence of the ledger's as a sentence of the page: its first letter a capital, a full stop.
std::string Sentence(std::string words) {
    // Words that open with a digit or a capital stay as they are, and empty is ruled out before
    // words[0] is read. The words must not bring their own full stop.
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z')
        words[0] = static_cast<char>(words[0] - 'a' + 'A');
    return words + ".";
}

std::string Count(std::int64_t count) {
    return std::to_string(count);
}

// The figures of the ledger, each as `kelvara ledger` shows it, with its name in the ledger's
// JSON ("band.low" is the field low of band).
DataTable LedgerTable(const Ledger& ledger, std::int64_t settledAgain) {
    // Rounding may yield nothing; the cell then stays empty, and the exact fraction in the row
    // below still gives the figure.
    const std::optional<Money> expected = RoundToCents(ledger.expected);
    DataTable table;
    table.header = {"figure", "value", "ledger field"};
    table.rows = {
        {"tickets", Count(ledger.tickets), "tickets"},
        {"plays settled", Count(ledger.plays), "plays"},
        {"spent", MoneyText(ledger.spent), "spent"},
        {"won", MoneyText(ledger.won), "won"},
        {"net", MoneyText(ledger.net), "net"},
        {"expected return", expected ? MoneyText(*expected) : std::string(), "expected"},
        {"expected return, exactly", FractionText(ledger.expected), "expected_exact"},
    };
    // This tests the optional, so the band's rows appear just when the ledger has one, between the
    // fixed rows before and after. Each row needs three cells to match the header.
    if (const std::optional<ChanceBand>& band = ledger.band) {
        const std::vector<std::vector<std::string>> rows = {
            {"the 5% point of the band", MoneyText(band->low), "band.low"},
            {"the 95% point of the band", MoneyText(band->high), "band.high"},
            {"share of players who won less", ChanceFigure(band->luckierThan), "band.luckier_than"},
            {"share of players who won more", ChanceFigure(band->lessLuckyThan),
             "band.less_lucky_than"},
            {"chance of winning back at least what was spent", ChanceFigure(band->backAtLeastSpent),
             "band.back_at_least_spent"},
            {"the band's grid", MoneyText(band->grid), "band.grid"},
        };
        table.rows.insert(table.rows.end(), rows.begin(), rows.end());
    }
    const std::vector<std::vector<std::string>> rest = {
        {"plays not drawn yet", Count(ledger.pendingPlays), "pending_plays"},
        {"their cost", MoneyText(ledger.pendingCost), "pending_cost"},
        {"plays without a prize table, left out", Count(ledger.withoutTable), "without_table"},
        {"prizes counted at their estimate", Count(ledger.atEstimate), "at_estimate"},
        {"capped prizes counted in full", Count(ledger.capMayApply), "cap_may_apply"},
        {"paid amounts set aside", Count(ledger.payoutsSetAside), "payouts_set_aside"},
        {"plays settled again after a change of their draw, table or payout", Count(settledAgain),
         "settled_again"},
    };
    table.rows.insert(table.rows.end(), rest.begin(), rest.end());
    return table;
}

void WriteBandFigure(BookPage& page, const Ledger& ledger, const ChanceBand& band,
                     const DataTable& table) {
    // Unlike the table's cell, the sentences here need a figure, so an expectation that cannot be
    // rounded is shown as its fraction.
    const std::optional<Money> expected = RoundToCents(ledger.expected);
    const std::string expectedText =
        expected ? MoneyText(*expected) : FractionText(ledger.expected);
    const std::string range = MoneyText(band.low) + " to " + MoneyText(band.high);
    RangeChart chart;
    chart.text.id = "tickets-band";
    chart.text.title = "What your tickets won against what players who bought the same tickets win";
    chart.text.axisTitle = "Total won";
    chart.text.figureMark = page.NextFigureMark();
    // Shares one axis with Units(ledger.won) and the band's ends, so it has to be in whole units
    // of money, not cents.
    chart.expected = ToDouble(ledger.expected);
    chart.expectedTitle = "a fair draw expects " + expectedText + " of exactly these plays";
    // The braces fill RangeRow and ValueBand by position: label, value, title, then the band's
    // low, high and title. Reordering those fields would change what lands where.
    chart.rows.push_back(
        {"won",
         Units(ledger.won),
         "won " + MoneyText(ledger.won) + " of " + MoneyText(ledger.spent) + " spent; " +
             LuckSentence(band),
         {Units(band.low), Units(band.high),
          "90% of players who bought the same tickets win " + range + " (the 5% and 95% points)"}});
    // Tells in words what the dot, band and line show, so a change to the chart's row belongs here
    // and in the caption below as well.
    chart.text.description = "A dot at what the tickets won, " + MoneyText(ledger.won) + " of " +
                             MoneyText(ledger.spent) +
                             " spent, over the band where 90% of players who bought the "
                             "same tickets land: " +
                             range + ", the 5% and 95% points. A fair draw expects " +
                             expectedText + " of exactly these plays. The player was " +
                             LuckSentence(band) +
                             "; the chance of winning back at least what was spent is " +
                             ChanceFigure(band.backAtLeastSpent) + ".";
    // The caption speaks of points "of the exact distribution of their total" or, for a band that
    // is not exact, "of the distribution, on a grid of" some amount, "of their total"; the comma
    // after the amount closes that aside.
    page.RangeFigure(chart, "Your tickets against chance.",
                     "Dot: what your tickets won. Band: " + range +
                         ", where 90% of players who bought the same tickets land (the 5% and "
                         "95% points of the " +
                         (band.exact ? std::string("exact distribution")
                                     : "distribution, on a grid of " + MoneyText(band.grid) + ",") +
                         " of their total, every play's prizes by the table of its draw). Dashed "
                         "line: the expected return of exactly these plays.",
                     table);
}

void WriteTickets(BookPage& page, const TicketFigures& figures) {
    if (!figures.ledger) {
        // The problem stands inside a sentence and gets its full stop here, so its text should end
        // without one.
        page.Paragraph("The tickets' ledger cannot be worked out: " + figures.problem + ".");
        return;
    }
    const Ledger& ledger = *figures.ledger;
    page.Paragraph(
        "The tickets stored with this history, from the first draw to the newest, as kelvara "
        "ledger gives them: " +
        Count(ledger.tickets) + (ledger.tickets == 1 ? " ticket" : " tickets") +
        " with plays settled, " + Count(ledger.plays) +
        " plays in all (a ticket for several draws plays once in each). Each play is set against "
        "its draw's numbers and the prize table valid on its draw's date.");
    page.Verdict("Spent and won:", "spent " + MoneyText(ledger.spent) + ", won " +
                                       MoneyText(ledger.won) + ", net " + MoneyText(ledger.net));
    const std::optional<Money> expected = RoundToCents(ledger.expected);
    page.Verdict("Chance expected:",
                 "expected return of exactly these plays under the prize tables: " +
                     (expected ? MoneyText(*expected) : std::string()),
                 "exactly " + FractionText(ledger.expected));
    // Built before the branch because both ways show it: with the figure, or on its own when there
    // is no band to draw.
    const DataTable table = LedgerTable(ledger, figures.settledAgain);
    if (const std::optional<ChanceBand>& band = ledger.band) {
        page.Verdict("Your luck:", LuckSentence(*band),
                     "chance of winning back at least what was spent: " +
                         ChanceFigure(band->backAtLeastSpent));
        WriteBandFigure(page, ledger, *band, table);
        if (!band->exact) page.Paragraph(Sentence(GridSentence(*band)));
    } else {
        page.Paragraph(Sentence(NoBandSentence(true)));
        page.Table(table);
    }
    for (const std::string& note : LedgerNotes(ledger)) page.Paragraph(Sentence(note));
}

}  // namespace

// The callback keeps a pointer to figures, not a copy, so figures must outlive the section and its
// last call; a temporary passed in would be gone by the time the page is written.
BookSection TicketsSection(const TicketFigures& figures) {
    const TicketFigures* tickets = &figures;
    return {std::string(kTicketsSectionId), "Your tickets",
            [tickets](BookPage& page) { WriteTickets(page, *tickets); }};
}

}  // namespace kelvara::book
