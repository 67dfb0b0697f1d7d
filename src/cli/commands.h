// Every command of the command line, each added to the parsed tree by its own file, named
// after it (report frequency: report_frequency.cpp). Knows nothing of what a command does.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/cli_context.h"

namespace kelvara::cli {

// The reports, under `report`.
void AddHistoryReports(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddReportFrequency(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddAnalysisReports(CLI::App& report, CliContext& context, CommandRegistry& registry);
void AddFairnessReport(CLI::App& report, CliContext& context, CommandRegistry& registry);

// The commands of their own.
void AddStoreCommands(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddWindowCommands(CLI::App& app, CliContext& context, CommandRegistry& registry);
void AddBacktestCommand(CLI::App& app, CliContext& context, CommandRegistry& registry);

}  // namespace kelvara::cli
