// The reports of the analyses: regression, conjunction, overdue, skips, trend, chart.
#include "cli/cli_context.h"

namespace kelvara::cli {

void AddAnalysisReports(CLI::App&, CliContext&, CommandRegistry&) {}

}  // namespace kelvara::cli
