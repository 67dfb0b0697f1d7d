// How the command line reads the values it is given: whole numbers in plain decimal only,
// choices from a fixed list, paths that may not be empty (five numbers: five_numbers.h). Knows
// nothing of the commands that use them; the words of a refusal are in usage_errors.h.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/usage_errors.h"
#include "history/decimal_text.h"

namespace kelvara::cli {

// An option (or a positional argument, when name has no leading '-') that takes one whole
// number from lowest to highest. `accepts` says what it takes, for help and for refusals.
CLI::Option* AddIntegerOption(CLI::App* command, const std::string& name, int& value, int lowest,
                              int highest, const std::string& accepts);

// An option that takes one of `choices` as it is written.
CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, std::string& value,
                             const std::vector<std::string>& choices, const std::string& accepts);

// An option or argument that takes a text that may not be empty (a file name).
CLI::Option* AddPathOption(CLI::App* command, const std::string& name, std::string& value,
                           const std::string& accepts);

}  // namespace kelvara::cli
