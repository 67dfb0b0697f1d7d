// ticket add, import, list, remove and paid: the player's tickets, each change one transaction
// of the store that settles the plays whose draws are stored (history/store/ticket_store.h).
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <vector>

#include "analysis/ledger_words.h"
#include "analysis/ticket_settlement.h"
#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/history_source.h"
#include "cli/input_file.h"
#include "cli/money_values.h"
#include "cli/option_values.h"
#include "cli/report_fields.h"
#include "cli/ticket_file.h"
#include "history/decimal_text.h"
#include "history/draw_calendar.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// The limit handed to ReadInputFile for an import: 64 MiB, or 67108864.
constexpr std::size_t kLargestTicketFile = 64 * 1024 * 1024;
// ImportTickets prints at most this many problems and then one line with the number left over: 23
// problems give 20 lines and "3 more problems".
constexpr std::size_t kShownProblems = 20;

std::string Plural(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why no ticket can be for the draw of `date`, in words that name the draws around it; empty
// with the draw in `draw` when one falls on it.
std::string NoDrawOn(const DrawHistory& history, const DrawDate& date, DrawIndex& draw) {
    const std::string day = DrawIsoDate(date);
    // The two range checks come first because the search below needs a draw on either side of the
    // day. Past them, `after - 1` is at least 0 and `after` at most 27999.
    if (IsBefore(date, history.DateOf(0))) {
        return day + " is before the first draw, " + DrawDateText(history.DateOf(0));
    }
    // DateOf is asked for indexes up to the end of the calendar, whether or not those draws are
    // stored, so a ticket for a future draw can be dated too.
    const DrawIndex last = kCalendarIndexLimit - 1;
    if (IsBefore(history.DateOf(last), date)) {
        return day + " is after draw 27999, the last the calendar has (" +
               DrawIsoDate(history.DateOf(last)) + ")";
    }
    // The index is written only here; on a refusal `draw` keeps what the caller had in it. An
    // empty text is the only sign of success, so callers test the text before they use the index.
    if (const std::optional<DrawIndex> on = DrawOnDate(history, date)) {
        draw = *on;
        return {};
    }
    // Dates increase with the index: the first draw after the day.
    const auto draws = std::views::iota(DrawIndex{0}, DrawIndex{kCalendarIndexLimit});
    // Binary search over the 28000 indexes, about 15 dates looked up: draws dated before `date`
    // form the front part, and the first one behind them is the result. If draws 40 and 41 fall on
    // the 3rd and the 7th of a month, the 5th gives `after` = 41, and the message names both.
    const DrawIndex after = *std::ranges::partition_point(
        draws, [&](DrawIndex d) { return IsBefore(history.DateOf(d), date); });
    return "no draw falls on " + DrawDateText(date) + "; draw " + std::to_string(after - 1) +
           " falls on " + DrawIsoDate(history.DateOf(after - 1)) + " and draw " +
           std::to_string(after) + " on " + DrawIsoDate(history.DateOf(after));
}

// One ticket's fields, as the summary of a report (add, remove) or a row of the list.
struct TicketColumns {
    ReportFields::Field id, numbers, firstDraw, firstDate, draws, lastDraw, lastDate, cost;
};

// The calls stand in the order of TicketColumns' members, and a braced list is evaluated from left
// to right, so this order is both the order of the columns and what ties each handle to its name.
// A new column has to go in the same place in both.
TicketColumns AddTicketColumns(ReportFields& report) {
    return {report.AddColumn("id"),         report.AddColumn("numbers"),
            report.AddColumn("first_draw"), report.AddColumn("first_date"),
            report.AddColumn("draws"),      report.AddColumn("last_draw"),
            report.AddColumn("last_date"),  report.AddColumn("cost")};
}

void SetTicket(ReportFields::Row row, const TicketColumns& c, const Ticket& ticket,
               const DrawHistory& history) {
    // DateOf is asked for the last draw as well as the first, so a ticket has to end inside the
    // calendar before it gets here; for ticket add, TicketOfOptions sees to that. A ticket may
    // have no cost of its own, and the words passed with the cost are for that case.
    row.Set(c.id, ticket.id)
        .Set(c.numbers, Numbers(NumbersOf(ticket.numbers)))
        .Set(c.firstDraw, ticket.firstDraw)
        .Set(c.firstDate, DrawIsoDate(history.DateOf(ticket.firstDraw)))
        .Set(c.draws, ticket.draws)
        .Set(c.lastDraw, ticket.LastDraw())
        .Set(c.lastDate, DrawIsoDate(history.DateOf(ticket.LastDraw())))
        .Set(c.cost, MoneyFigure(ticket.cost, "table's price"));
}

// The report of one ticket: its fields as the one row of the table.
ReportFields TicketReport(const Ticket& ticket, const DrawHistory& history) {
    ReportFields report;
    report.Rows("tickets");
    SetTicket(report.AddRow(), AddTicketColumns(report), ticket, history);
    return report;
}

// The history, read by the store that then stores the change, so that it is read once.
DrawHistory LoadedHistory(SqliteDrawStore& store) {
    HistoryLoad load = store.Load();
    // Add, import and remove call this before they change anything, so a history that cannot be
    // read ends the command with the store as it was.
    if (!load.Ok()) throw CommandFailure(load.error);
    return std::move(*load.history);
}

// Turns a failed read into a CommandFailure with the reader's reason, so that the listing code can
// use the book without testing it.
TicketBook ReadBook(SqliteDrawStore& store) {
    std::string error;
    std::optional<TicketBook> book = ReadTicketBook(store, error);
    if (!book) throw CommandFailure(error);
    return std::move(*book);
}

// --draw I: a draw index 0 to 27999; a sign is a draw before the first.
CLI::Option* AddDrawOption(CLI::App* command, std::optional<int>& draw,
                           const std::string& accepts) {
    // A callback and not a plain integer option, so that each kind of wrong value gets its own
    // message. It holds a reference to `draw`, which therefore has to live until the command line
    // is parsed; `accepts` is copied.
    return command
        ->add_option_function<std::string>(
            "--draw",
            [&draw, accepts](const std::string& text) {
                // The sign is let through the parser so that -3 is answered with the date of the
                // first draw and not with the general message.
                const std::optional<int> value = ParseDecimal(text, Sign::Allowed);
                if (value && *value < 0) {
                    RefuseValue("--draw",
                                PrintableExcerpt(text) + " is before the first draw, draw 0 (" +
                                    DrawDateText(DrawCalendar(0)) + "); it takes " + accepts);
                }
                // The digits test refuses text whose value is in range but which is more than
                // digits, such as -0. RefuseValue must not return: `value` may be empty here, and
                // it is dereferenced right after.
                if (!value || !IsDecimalDigits(text) || *value >= kCalendarIndexLimit) {
                    RefuseValue("--draw", NotAWholeNumber(text, 0, kCalendarIndexLimit - 1, accepts,
                                                          Sign::Refused));
                }
                draw = *value;
            },
            accepts)
        ->type_name("I");
}

// What the parser fills for ticket add. With neither `draw` nor `date` the ticket starts at the
// next draw, and an empty `cost` leaves it without a cost of its own.
struct AddOptions {
    std::vector<std::string> numbers;
    std::optional<int> draw;
    std::optional<DrawDate> date;
    int draws = 1;
    std::optional<Money> cost;
};

// The ticket the options give, its first draw checked against the history.
Ticket TicketOfOptions(const AddOptions& options, const DrawHistory& history) {
    Ticket ticket;
    // The numbers may be given in any order and are kept ascending: 30 4 17 9 22 becomes 4 9 17 22
    // 30.
    ticket.numbers =
        AscendingDraw(ReadFiveNumbers("NUMBERS", options.numbers, NumbersWritten::AsWords));
    ticket.draws = options.draws;
    ticket.cost = options.cost;
    if (options.draw) {
        // AddDrawOption has already held this to 0 to 27999, so only the ticket's end is left to
        // check.
        ticket.firstDraw = *options.draw;
    } else if (options.date) {
        // NoDrawOn writes the index straight into `ticket.firstDraw` when the day has a draw;
        // otherwise its text becomes the usage error.
        if (const std::string why = NoDrawOn(history, *options.date, ticket.firstDraw);
            !why.empty()) {
            throw UsageError("--date: " + why);
        }
    } else {
        // Indexes start at 0, so the number of stored draws is the index of the next one: with
        // draws 0 to 99 stored it is 100. With all 28000 stored there is no next draw, and the
        // user has to name one.
        ticket.firstDraw = history.DrawCount();
        if (ticket.firstDraw >= kCalendarIndexLimit) {
            throw UsageError(
                "the history holds every draw the calendar has; name the draw with "
                "--draw or --date");
        }
    }
    // The --draws option allows 1 to 28000, so the difference is never negative. For 3 draws it is
    // 28000 - 3 = 27997, and a ticket from there covers 27997, 27998 and 27999; one from 27998 is
    // refused.
    if (ticket.firstDraw > kCalendarIndexLimit - ticket.draws) {
        throw UsageError("--draws: " + std::to_string(ticket.draws) + " draws from draw " +
                         std::to_string(ticket.firstDraw) +
                         " end past draw 27999, the last the calendar has");
    }
    return ticket;
}

int AddTicket(CliContext& context, const AddOptions& options) {
    // The numbers first: a mistake in them is found before the history is read.
    ReadFiveNumbers("NUMBERS", options.numbers, NumbersWritten::AsWords);
    SqliteDrawStore store(CommandHistoryFile(context));
    const DrawHistory history = LoadedHistory(store);
    // This reads the numbers a second time; the earlier call was made only for the error it
    // throws.
    const Ticket ticket = TicketOfOptions(options, history);
    TicketsAdded added;
    // Every check of the options has run by now, so a usage error leaves the store untouched. The
    // call fills `added` with the new id and the count of draws settled at once.
    const StoreOutcome outcome = AddTickets(store, {ticket}, {}, &added);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason);
    // The id is known only after the store has given it, so it goes into a copy made for the
    // report.
    Ticket stored = ticket;
    stored.id = added.first;
    ReportFields report = TicketReport(stored, history);
    report.Add("settled", added.settled.settled).NotInText();
    report.Add("history", FileNameFigure(store.File().string())).NotInText();
    // The draws that did not settle at once: a ticket for 5 draws of which 2 were settled has 3
    // pending, and both notes below are written.
    const std::int64_t pending = ticket.draws - added.settled.settled;
    if (added.settled.settled > 0) {
        report.Note(Plural(added.settled.settled, "draw", "draws") +
                    " of it stored already: settled (kelvara ticket list --plays)");
    }
    if (pending > 0) {
        report.Note(Plural(pending, "draw", "draws") + " to come: settled when stored");
    }
    // The ticket is stored by now, so the text handed over with the report says so and names its
    // id.
    WriteStoredChangeReport(
        context, report,
        "ticket " + std::to_string(added.first) + " was stored in " + store.File().string());
    return kExitDone;
}

int ImportTickets(CliContext& context, const fs::path& file) {
    // The file is parsed before the store is opened. Bad lines do not end the command here; they
    // wait in `read.problems` until the sound lines have been checked too.
    const TicketFileRead read = ReadTicketFile(ReadInputFile(file, kLargestTicketFile));
    SqliteDrawStore store(CommandHistoryFile(context));
    // Starts with the reader's problems; those found against the history are added behind them. A
    // single entry from either is enough to stop the import.
    std::vector<TicketFileProblem> problems = read.problems;
    std::vector<Ticket> tickets;
    // Every line read is checked against the history too, so that one run names every problem.
    const DrawHistory history = LoadedHistory(store);
    for (const TicketLine& line : read.tickets) {
        Ticket ticket;
        ticket.numbers = line.numbers;
        ticket.draws = line.draws;
        ticket.cost = line.cost;
        // Without a draw the next one is meant, the same default as in ticket add. A date then
        // replaces it through NoDrawOn; the reader refuses a line that has both, so no draw given
        // in the file is overwritten.
        ticket.firstDraw = line.draw.value_or(history.DrawCount());
        if (line.date) {
            if (const std::string why = NoDrawOn(history, *line.date, ticket.firstDraw);
                !why.empty()) {
                problems.push_back({line.line, why});
                continue;
            }
        }
        // This looks at the finished ticket, so it has to come after the first draw is settled by
        // the draw, the date or the default.
        if (const std::optional<std::string> problem = TicketProblem(ticket)) {
            problems.push_back({line.line, *problem});
            continue;
        }
        tickets.push_back(ticket);
    }
    if (!problems.empty()) {
        // The reader's problems all stand before those of the history, so they are sorted by line:
        // 2 and 9 from the reader and 5 from the history print as 2, 5, 9. The sort is stable so
        // that several problems of one line keep the order in which they were found.
        std::stable_sort(
            problems.begin(), problems.end(),
            [](const TicketFileProblem& a, const TicketFileProblem& b) { return a.line < b.line; });
        for (std::size_t i = 0; i < problems.size() && i < kShownProblems; ++i) {
            context.err << file.string();
            if (problems[i].line > 0) context.err << ':' << problems[i].line;
            context.err << ": " << problems[i].what << '\n';
        }
        if (problems.size() > kShownProblems) {
            context.err << file.string() << ": " << problems.size() - kShownProblems
                        << " more problems\n";
        }
        context.err << "kelvara: " << file.string()
                    << ": no ticket imported; nothing was changed\n";
        // Returned and not thrown, because the reasons are already on the error stream. AddTickets
        // has not been called.
        return kExitFailed;
    }
    TicketsAdded added;
    // One call with all the tickets is what makes the import all or none. `tickets` is not empty
    // here: the reader reports a file without tickets as a problem, and each ticket it read was
    // either kept or turned into a problem above.
    const StoreOutcome outcome = AddTickets(store, tickets, file.filename().string(), &added);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason + "; no ticket was imported");
    ReportFields report;
    report.Add("file", FileNameFigure(file.string()));
    report.Add("tickets", static_cast<std::int64_t>(tickets.size()));
    report.Add("plays", CountPlays(tickets));
    report.Add("first_id", added.first);
    report.Add("last_id", added.last);
    report.Add("settled", added.settled.settled);
    report.Add("history", FileNameFigure(store.File().string()));
    // The names in braces are those of the fields added above; a field renamed there has to be
    // renamed here.
    report.Say(
        "{file}: imported into {history}: tickets {tickets} (ids {first_id} to {last_id}), plays "
        "{plays}, of which settled against the stored draws {settled}");
    WriteStoredChangeReport(context, report,
                            std::to_string(tickets.size()) + " tickets from " + file.string() +
                                " were stored in " + store.File().string());
    return kExitDone;
}

// Settled leaves the switch for the last return, so a state added to the enum needs a case of its
// own or it is shown as "settled".
std::string StateName(SettlementState state) {
    switch (state) {
        case SettlementState::Pending:
            return "pending";
        case SettlementState::NoTable:
            return "no table";
        case SettlementState::Settled:
            break;
    }
    return "settled";
}

// The words of the basis column, used by RecordPaid for `basis_before` as well. A basis without a
// case gives an empty text.
std::string BasisName(PrizeBasis basis) {
    switch (basis) {
        case PrizeBasis::None:
            return "none";
        case PrizeBasis::Fixed:
            return "fixed";
        case PrizeBasis::Estimate:
            return "estimate";
        case PrizeBasis::Paid:
            return "paid";
        case PrizeBasis::FreeTicket:
            return "free_ticket";
    }
    return {};
}

// How each table whose free ticket a play won counts it, for the prizes and sums that count it.
void NoteFreeTickets(ReportFields& report, const TicketBook& book,
                     const std::vector<Settlement>& plays, std::string_view where) {
    std::set<int> tables;  // by their day numbers, oldest first
    // Only plays that won a free ticket and name their table count. The set keeps each table once,
    // so three such plays under one table give one note.
    for (const Settlement& s : plays) {
        if (s.basis == PrizeBasis::FreeTicket && s.table) tables.insert(DayNumber(*s.table));
    }
    Json counted = Json::array();
    std::string shown;
    for (const int day : tables) {
        const DrawDate from = DateOfDayNumber(day);
        // The lookup may give null; such a day gets neither a note nor an entry in the field.
        if (const PrizeTable* table = book.rows.tables.From(from)) {
            report.Note(FreeTicketNote(from, table->freeTicketValue, where));
            const std::string value(FreeTicketValueName(table->freeTicketValue));
            counted.push_back({{"valid_from", DrawIsoDate(from)}, {"free_ticket_value", value}});
            shown += (shown.empty() ? "" : "; ") + value + " from " + DrawIsoDate(from);
        }
    }
    // The same in JSON and CSV, where the notes are not written.
    if (!counted.empty()) report.Add("free_tickets", Figure(counted, shown)).NotInText();
}

int ListPlays(CliContext& context, const TicketBook& book) {
    ReportFields report;
    report.Rows("plays");
    const auto ticket = report.AddColumn("ticket");
    const auto draw = report.AddColumn("draw");
    const auto date = report.AddColumn("date");
    const auto state = report.AddColumn("state");
    const auto drawn = report.AddColumn("drawn");
    const auto matches = report.AddColumn("matches");
    const auto prize = report.AddColumn("prize");
    const auto basis = report.AddColumn("basis");
    const auto cost = report.AddColumn("cost");
    const auto again = report.AddColumn("settled_again");
    std::map<std::pair<TicketId, DrawIndex>, int> settledAgain;
    // The two lists run in parallel: entry k of `settledAgain` belongs to entry k of
    // `settlements`. The counts are keyed by ticket and draw because the rows below come from
    // Plays(), which lists pending plays as well, so positions need not agree.
    for (std::size_t k = 0; k < book.rows.settlements.size(); ++k) {
        const Settlement& s = book.rows.settlements[k];
        settledAgain[{s.ticket, s.draw}] = book.rows.settledAgain[k];
    }
    const std::vector<Settlement> plays = book.Plays();
    for (const Settlement& s : plays) {
        ReportFields::Row row = report.AddRow();
        row.Set(ticket, s.ticket)
            .Set(draw, s.draw)
            .Set(date, DrawIsoDate(s.date))
            .Set(state, StateName(s.state))
            .Set(cost, MoneyFigure(s.cost, "no table"));
        // A play whose draw is not stored has no numbers, matches or prize yet, and its cells stay
        // unset. The map gives 0 for a pair it does not hold.
        if (s.Stored()) {
            row.Set(drawn, Numbers(NumbersOf(s.drawn)))
                .Set(matches, s.matches)
                .Set(prize, MoneyFigure(s.prize))
                .Set(basis, BasisName(s.basis))
                .Set(again, settledAgain[{s.ticket, s.draw}]);
        }
    }
    if (report.RowCount() == 0) report.Note("no tickets are stored");
    NoteFreeTickets(report, book, plays, "in its prize");
    report.Write(context);
    return kExitDone;
}

int ListTickets(CliContext& context, bool plays) {
    SqliteDrawStore store(CommandHistoryFile(context));
    const TicketBook book = ReadBook(store);
    if (plays) return ListPlays(context, book);
    ReportFields report;
    report.Rows("tickets");
    const TicketColumns columns = AddTicketColumns(report);
    const auto settled = report.AddColumn("settled");
    const auto pending = report.AddColumn("pending");
    const auto spent = report.AddColumn("spent");
    const auto won = report.AddColumn("won");
    const std::vector<Settlement> all = book.Plays();
    // `next` passes through the plays once and is not reset for each ticket. This needs the plays
    // grouped by ticket, in the order of `rows.tickets`: with 2 plays of ticket 1 and 3 of ticket
    // 4 it stands at 2 after the first ticket and at 5 after the second. A play out of that order
    // would hold it there, and the plays behind it would not be counted.
    std::size_t next = 0;
    for (const Ticket& ticket : book.rows.tickets) {
        std::int64_t settledPlays = 0, pendingPlays = 0;
        Money spentOn, wonBy;
        for (; next < all.size() && all[next].ticket == ticket.id; ++next) {
            const Settlement& s = all[next];
            // The counts go by whether the draw is stored, the sums by the state. Of five plays,
            // three settled, one stored without a table and one pending, the row shows 4 settled
            // and 1 pending, and the money of three.
            if (!s.Stored()) {
                ++pendingPlays;
                continue;
            }
            ++settledPlays;
            if (s.state == SettlementState::Settled) {
                // A settled play without a cost adds nothing to what was spent.
                spentOn = spentOn + s.cost.value_or(Money{});
                wonBy = wonBy + s.prize;
            }
        }
        ReportFields::Row row = report.AddRow();
        SetTicket(row, columns, ticket, *book.history);
        row.Set(settled, settledPlays)
            .Set(pending, pendingPlays)
            .Set(spent, MoneyFigure(spentOn))
            .Set(won, MoneyFigure(wonBy));
    }
    if (report.RowCount() == 0) report.Note("no tickets are stored");
    NoteFreeTickets(report, book, all, "in won");
    report.Write(context);
    return kExitDone;
}

int RemoveStoredTicket(CliContext& context, TicketId id) {
    SqliteDrawStore store(CommandHistoryFile(context));
    // The history is needed only for the dates in the report, but it is loaded before the removal
    // so that a failure to read it leaves the ticket in place.
    const DrawHistory history = LoadedHistory(store);
    Ticket removed;
    // The call hands the ticket back in `removed`, because the report is made after the store has
    // let go of it.
    const StoreOutcome outcome = RemoveTicket(store, id, &removed);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason);
    ReportFields report = TicketReport(removed, history);
    report.Note("ticket " + std::to_string(id) +
                " removed with its settlements and payouts; kelvara history undo gives it back");
    WriteStoredChangeReport(
        context, report,
        "ticket " + std::to_string(id) + " was removed from " + store.File().string());
    return kExitDone;
}

// `draw` is handed on as given, empty without --draw. The store returns the play as it was before
// and after, so the report can set the paid amount beside what was counted until then; the date
// comes with the play, and no history is loaded.
int RecordPaid(CliContext& context, TicketId id, Money amount, std::optional<int> draw) {
    SqliteDrawStore store(CommandHistoryFile(context));
    PayoutRecorded recorded;
    const StoreOutcome outcome = RecordPayout(store, id, draw, amount, &recorded);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason);
    ReportFields report;
    report.Add("ticket", id).InTable();
    report.Add("draw", recorded.after.draw).InTable();
    report.Add("date", DrawIsoDate(recorded.after.date)).InTable();
    report.Add("matches", recorded.after.matches).InTable();
    report.Add("paid", MoneyFigure(amount)).InTable();
    report.Add("counted_before", MoneyFigure(recorded.before.prize)).InTable();
    report.Add("basis_before", BasisName(recorded.before.basis)).InTable();
    WriteStoredChangeReport(
        context, report,
        "the payout of ticket " + std::to_string(id) + " was stored in " + store.File().string());
    return kExitDone;
}

}  // namespace

void AddTicketCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    CLI::App* ticket = app.add_subcommand(
        "ticket", "the tickets you played: add, import, list, remove, and what a prize paid");
    // `ticket` alone is refused: exactly one of the commands below has to follow it.
    ticket->require_subcommand(1);

    // The parser writes into this object through references after this function has returned, and
    // the registered lambda's copy of the pointer keeps it alive until then. The other commands
    // below do the same. `context` is captured by reference and has to outlive the registry.
    auto add = std::make_shared<AddOptions>();
    CLI::App* addCommand = ticket->add_subcommand(
        "add",
        "record a ticket for one draw or for consecutive draws, past or future; a draw already "
        "stored settles at once, the others when they are stored");
    AddFiveNumbersArgument(addCommand, add->numbers);
    CLI::Option* drawOption = AddDrawOption(
        addCommand, add->draw,
        "the index of the ticket's first draw, 0 (the first draw) to 27999 (default: the next "
        "draw)");
    // With --date and --draw excluding each other, at most one is set, and TicketOfOptions may
    // look at the draw first without hiding a date.
    AddDayOption(addCommand, "--date", add->date,
                 "the day of the ticket's first draw, a day that has a draw")
        ->excludes(drawOption);
    AddIntegerOption(addCommand, "--draws", add->draws, 1, kCalendarIndexLimit,
                     "how many consecutive draws the ticket is for, 1 to 28000 (default 1)");
    AddMoneyOption(addCommand, "--cost", add->cost,
                   "what the ticket cost for each draw, such as 1.00 (default: the price of the "
                   "prize table valid at each draw)");
    registry.Add(addCommand, [&context, add] { return AddTicket(context, *add); });

    auto file = std::make_shared<std::string>();
    CLI::App* import = ticket->add_subcommand(
        "import",
        "add every ticket of a file, all or none: lines of five numbers, optionally a day "
        "YYYY-MM-DD or a draw index, a cost and a number of draws (problems as FILE:LINE)");
    AddPathOption(import, "file", *file, "the file of tickets, one a line")->required();
    registry.Add(import, [&context, file] { return ImportTickets(context, *file); });

    auto plays = std::make_shared<bool>(false);
    CLI::App* list = ticket->add_subcommand(
        "list", "every ticket: its draws, cost, and how many are settled, spent and won");
    list->add_flag("--plays", *plays,
                   "one row a draw of each ticket: its matches, prize and how it is counted");
    registry.Add(list, [&context, plays] { return ListTickets(context, *plays); });

    // The 0 does not reach the store: the option is required and starts at 1.
    auto removeId = std::make_shared<int>(0);
    CLI::App* remove = ticket->add_subcommand(
        "remove", "remove a ticket with its settlements (journalled: history undo gives it back)");
    AddIntegerOption(remove, "id", *removeId, 1, std::numeric_limits<int>::max(),
                     "the ticket's id, as ticket list shows it")
        ->required();
    registry.Add(remove, [&context, removeId] { return RemoveStoredTicket(context, *removeId); });

    // `amount` is optional in type only: its option is required, which is what lets the lambda
    // below dereference it. `draw` may stay empty.
    struct PaidOptions {
        int id = 0;
        std::optional<Money> amount;
        std::optional<int> draw;
    };
    auto paid = std::make_shared<PaidOptions>();
    CLI::App* paidCommand = ticket->add_subcommand(
        "paid",
        "record what a pari-mutuel prize (or a capped one, shared) actually paid, in place of "
        "its estimate");
    AddIntegerOption(paidCommand, "id", paid->id, 1, std::numeric_limits<int>::max(),
                     "the ticket's id, as ticket list shows it")
        ->required();
    AddMoneyOption(paidCommand, "amount", paid->amount, "the amount paid, such as 1234.50")
        ->required();
    AddDrawOption(paidCommand, paid->draw,
                  "the index of the draw that paid, for a ticket of "
                  "several draws");
    registry.Add(paidCommand, [&context, paid] {
        return RecordPaid(context, paid->id, *paid->amount, paid->draw);
    });
}

}  // namespace kelvara::cli
