// The chance figures of a report in its three formats: the "chance" object of the JSON, the
// columns at the right of the table's rows and the closing summary line. Each Add function
// goes after the report's own fields and rows are in place, and only adds to them.
// Knows nothing of how the figures are computed.
#pragma once

#include <optional>
#include <string>

#include "analysis/chance_figures.h"
#include "cli/report_output.h"

namespace kelvara::cli {

// A figure for a table cell: enough digits to judge by, empty when there is none.
std::string ChanceText(std::optional<double> value);
// null when there is none.
Json ChanceJson(std::optional<double> value);

// The rows are the numbers 1..35 in order.
void AddNumberCountChance(Report& report, const chance::NumberCountChance& figures);
// The rows are the numbers 1..35 in order; the tested number's cells stay empty.
void AddCompanionChance(Report& report, const chance::CompanionChance& figures);
// The rows are the ten rows of ten cells.
void AddSkipChance(Report& report, const chance::SkipChance& figures);
// The rows are the numbers 1..35 in order.
void AddGapChance(Report& report, const chance::GapChance& figures);
// The rows and "spans" are the five spans in order; pSlope[span - 1].
void AddSlopeChance(Report& report, const std::array<double, 5>& pSlope);
// The rows are the plotted steps 1..n in order.
void AddTrendChance(Report& report, const chance::TrendChance& figures, int endValue);
// The rows are the listed draws; rowMatchCounts holds how many numbers each matched.
void AddCheckChance(Report& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts);

}  // namespace kelvara::cli
