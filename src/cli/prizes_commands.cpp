// prizes set and prizes show: a game's prize tables by date, from the JSON files the player
// writes (cli/prize_file.h), kept in the history; a new table settles every play again.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/prize_table.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/money_values.h"
#include "cli/option_values.h"
#include "cli/prize_source.h"
#include "cli/report_fields.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// The day before `day`: a table is valid until the day before the next table's.
DrawDate DayBefore(const DrawDate& day) {
    return DateOfDayNumber(DayNumber(day) - 1);
}

// The table passes three gates in order: the file must read as a table, the stored tables must
// accept it in memory, and the store must take it. A failure at any of them throws before the
// report is written, so a printed report means that the table is in the history.
int SetPrizes(CliContext& context, const fs::path& file) {
    // Read before the history is opened, so a file that cannot be read as a table ends the command
    // without the store having been touched.
    const PrizeTable table = ReadPrizeTableFile(context, file, "not stored");
    SqliteDrawStore store(CommandHistoryFile(context));
    // Checked against the stored tables first, so that a refusal names the file's field; the
    // store checks again in its transaction.
    PrizeTables tables = StoredPrizeTables(store);
    // A trial on the local copy: Set either takes the table or returns the field it refuses.
    // Nothing here reaches the store, and `tables` is not used again once the trial has passed.
    if (const std::optional<FieldError> refused = tables.Set(table)) {
        // The fault goes out as FILE:field text on its own line, and the exception then carries
        // the summary for the whole command.
        context.err << file.string() << ':' << refused->Text() << '\n';
        throw CommandFailure(file.string() + ": not stored; nothing was changed");
    }
    // Filled in by StorePrizeTable and read only after outcome.Ok() has been checked; the fields
    // below come from it rather than from the trial above.
    PrizeTableStored stored;
    const StoreOutcome outcome = StorePrizeTable(store, table, &stored);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason);

    ReportFields report;
    report.Add("file", FileNameFigure(file.string()));
    report.Add("game", table.game);
    report.Add("valid_from", DrawIsoDate(table.validFrom));
    // With a next table from 2024-05-10 this gives 2024-05-09; with no next table the figure is
    // absent. The handle is kept because the branch further down may still take the field out of
    // the text.
    auto until =
        report.Add("valid_until",
                   stored.nextFrom ? Figure(DrawIsoDate(DayBefore(*stored.nextFrom))) : Absent());
    report.Add("replaced", Flag(stored.replaced, stored.replaced ? "yes" : "no")).NotInText();
    auto earlier = report.Add(
        "earlier_from", stored.earlierFrom ? Figure(DrawIsoDate(*stored.earlierFrom)) : Absent());
    report.Add("settled_again", stored.settled.settledAgain);
    report.Add("settled", stored.settled.settled).NotInText();
    report.Add("history", FileNameFigure(store.File().string()));
    report.Say(stored.replaced ? "{file}: {game} stored in {history} in place of the table of "
                                 "{valid_from}"
                               : "{file}: {game} stored in {history}, valid from {valid_from}");
    // The sentence needs a next table's date. Without one the field stays in the report as absent
    // and is only left out of the text; earlier_from below is handled in the same way.
    if (stored.nextFrom) {
        report.Say("valid until {valid_until}: the next table takes the draws from then on");
    } else {
        until.NotInText();
    }
    if (stored.earlierFrom) {
        report.Say("the table of {earlier_from} stays for the draws before {valid_from}");
    } else {
        earlier.NotInText();
    }
    report.Say("plays settled again: {settled_again} (kelvara history log lists each)");
    // The table is already stored at this point, so the last argument states the change as done,
    // whatever becomes of writing the report.
    WriteStoredChangeReport(
        context, report,
        "the prize table of " + file.string() + " was stored in " + store.File().string());
    return kExitDone;
}

// Gives one row to each tier and repeats the table's own figures on every row of that table, so a
// row can be read alone. A table without tiers would give no row.
int ShowPrizes(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    const PrizeTables tables = StoredPrizeTables(store);
    ReportFields report;
    report.Rows("tiers");
    const auto validFrom = report.AddColumn("valid_from");
    const auto validUntil = report.AddColumn("valid_until");
    const auto game = report.AddColumn("game");
    const auto currency = report.AddColumn("currency");
    const auto price = report.AddColumn("ticket_price");
    const auto freeValue = report.AddColumn("free_ticket_value");
    const auto match = report.AddColumn("match");
    const auto kind = report.AddColumn("kind");
    const auto amount = report.AddColumn("amount");
    const auto minimum = report.AddColumn("minimum");
    const auto overWinners = report.AddColumn("cap_over_winners");
    const auto pool = report.AddColumn("cap_pool");
    // A view that owns nothing: `tables` has to stay alive for as long as the rows are being
    // built.
    const std::span<const PrizeTable> all = tables.All();
    for (std::size_t t = 0; t < all.size(); ++t) {
        const PrizeTable& table = all[t];
        // The end of a table's validity is not stored with it but taken from the element after it,
        // so this relies on the tables being in ascending order of validFrom. Tables from
        // 2020-01-01 and 2022-07-01 give 2022-06-30 for the first and "open" for the last.
        const Figure until = t + 1 < all.size()
                                 ? Figure(DrawIsoDate(DayBefore(all[t + 1].validFrom)))
                                 : Absent("open");
        for (const PrizeTier& tier : table.tiers) {
            // A free ticket tier has no amount of money; what it is worth stands in the table's
            // free_ticket_value. Both cap columns depend on the same optional, so a tier without a
            // cap leaves the two of them without a value.
            report.AddRow()
                .Set(validFrom, DrawIsoDate(table.validFrom))
                .Set(validUntil, until)
                .Set(game, table.game)
                .Set(currency, table.currency)
                .Set(price, MoneyFigure(table.ticketPrice))
                .Set(freeValue, FreeTicketValueName(table.freeTicketValue))
                .Set(match, tier.match)
                .Set(kind, TierKindName(tier.kind))
                .Set(amount,
                     tier.kind == TierKind::FreeTicket ? Absent() : MoneyFigure(tier.amount))
                .Set(minimum, MoneyFigure(tier.minimum, ""))
                .Set(overWinners, tier.cap ? Figure(tier.cap->overWinners) : Absent())
                .Set(pool,
                     MoneyFigure(tier.cap ? std::optional(tier.cap->pool) : std::nullopt, ""));
        }
    }
    // Asks for tables, not rows, so the hint to store one appears only when the history holds
    // none.
    if (all.empty()) {
        report.Note(
            "no prize table is stored; kelvara prizes set FILE stores one (see "
            "examples/prizes-example.json)");
    }
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddPrizesCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    CLI::App* prizes =
        app.add_subcommand("prizes", "the game's prize tables, each valid from its date on");
    // Exactly one of the subcommands must follow; `prizes` alone is refused by the parser.
    prizes->require_subcommand(1);
    // The option writes into this string while parsing, after this function has returned. The
    // callback's copy of the pointer keeps it alive, and *file is read only when the command runs.
    auto file = std::make_shared<std::string>();
    CLI::App* set = prizes->add_subcommand(
        "set",
        "check a prize table's JSON file (every fault as FILE:field) and store it by its "
        "valid_from date; a table of an earlier date stays for the draws before it, and every "
        "ticket settles again");
    AddPathOption(set, "file", *file, "the prize table, a JSON file")->required();
    registry.Add(set, [&context, file] { return SetPrizes(context, *file); });
    CLI::App* show = prizes->add_subcommand(
        "show", "every stored prize table, tier by tier, with the dates it is valid");
    registry.Add(show, [&context] { return ShowPrizes(context); });
}

}  // namespace kelvara::cli
