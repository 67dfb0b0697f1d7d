// Every verdict in words that the report book prints, and the sentence of chance beside each
// chart: the one place where the analyses' words come into the page. Each is the matching
// report's own verdict, word for word; where the analyses change their words, this file alone
// follows. Knows nothing of HTML.
#pragma once

#include <string>
#include <vector>

#include "book/book_figures.h"

namespace kelvara::book {

// frequency and chart: the report's verdict, and the figures it rests on as its closing line
// gives them.
std::string CountsVerdict(const CountsFigures& figures);
std::string CountsFiguresSentence(const CountsFigures& figures);

// The fairness report as a whole: its one verdict, calibrated on fair histories, and how.
std::string OverallFairnessVerdict(const FairnessFigures& fairness);
std::string OverallFairnessMethod(const FairnessFigures& fairness);
// A span's own verdict, as the report gives it.
std::string SpanFairnessVerdict(const chance::SpanFairness& span);

// A rule's verdict, as the backtest gives it.
std::string BacktestVerdict(const chance::BacktestResult& result);

// The chance of the longest current gap, as the overdue report's closing line says it.
std::string LongestGapSentence(const chance::GapChance& gaps);

// The trend's end against a fair walk, as the trend report's closing line says it, and what
// the analysis says of its two bands.
std::string TrendSentence(const TrendFigures& trend);
std::string TrendBandSentence(const TrendFigures& trend);

// Where random tickets' mean lies, as the backtest words it for the rules played together.
std::string EnvelopeSentence(const BacktestFigures& backtest);

// The companions' chi-square and verdict, as the conjunction report's closing line says it.
std::string CompanionSentence(const ConjunctionFigures& conjunction);

// A figure as the reports' text shows it: four significant digits.
std::string ChanceFigure(double value);
// A chi-square's p as ChanceFigure, or "below 1e-04" where it is a bound.
std::string ChiSquarePFigure(const chance::ChiSquareResult& chi);

}  // namespace kelvara::book
