// The wording of usage errors: how a refusal names an option and shows a bad value, and the one
// line that a parse error becomes. Knows nothing of what the values mean to a command.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "history/decimal_text.h"

namespace kelvara::cli {

// The name under which a refusal names an option given by its declared name: "--span" as it
// is, a positional argument's name in capitals ("NUMBERS").
std::string RefusalName(const std::string& declaredName);

// The name under which a refusal names the option: "--span", or "NUMBERS" for a positional.
std::string ShownName(const CLI::Option& option);

// A refused value, shown as its excerpt, or "an empty value".
std::string ShownValue(std::string_view text);

// Ends the parse with "NAME: what" (CLI11 writes the name before the message).
[[noreturn]] void RefuseValue(const std::string& shown, const std::string& what);

// Why `text` is not a whole number from lowest to highest: empty, signed, not digits, or
// digits past the limit (a value of twenty digits is past it, not "not a number").
std::string NotAWholeNumber(std::string_view text, int lowest, int highest,
                            const std::string& accepts, Sign sign);

// An argument "--name=" with nothing after the sign: an empty value, which CLI11 would read as
// no value and take the next argument instead. Empty when there is none.
std::string EmptyAssignedValue(int argc, const char* const* argv);

// What `extra` is, said at the command where it was found: an unknown option, a command that
// is not one, or more than the command takes.
std::string NotExpected(const CLI::App* where, const std::string& extra);

// The one line of a usage error in this program's own words: the option or command, and what
// it accepts. `app` is the whole parsed tree, as far as the parse got.
std::string UsageLine(const CLI::App& app, const CLI::ParseError& error);

}  // namespace kelvara::cli
