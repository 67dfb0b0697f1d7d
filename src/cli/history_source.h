// The history that a command works on, and the checks of options that depend on it.
// Knows nothing of the commands' output.
#pragma once

#include <string>

#include "cli/cli_context.h"
#include "history/draw_history.h"

namespace kelvara::cli {

// The stored history when there is one, else the built-in history.
// Throws CommandFailure when a stored history cannot be read.
DrawHistory LoadCommandHistory(const CliContext& context);

// Throws UsageError naming the option and its accepted range when value is outside it.
void CheckRange(const std::string& option, int value, int lowest, int highest);

}  // namespace kelvara::cli
