// The command line: parses the arguments, runs the chosen command, and turns every outcome
// into an exit code (0 done, 1 the work failed, 2 bad usage).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace kelvara::cli {

// Starts the window on the given --history file (empty: the default); returns the exit code.
using WindowStarter = std::function<int(const std::string& historyFile)>;

// Without a command (only global options, or none at all) the window starts.
int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                   const WindowStarter& startWindow = {});

}  // namespace kelvara::cli
