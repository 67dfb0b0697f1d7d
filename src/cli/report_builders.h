// The reports as fields, built from the analyses' results: the commands that print them and the
// report book's data block take the same fields, so a report's JSON is one thing wherever it
// appears. Each builder is the report's own description; its command computes the results and
// writes what it gives. Knows nothing of where the results come from.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/chance_figures.h"
#include "analysis/conjunction.h"
#include "analysis/fairness.h"
#include "analysis/frequency_chart.h"
#include "analysis/frequency_counts.h"
#include "analysis/overdue_rating.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/ticket_ledger.h"
#include "analysis/trend_series.h"
#include "cli/report_fields.h"
#include "history/draw_history.h"

namespace kelvara::cli {

// report frequency: the counts of the last spanLength draws.
ReportFields FrequencyReport(int spanLength, const NumberCounts& counts);
// report chart: from the first draw to `to`.
ReportFields ChartReport(const DrawHistory& history, DrawIndex to,
                         const FrequencyChartCounts& chart);
// report conjunction: the companions of `number` over the last spanLength draws.
ReportFields ConjunctionReport(int number, int spanLength, const ConjunctionResult& result);
// report overdue: the rating and the current gaps.
ReportFields OverdueReport(const OverdueResult& result, const chance::GapChance& gaps);
// report regression: the five spans of `number`'s hits.
ReportFields RegressionReport(int number, const HitSeries& hits);
// report skips: `number`'s cells over `span` of a history of drawCount draws.
ReportFields SkipsReport(int number, Span span, int drawCount, const SkipHistogram& cells);
// report trend: `number`'s walk from `start`.
ReportFields TrendReport(const DrawHistory& history, int number, DrawIndex start,
                         const TrendSeriesResult& trend);
// report fairness: the six spans and the report's one verdict.
ReportFields FairnessReport(const chance::FairnessReport& judged);
// backtest all: every rule played together, to the newest draw `last`.
ReportFields AllRulesReport(const std::vector<chance::BacktestResult>& results, int last);
// ledger: the tickets' plays over `span`, `settledAgain` of them settled again since first
// settled; `anyTicket`: a ticket is stored (in the span or not).
ReportFields LedgerReport(const Ledger& ledger, const LedgerSpan& span, std::int64_t settledAgain,
                          bool anyTicket);

}  // namespace kelvara::cli
