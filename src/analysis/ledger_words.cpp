/*
 * Words the figures of a ledger as sentences and returns them as strings, printing nothing itself.
 * Shares pass through SharePercentText, which cuts them down to whole percents, and LedgerNotes
 * gathers the notes table by table, wording free tickets through FreeTicketNote.
 */
#include "analysis/ledger_words.h"

#include <cmath>

namespace kelvara {
namespace {

std::string ValuationText(FreeTicketValue value) {
    return value == FreeTicketValue::Face
               ? "at face, the table's ticket price"
               : "at its own expected value (the ticket's expected prize, a fixed point)";
}

}  // namespace

std::string SharePercentText(double share) {
    // Below the rounding of the sums a share is none.
    if (share < 1e-9) share = 0;
    // Cuts down instead of rounding, so 0.999 reads 99%. The small addition restores what binary
    // multiplication loses: 0.29 * 100 comes out just under 29 and would otherwise read 28%.
    const double percent = std::floor(share * 100.0 + 1e-9);
    // A share of 0.004 is cut to 0 percent but is not nothing; a share set to 0 above goes on to
    // read "0%".
    if (share > 0 && percent < 1) return "less than 1%";
    return std::to_string(static_cast<int>(percent)) + "%";
}

std::string LuckSentence(const ChanceBand& band) {
    // Each share is cut down on its own, so the two percents need not add up to 100.
    return "luckier than " + SharePercentText(band.luckierThan) +
           " of players who bought the same tickets (" + SharePercentText(band.lessLuckyThan) +
           " won more)";
}

std::string GridSentence(const ChanceBand& band) {
    if (band.exact) return {};
    return "the band is worked out on a grid of " + MoneyText(band.grid) +
           ": the prizes were rounded to it, so its figures are close, not exact";
}

std::string NoBandSentence(bool anyTicket) {
    return anyTicket ? "no play is settled in the span: no chance band"
                     : "no tickets are stored: kelvara ticket add or ticket import records them";
}

std::string FreeTicketNote(const DrawDate& validFrom, FreeTicketValue value,
                           std::string_view where) {
    return "a free ticket (table of " + DrawIsoDate(validFrom) + ") counts " +
           ValuationText(value) + ", " + std::string(where);
}

std::vector<std::string> LedgerNotes(const Ledger& ledger) {
    std::vector<std::string> notes;
    for (const LedgerTable& table : ledger.tables) {
        if (table.hasFreeTicket) {
            notes.push_back(
                FreeTicketNote(table.validFrom, table.freeTicket, "in won, expected and the band"));
        }
        // Not an else: a table with both kinds of prize gets two notes, the free ticket's first.
        if (table.hasPariMutuel) {
            notes.push_back("pari-mutuel prizes (table of " + DrawIsoDate(table.validFrom) +
                            ") count at their estimate in the expected return and the band");
        }
    }
    // The flag belongs to the whole ledger, so this note appears at most once, however many tables
    // there are.
    if (ledger.sharedCapLeftOut) {
        notes.push_back(
            "a shared cap is left out of the expected return and the band: they are those of "
            "draws where no more tickets won than the cap allows, an upper bound");
    }
    return notes;
}

}  // namespace kelvara
