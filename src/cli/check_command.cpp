// check: how many draws match 5, 4, 3 and 2 numbers of a ticket, and every draw that matches
// 3 or more. Reads the history, changes nothing.
#include <memory>
#include <string>
#include <vector>

#include "analysis/chance_figures.h"
#include "analysis/ticket_check.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
namespace {

// Finding no match is still a result: the table stays empty and the exit code is kExitDone.
// Failures have no return of their own here and leave as exceptions.
int Check(CliContext& context, const std::vector<std::string>& words) {
    const DrawRecord ticket =
        AscendingDraw(ReadFiveNumbers("NUMBERS", words, NumbersWritten::AsWords));
    const DrawHistory history = LoadCommandHistory(context);
    const TicketCheck check = CheckTicket(history.DrawArchive(), ticket);

    ReportFields report;
    report.Add("numbers", Numbers(NumbersOf(ticket))).Named("ticket");
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        report.Add("matches." + std::to_string(count), check.drawsMatching[count]);
    }
    report.Add("draw_count", history.DrawCount()).NotInJson();
    report.Rows("draws");
    // The handles returned by AddColumn are what Set takes below, so the columns are made before
    // the first row.
    const auto index = report.AddColumn("index");
    const auto dateText = report.AddColumn("date_text");
    const auto numbers = report.AddColumn("numbers");
    const auto matched = report.AddColumn("matched");
    std::vector<int> rowMatchCounts;
    for (const TicketMatch& match : check.draws) {
        report.AddRow()
            .Set(index, match.index)
            .Set(dateText, DrawDateText(history.DateOf(match.index)))
            .Set(numbers, Numbers(NumbersOf(history.Draw(match.index))))
            .Set(matched, Numbers(match.matched));
        // One entry per row, pushed in the same pass, because AddCheckChance pairs the two by
        // position.
        rowMatchCounts.push_back(static_cast<int>(match.matched.size()));
    }
    std::string summary = "ticket {ticket} over {draw_count} draws:";
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        // The braces name fields added above: "matches.5" is written {matches_5} here, and
        // {ticket} is the name given to "numbers". The sentence ends "2 matched {matches_2}"
        // without a comma.
        const std::string key = std::to_string(count);
        summary += " " + key + " matched {matches_" + key + "}" + (count > 2 ? "," : "");
    }
    report.Say(summary);
    // Comes after the report's own rows and sentence, which it extends. The last argument is true
    // when at least one stored draw matches all the numbers, which means the ticket is itself a
    // draw.
    AddCheckChance(report, chance::JudgeCheck(check, history.DrawCount()), rowMatchCounts,
                   chance::CheckCaveatText(check), check.drawsMatching[kNumbersPerDraw] > 0);
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    // CLI11 fills the words during parsing, after this function has returned. The action holds a
    // share of the vector so that it is still alive then; context is held by reference and must
    // outlive the registry's use.
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* command =
        app.add_subcommand("check", "how many draws match 5, 4, 3 and 2 numbers of a ticket");
    command->footer(CheckHelp);
    AddFiveNumbersArgument(command, *words);
    registry.Add(command, [&context, words] { return Check(context, *words); });
}

}  // namespace kelvara::cli
