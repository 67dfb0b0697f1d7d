// The figures the report book draws: each analysis's own result, as the analysis functions
// give it, with the chance bands its chart draws. Computed once from one history, so that every
// chart and every report of the page come from the same figures. Knows nothing of HTML.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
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
#include "analysis/trend_series.h"
#include "book/chance_bands.h"
#include "history/draw_history.h"

namespace kelvara::book {

// The spans of recent draws the frequency section shows, widest first.
inline constexpr std::array<int, 5> kFrequencySpans = {200, 100, 50, 25, 10};
// The span the conjunction and the default number are judged over.
inline constexpr int kWidestSpan = 200;

// How many times each number was drawn over `draws` draws, against Binomial(draws, 1/7).
struct CountsFigures {
    int draws = 0;
    NumberCounts counts{};
    CountRangeResult range{0, 1};
    chance::NumberCountChance chance;
    CountBand one;  // one number's exact 95% range
    CountBand all;  // the range all 35 stay inside in at least 95% of fair histories
};

struct FrequencyFigures {
    int span = 0;  // the last `span` draws
    CountsFigures counts;
};

// From the first draw to `to`, both included.
struct ChartFigures {
    DrawIndex to = 0;
    std::string spanText;
    CountsFigures counts;
};

// A number's skips over the whole history.
struct SkipsFigures {
    int number = 0;
    SkipHistogram cells{};
    chance::SkipChance chance;
};

struct OverdueFigures {
    OverdueResult scores;
    chance::GapChance gaps;
    int oneLimit = 0;  // GapLimit: one number's gap stays at or below it in 95% of histories
    int allLimit = 0;  // SimultaneousGapLimit over 35 numbers
};

struct RegressionFigures {
    int number = 0;
    HitSeries hits{};
    std::array<RegressionResult, kSpanCount> spans{};  // 200, 100, 50, 25, 10
    std::array<double, kSpanCount> pSlope{};
};

struct TrendFigures {
    int number = 0;
    DrawIndex start = 0;
    TrendSeriesResult series;
    std::string startText;
    std::string endText;
    chance::TrendChance chance;
};

// The companions of the tested number over the last 200 draws: each of the other 34 numbers
// against Binomial(drawn, 4/34).
struct ConjunctionFigures {
    int number = 0;
    int span = kWidestSpan;
    ConjunctionResult result;
    CountRangeResult range{0, 1};
    chance::CompanionChance chance;
    CountBand one;
    CountBand all;  // over the 34 companions
};

// The six spans, and one verdict for the whole report, calibrated on fair histories.
struct FairnessFigures {
    chance::FairnessReport report;
};

struct BacktestFigures {
    chance::BacktestOptions options;  // from, span and seed; every rule played
    DrawIndex last = 0;
    std::vector<chance::BacktestResult> results;
};

// The number the regression, trend, conjunction and skip table show: the one given, else the
// one whose count over the last 200 draws is least likely under a fair draw (the lower number
// of a tie).
struct ChosenNumber {
    int number = 1;
    bool given = false;
    double p = 1;  // its exact binomial p over the last 200 draws
};

struct BookChoices {
    std::optional<int> number;  // 1..35
    std::uint64_t seed = chance::kDefaultSeed;
};

struct BookFigures {
    int drawCount = 0;
    DrawDate firstDate;
    DrawDate newestDate;
    ChosenNumber chosen;
    std::vector<FrequencyFigures> frequency;  // kFrequencySpans in order
    ChartFigures chart;
    std::vector<SkipsFigures> skips;  // numbers 1..35 in order
    OverdueFigures overdue;
    RegressionFigures regression;
    TrendFigures trend;
    ConjunctionFigures conjunction;
    FairnessFigures fairness;
    // None for a history of 200 draws: the backtest plays from draw 200 on.
    std::optional<BacktestFigures> backtest;
};

// The trend's start: the newest 600 draws at most, so that the trend ends at the newest draw.
DrawIndex TrendStart(int drawCount);

// Every figure of the book from one history (200 draws or more).
BookFigures ComputeBookFigures(const DrawHistory& history, const BookChoices& choices);

}  // namespace kelvara::book
