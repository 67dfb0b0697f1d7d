// The chance figures of a report as its fields: the "chance" object of the JSON, the columns at
// the right of the table and the closing sentence that starts "chance:". Each Add function
// goes after the report's own fields and rows are in place, and only adds to them.
// Knows nothing of how the figures are computed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/chance_figures.h"
#include "cli/report_fields.h"

namespace kelvara::cli {

// The rows are the numbers 1..35 in order.
void AddNumberCountChance(ReportFields& report, const chance::NumberCountChance& figures);
// The rows are the numbers 1..35 in order; the tested number's cells stay empty.
void AddCompanionChance(ReportFields& report, const chance::CompanionChance& figures);
// The rows are the ten rows of ten cells.
void AddSkipChance(ReportFields& report, const chance::SkipChance& figures);
// The rows are the numbers 1..35 in order.
void AddGapChance(ReportFields& report, const chance::GapChance& figures);
// The rows and "spans" are the five spans in order; pSlope[span - 1].
void AddSlopeChance(ReportFields& report, const std::array<double, 5>& pSlope);
// The rows are the plotted steps 1..n in order.
void AddTrendChance(ReportFields& report, const chance::TrendChance& figures, int endValue);
// The rows are the listed draws; rowMatchCounts holds how many numbers each matched.
void AddCheckChance(ReportFields& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts);

}  // namespace kelvara::cli
