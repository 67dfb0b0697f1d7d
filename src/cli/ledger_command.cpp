// ledger: what the player's tickets cost and won over a span of dates, what chance expected
// of exactly those plays, and the chance band of a player with the same tickets, with where
// the player's own result falls in it (history/store/ticket_store.h, analysis/ticket_ledger.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ledger_words.h"
#include "analysis/ticket_ledger.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/money_values.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

// Checks the span before the history is opened, and writes the report only once the whole ledger
// has been read, so a failure up to that point prints no partial result.
int ShowLedger(CliContext& context, const LedgerSpan& span) {
    // Only a span with both ends given can contradict itself. The test is strict: --from
    // 2024-03-02 with --to 2024-03-01 is refused, while the same day twice is a span of one day.
    if (span.from && span.to && IsBefore(*span.to, *span.from)) {
        throw UsageError("--from: " + DrawIsoDate(*span.from) + " is after --to " +
                         DrawIsoDate(*span.to));
    }
    SqliteDrawStore store(CommandHistoryFile(context));
    std::string error;
    // There are two ways to fail: an empty `stored` leaves its reason in `error`, while a stored
    // result without a ledger carries its own `problem`, to which the history file's name is added
    // here.
    const std::optional<StoredLedger> stored = ReadStoredLedger(store, span, error);
    if (!stored) throw CommandFailure(error);
    if (!stored->result.ledger) {
        throw CommandFailure(store.File().string() + ": " + stored->result.problem);
    }
    // Whether there is any ticket is passed apart from the ledger, because it chooses the sentence
    // shown when there is no band.
    LedgerReport(*stored->result.ledger, span, stored->settledAgain, stored->ticketCount > 0)
        .Write(context);
    return kExitDone;
}

}  // namespace

// Builds the report in two passes: first the named fields and the table rows, then the sentences
// that refer to those fields in braces. A dot in a field name becomes an underscore there, so
// "band.low" is said as {band_low}. Each single field is either named in a sentence or marked
// NotInText; a new field needs one or the other.
ReportFields LedgerReport(const Ledger& ledger, const LedgerSpan& span, std::int64_t settledAgain,
                          bool anyTicket) {
    ReportFields report;
    // An end left open still has words for the sentence below: with neither option given it reads
    // "from the first draw to the newest".
    report.Add("from", span.from ? Figure(DrawIsoDate(*span.from)) : Absent("the first draw"));
    report.Add("to", span.to ? Figure(DrawIsoDate(*span.to)) : Absent("the newest"));
    report.Add("tickets", ledger.tickets);
    report.Add("plays", ledger.plays);
    report.Add("spent", MoneyFigure(ledger.spent));
    report.Add("won", MoneyFigure(ledger.won));
    report.Add("net", MoneyFigure(ledger.net));
    // Rounding may give no amount, hence the optional; the exact fraction is added beside it from
    // the unrounded value either way.
    const std::optional<Money> expected = RoundToCents(ledger.expected);
    report.Add("expected", MoneyFigure(expected, ""));
    report.Add("expected_exact", FractionFigure(ledger.expected));
    const std::optional<ChanceBand>& band = ledger.band;
    // Takes a pointer to one of the band's double members, so that the test for a missing band is
    // written once for the three chances.
    const auto chance = [&](double ChanceBand::*figure) {
        return band ? Chance((*band).*figure) : Figure();
    };
    // The band's figures are said in sentences when there is a band.
    std::vector<ReportFields::Field> bandFields = {
        report.Add("band.low", band ? MoneyFigure(band->low) : Figure()),
        report.Add("band.high", band ? MoneyFigure(band->high) : Figure()),
        report.Add("band.back_at_least_spent", chance(&ChanceBand::backAtLeastSpent))};
    // From here to band.left_out no sentence names the fields, so they stay out of the text even
    // when there is a band. They are added without one too, with an empty figure, which keeps the
    // set of fields the same.
    report.Add("band.luckier_than", chance(&ChanceBand::luckierThan)).NotInText();
    report.Add("band.less_lucky_than", chance(&ChanceBand::lessLuckyThan)).NotInText();
    report.Add("band.grid", band ? MoneyFigure(band->grid) : Figure()).NotInText();
    report.Add("band.exact", band ? Flag(band->exact, band->exact ? "yes" : "no") : Figure())
        .NotInText();
    report.Add("band.left_out", band ? Real(band->leftOut) : Figure()).NotInText();
    report.Add("pending_plays", ledger.pendingPlays);
    report.Add("pending_cost", MoneyFigure(ledger.pendingCost));
    report.Add("without_table", ledger.withoutTable);
    report.Add("at_estimate", ledger.atEstimate);
    report.Add("cap_may_apply", ledger.capMayApply);
    report.Add("payouts_set_aside", ledger.payoutsSetAside);
    report.Add("settled_again", settledAgain);
    report
        .Add("shared_cap_left_out",
             Flag(ledger.sharedCapLeftOut, ledger.sharedCapLeftOut ? "yes" : "no"))
        .NotInText();

    report.Rows("tables");
    const auto validFrom = report.AddColumn("valid_from");
    // Named apart from the total: {plays} in the sentences means the single field added above, not
    // this column.
    const auto tablePlays = report.AddColumn("plays").Named("table_plays");
    const auto each = report.AddColumn("expected_each");
    const auto eachExact = report.AddColumn("expected_each_exact").NotInText();
    const auto freeTicket = report.AddColumn("free_ticket_value");
    for (const LedgerTable& table : ledger.tables) {
        // One row for each prize table in the ledger, in the ledger's order. The expected return
        // of a play is given twice, rounded to four decimals and as the exact fraction, the latter
        // kept out of the text.
        report.AddRow()
            .Set(validFrom, DrawIsoDate(table.validFrom))
            .Set(tablePlays, table.plays)
            .Set(each, DecimalFigure(table.expectedEach, 4))
            .Set(eachExact, FractionFigure(table.expectedEach))
            .Set(freeTicket, table.hasFreeTicket ? Figure(FreeTicketValueName(table.freeTicket))
                                                 : Absent("no free ticket"));
    }

    report.Say(
        "from {from} to {to}: tickets {tickets}, plays settled {plays}; spent {spent}, won "
        "{won}, net {net}");
    report.Say(
        "expected return of exactly these plays under the prize tables: {expected} "
        "(exactly {expected_exact})");
    if (band) {
        report.Say(
            "chance band: 90% of players who bought the same tickets win {band_low} to "
            "{band_high} (the 5% and 95% points)");
        report.Note(LuckSentence(*band));
        report.Say("chance of winning back at least what was spent: {band_back_at_least_spent}");
        // An exact band needs no word about its grid.
        if (!band->exact) report.Note(GridSentence(*band));
    } else {
        // The three band fields lose their sentences in this branch, so they are taken out of the
        // text here, and one sentence on why there is no band stands in for them.
        for (ReportFields::Field& field : bandFields) field.NotInText();
        report.Note(NoBandSentence(anyTicket));
    }
    for (const std::string& note : LedgerNotes(ledger)) report.Note(note);
    report.Say(
        "plays not drawn yet: {pending_plays} (cost {pending_cost}); plays without a prize "
        "table, left out: {without_table}");
    report.Say(
        "prizes counted at their estimate: {at_estimate}; capped prizes counted in full: "
        "{cap_may_apply}; paid amounts set aside: {payouts_set_aside}");
    report.Say(
        "plays settled again after a change of their draw, table or payout: {settled_again} "
        "(kelvara history log lists each)");
    return report;
}

// Only declares the command and its options; the ledger is read when the registered callback runs,
// after the options have filled the span.
void AddLedgerCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    // Shared because the span must outlive this function: the day options hold plain references
    // into it, and the callback's copy of the pointer is what owns it. Capturing the span by value
    // instead would copy it before any option was read.
    auto span = std::make_shared<LedgerSpan>();
    CLI::App* command = app.add_subcommand(
        "ledger",
        "your tickets' plays from --from to --to: spent, won and net; the expected return of "
        "exactly those plays; the chance band of what players with the same tickets win (its "
        "5-95% range), how lucky you were among them, and the chance of winning back what was "
        "spent");
    AddDayOption(command, "--from", span->from,
                 "the first day of the span (default: the first draw)");
    AddDayOption(command, "--to", span->to, "the last day of the span (default: the newest draw)");
    registry.Add(command, [&context, span] { return ShowLedger(context, *span); });
}

}  // namespace kelvara::cli
