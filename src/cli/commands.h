// Every command of the command line, each added to the parsed tree by its own file, named
// after it: report frequency in report_frequency.cpp, check in check_command.cpp, add and set
// in add_set_commands.cpp, history log, undo and imports in history_commands.cpp.
// Knows nothing of what a command does.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/cli_context.h"

namespace kelvara::cli {

// The reports, under `report`, each in report_NAME.cpp.
void AddReportDraws(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportCalendar(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportFrequency(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportRegression(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportConjunction(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportOverdue(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportSkips(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportTrend(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportChart(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportFairness(CLI::App& report, CliContext& context, CommandRegistry& registry);

// The commands of their own, each in NAME_command.cpp (a family in NAMES_commands.cpp).
void AddImportCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddExportCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddAddCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddHistoryCommands(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddSetCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddCheckCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddRenderCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddBacktestCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddBookCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
// The tickets and their money: prizes set and show, ticket add, import, list, remove and paid,
// ledger, ev.
void AddPrizesCommands(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddTicketCommands(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddLedgerCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddEvCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);

}  // namespace kelvara::cli
