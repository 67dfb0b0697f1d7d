// Money, exact fractions and days as the command line reads and shows them: an option that
// takes an amount in plain decimals (never through binary floating point) or a day written
// YYYY-MM-DD, and the figures of an amount ("0.30" in every format) and of an exact fraction
// ("91675/162316" beside its decimals). Knows nothing of tickets or prize tables.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "analysis/fraction.h"
#include "analysis/money.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {

// An option (or positional argument, a name without '-') that takes an amount as ReadMoney
// reads it; "1e309", "-5" or "0.001" is refused with the reason and what it takes.
CLI::Option* AddMoneyOption(CLI::App* command, const std::string& name, std::optional<Money>& value,
                            const std::string& accepts);

// An option that takes a real day written YYYY-MM-DD.
CLI::Option* AddDayOption(CLI::App* command, const std::string& name,
                          std::optional<DrawDate>& value, const std::string& accepts);

// An amount with two decimals, a JSON string ("0.30") so that no format rounds it through
// binary floating point.
Figure MoneyFigure(Money amount);
// None: null, shown as `absent`.
Figure MoneyFigure(const std::optional<Money>& amount, std::string absent);
// FractionText, in every format.
Figure FractionFigure(const Fraction& value);
// The value rounded to `places` decimals, a JSON string ("0.5648"), for a figure whose exact
// fraction stands beside it.
Figure DecimalFigure(const Fraction& value, int places);

}  // namespace kelvara::cli
