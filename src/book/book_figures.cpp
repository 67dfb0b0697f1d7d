/*
 * Turns a draw history into the numbers, chance bands and p values that the book's charts and
 * reports use. ComputeBookFigures drives it all: the full archive feeds the chart, skips, gaps,
 * trend, fairness and backtest, while a window of recent draws feeds frequency, overdue scores,
 * regression and conjunction. The frequency spans must come first, because the widest one decides
 * the number that regression, trend and conjunction then follow.
 */
#include "book/book_figures.h"

#include <algorithm>
#include <cassert>

namespace kelvara::book {
namespace {

// Given that the tested number was drawn, the other 4 places of that draw fall among the 34
// remaining numbers.
constexpr double kCompanionProbability = 4.0 / 34.0;
constexpr int kCompanions = kHighestNumber - 1;

// `draws` must be the number of draws `counts` was taken over, since it is the trial count for the
// p values and both bands.
CountsFigures JudgeCounts(const NumberCounts& counts, CountRangeResult range, int draws) {
    CountsFigures figures;
    figures.draws = draws;
    figures.counts = counts;
    figures.range = range;
    figures.chance = chance::JudgeNumberCounts(counts, draws);
    figures.one = BinomialRange(draws, chance::kHitProbability);
    figures.all = SimultaneousRange(draws, chance::kHitProbability, chance::kPoolSize);
    return figures;
}

ChosenNumber ChooseNumber(const BookChoices& choices, const CountsFigures& widest) {
    ChosenNumber chosen;
    if (choices.number) {
        chosen.number = *choices.number;
        chosen.given = true;
    } else {
        for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
            // The strict comparison keeps the lower number of a tie: with equal smallest p at 3
            // and 9, 3 stays.
            if (widest.chance.p[n] < widest.chance.p[chosen.number]) chosen.number = n;
        }
    }
    // Read for a given number too, which indexes p directly and so must be in 1..35.
    chosen.p = widest.chance.p[chosen.number];
    return chosen;
}

}  // namespace

// With the 600-draw maximum, 1000 draws start at index 400 and 450 draws start at 0.
DrawIndex TrendStart(int drawCount) {
    return std::max(0, drawCount - kTrendMaxDraws);
}

BookFigures ComputeBookFigures(const DrawHistory& history, const BookChoices& choices) {
    assert(history.DrawCount() >= RecentDraws::kNewestSlot);
    const std::vector<DrawRecord>& archive = history.DrawArchive();
    const RecentDraws recent = BuildRecentDraws(history);
    const DrawIndex last = history.DrawCount() - 1;

    BookFigures book;
    book.drawCount = history.DrawCount();
    book.firstDate = history.DateOf(0);
    book.newestDate = history.DateOf(last);

    for (int span : kFrequencySpans) {
        // The optional is dereferenced unchecked, so each entry of kFrequencySpans must be a count
        // RecentSpanOfCount knows.
        const int firstSlot = FirstSlotOf(*RecentSpanOfCount(span));
        const NumberCounts counts = CountNumbers(recent, firstSlot, RecentDraws::kNewestSlot);
        book.frequency.push_back({span, JudgeCounts(counts, CountRange(counts, 0), span)});
    }
    // front() is the 200-draw span only because kFrequencySpans runs widest first.
    book.chosen = ChooseNumber(choices, book.frequency.front().counts);
    const int number = book.chosen.number;

    const FrequencyChartCounts chart = ComputeFrequencyChart(archive, last);
    // Indexes 0 to `last` are both included, hence last + 1 draws.
    book.chart = {last, DrawSpanText(last, history.DateOf(last)),
                  JudgeCounts(chart.counts, chart.range, last + 1)};

    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        SkipsFigures skips;
        skips.number = n;
        skips.cells = ComputeSkipHistogram(archive, n, DrawsToTestCode(Span::AllDraws));
        skips.chance =
            chance::JudgeSkips(skips.cells, book.drawCount, DrawsToTestCode(Span::AllDraws));
        book.skips.push_back(skips);
    }

    book.overdue.scores = ComputeOverdueScores(recent);
    book.overdue.gaps = chance::JudgeGaps(archive, choices.seed);
    book.overdue.oneLimit = GapLimit(chance::kHitProbability);
    book.overdue.allLimit = SimultaneousGapLimit(chance::kHitProbability, chance::kPoolSize);

    const HitSeries hits = BuildHitSeries(recent, number);
    book.regression.number = number;
    book.regression.hits = hits;
    // Spans are numbered from 1 but stored from 0, so span 1 lands in element 0.
    for (int span = 1; span <= kSpanCount; ++span) {
        book.regression.spans[span - 1] = AnalyseRegressionSpan(hits, span);
        book.regression.pSlope[span - 1] = chance::SlopeP(hits, span);
    }

    TrendFigures& trend = book.trend;
    trend.number = number;
    trend.start = TrendStart(book.drawCount);
    trend.series = TrendSeries(archive, trend.start, number);
    trend.startText = DrawDateText(history.DateOf(trend.start));
    // The end date comes from the computed series, so the series must be filled first.
    trend.endText = TrendEndDateText(history.DateOf(trend.series.end));
    trend.chance = chance::JudgeTrend(trend.series);

    ConjunctionFigures& conjunction = book.conjunction;
    conjunction.number = number;
    conjunction.result =
        CountCompanions(recent, number, FirstSlotOf(*RecentSpanOfCount(conjunction.span)));
    conjunction.range = CountRange(conjunction.result.companions, number);
    conjunction.chance =
        chance::JudgeCompanions(conjunction.result.companions, number, conjunction.result.drawn);
    // The trials are the draws that held the number, not the whole span: 34 such draws give each
    // companion an expected count of 4.
    conjunction.one = BinomialRange(conjunction.result.drawn, kCompanionProbability);
    conjunction.all =
        SimultaneousRange(conjunction.result.drawn, kCompanionProbability, kCompanions);

    book.fairness.report = chance::JudgeFairnessReport(archive);

    // With 200 draws `last` is 199, below the start at 200, so backtest stays empty; 201 draws
    // leave one to play.
    if (last >= chance::kDefaultBacktestFrom) {
        BacktestFigures backtest;
        backtest.options.seed = choices.seed;
        backtest.last = last;
        backtest.results = chance::RunBacktests(archive, backtest.options, chance::kAllRules);
        book.backtest = std::move(backtest);
    }
    return book;
}

}  // namespace kelvara::book
