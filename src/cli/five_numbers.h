// The one reader of the five numbers 1..35 a command is given (check, add, set, backtest
// ticket, render --set), with one wording for each mistake. Knows nothing of what the numbers
// are for.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "history/draw_record.h"

namespace kelvara::cli {

// Five distinct numbers from 1 to 35, in the order given.
using FiveNumbers = std::array<std::uint8_t, kNumbersPerDraw>;

// How a command takes its five numbers: as five words ("check 1 2 3 4 5", where one word
// "1,2,3,4,5" is read as well), or as one word ("--set 1,2,3,4,5").
enum class NumbersWritten { AsWords, AsList };

// Reads `words` as five distinct numbers from 1 to 35: five words of one number each, or one
// word of five numbers split by commas. Throws UsageError "NAME: what is wrong; it takes ...",
// the same words for the same mistake whichever command it is.
FiveNumbers ReadFiveNumbers(const std::string& name, const std::vector<std::string>& words,
                            NumbersWritten written);

// The positional argument NUMBERS of five numbers (add, set, check): its words, read with
// ReadFiveNumbers when the command runs.
CLI::Option* AddFiveNumbersArgument(CLI::App* command, std::vector<std::string>& words);

// The numbers in ascending order, as the entry view and the store keep a draw.
DrawRecord AscendingDraw(const FiveNumbers& numbers);

}  // namespace kelvara::cli
