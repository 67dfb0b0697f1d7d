// The commands that change or move the stored history: import, export, add, set, check.
#include "cli/cli_context.h"

namespace kelvara::cli {

void AddStoreCommands(CLI::App&, CliContext&, CommandRegistry&) {}

}  // namespace kelvara::cli
