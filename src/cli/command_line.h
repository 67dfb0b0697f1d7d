// The command line: parses the arguments, runs the chosen command, and turns every outcome
// into an exit code (0 done, 1 the work failed, 2 bad usage).
#pragma once

#include <iosfwd>

namespace kelvara::cli {

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace kelvara::cli
