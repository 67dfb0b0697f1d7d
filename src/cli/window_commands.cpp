// The commands that need the window layer: render.
#include "cli/cli_context.h"

namespace kelvara::cli {

void AddWindowCommands(CLI::App&, CliContext&, CommandRegistry&) {}

}  // namespace kelvara::cli
