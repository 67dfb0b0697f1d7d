// The report book's sections of the analyses, in the page's order: frequency per span, the
// cumulative chart, skips, overdue gaps, regression, trend and conjunction of the chosen
// number, fairness and the backtest. Each section's charts and figure ids:
//   frequency    frequency-200 ... frequency-10
//   chart        chart
//   skips        skips-mean, skips-number
//   overdue      overdue
//   regression   regression
//   trend        trend
//   conjunction  conjunction
//   fairness     (a table)
//   backtest     backtest
// Knows nothing of the command line.
#pragma once

#include <vector>

#include "book/book_figures.h"
#include "book/book_page.h"

namespace kelvara::book {

// The sections write from `figures`, which must outlive them.
std::vector<BookSection> AnalysisSections(const BookFigures& figures);

// The figure id of a frequency span: "frequency-200".
std::string FrequencyFigureId(int span);

}  // namespace kelvara::book
