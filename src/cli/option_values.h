// How the command line reads the values it is given: whole numbers in plain decimal only,
// choices from a fixed list, lists of five numbers, paths that may not be empty, and the one
// line of a usage error. Knows nothing of the commands that use them.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::cli {

enum class Sign { Refused, Allowed };

// Plain decimal digits, with one leading '-' or '+' when a sign is allowed; a leading zero is a
// digit like any other ("07" is 7). Anything else (blanks, "0x", an empty text, more than nine
// digits) is nullopt.
std::optional<int> ParseDecimal(std::string_view text, Sign sign = Sign::Refused);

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

// The positional argument of five numbers from 1 to 35 (add, set, check).
CLI::Option* AddNumbersArgument(CLI::App* command, std::vector<int>& numbers);

// The name under which a refusal names the option: "--span", or "NUMBERS" for a positional.
std::string ShownName(const CLI::Option& option);

// An argument "--name=" with nothing after the sign: an empty value, which CLI11 would read as
// no value and take the next argument instead. Empty when there is none.
std::string EmptyAssignedValue(int argc, const char* const* argv);

// The one line of a usage error in this program's own words: the option or command, and what
// it accepts. `app` is the whole parsed tree, as far as the parse got.
std::string UsageLine(const CLI::App& app, const CLI::ParseError& error);

}  // namespace kelvara::cli
