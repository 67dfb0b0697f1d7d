// The chance figures of a report as its fields: the "chance" object of the JSON, the columns at
// the right of the table and the closing sentence that starts "chance:"; and the --help text
// that says what those columns and verdicts mean. Each Add function goes after the report's own
// fields and rows are in place, and only adds to them. A p is written in full in JSON and CSV,
// and in the text with no more digits than its method supports (a simulated one with its
// standard error). Knows nothing of how the figures are computed.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chance_figures.h"
#include "cli/report_fields.h"

namespace kelvara::cli {

// An exact p, shown "0.86", "0.0496"; none is null, shown empty.
Figure PValue(std::optional<double> p);
// A p simulated where standardError is above 0, shown "0.448 (simulated, SE 0.002)"; exact
// (as PValue) where it is 0.
Figure PValue(double p, double standardError);
// The standard error of a simulated figure; null where the figure is exact (0).
Figure StandardError(double standardError);
// A chi-square's p, shown as PValue, or "below 1e-05" where it is a bound.
Figure ChiSquarePValue(const chance::ChiSquareResult& chi);
// Whether a chi-square's p is a bound; null without one.
Figure ChiSquarePBelow(const std::optional<chance::ChiSquareResult>& chi);

// The rows are the numbers 1..35 in order.
void AddNumberCountChance(ReportFields& report, const chance::NumberCountChance& figures);
// The rows are the numbers 1..35 in order; the tested number's cells stay empty.
void AddCompanionChance(ReportFields& report, const chance::CompanionChance& figures);
// The rows are the ten rows of ten cells; overAllDraws: the span is every draw.
void AddSkipChance(ReportFields& report, const chance::SkipChance& figures, bool overAllDraws);
// The rows are the numbers 1..35 in order.
void AddGapChance(ReportFields& report, const chance::GapChance& figures);
// The rows and "spans" are the five spans in order; pSlope[span - 1].
void AddSlopeChance(ReportFields& report, const std::array<double, 5>& pSlope);
// The rows are the plotted steps 1..n in order.
void AddTrendChance(ReportFields& report, const chance::TrendChance& figures, int endValue);
// The rows are the listed draws; rowMatchCounts holds how many numbers each matched.
// ticketIsADraw: the ticket is one of the stored draws, and the caveat opens the report.
void AddCheckChance(ReportFields& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts, const std::string& caveat,
                    bool ticketIsADraw);

// --help: a column (or a group of them) and what it means, in a player's words.
struct HelpEntry {
    std::string_view columns;
    std::string_view meaning;
};
// The footer of a report's --help: its chance columns, each with what it means, and what its
// verdict means, wrapped to the width of the options above it.
std::string ChanceHelp(std::initializer_list<HelpEntry> columns, std::string_view verdict);

// The footers of the reports that share their chance figures (frequency and chart) or have
// them from this file alone; given to CLI11 as functions, made only when --help asks.
std::string NumberCountHelp();
std::string CompanionHelp();
std::string SkipHelp();
std::string GapHelp();
std::string SlopeHelp();
std::string TrendHelp();
std::string CheckHelp();

}  // namespace kelvara::cli
