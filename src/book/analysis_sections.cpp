/*
 * Turns the finished figures of a BookFigures into the analysis sections of a book.
 * AnalysisSections pairs an id and a title with a closure, and nothing is written until a closure
 * is called with a page; it then hands the figures to one Write function. Such a function sends
 * paragraphs and verdicts to the page, fills a chart and its data table in one loop, and passes
 * both on together. The statistics come ready made in the figures and the verdict sentences from
 * the verdict functions, so the work here is wording, picking rows and light arithmetic. Values
 * that may be missing arrive as optionals and end as blank cells or dropped phrases.
 */
#include "book/analysis_sections.h"

#include <cmath>
#include <numeric>

#include "book/book_verdicts.h"

namespace kelvara::book {
namespace {

// Chart titles, captions, descriptions and most table cells take their figures through this one
// call, so the same value reads the same wherever it is repeated.
std::string F(double value) {
    return ChanceFigure(value);
}

// A missing value becomes an empty string and so a blank table cell; writing 0 instead would read
// as a real result, such as a p of 0.
std::string F(const std::optional<double>& value) {
    return value ? ChanceFigure(*value) : std::string();
}

// The plus sign is decided after rounding: a small positive value whose text comes out as "0" gets
// no sign, so the reader never sees "+0". A negative value keeps the text Decimal gives it.
std::string Signed(double value, int decimals) {
    const std::string text = Decimal(value, decimals);
    return value > 0 && text != "0" ? "+" + text : text;
}

// Exactly 1 takes the singular and every other count the plural, so 0 gives "0 draws" and 1 gives
// "1 draw".
std::string Times(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Numbers 1, 5, 10, ... 35 keep their label on a narrow screen.
Bar NumberBar(int n) {
    Bar bar;
    bar.label = std::to_string(n);
    // The number 1 needs its own test because 1 % 5 is 1, which would make its label a minor one.
    // For 10 the remainder is 0 and the label is kept; for 7 it is 2 and the label is minor.
    bar.minorLabel = n != 1 && n % 5 != 0;
    return bar;
}

// Both ends belong to the band, as in the comparisons of Placing.
std::string BandWords(const CountBand& band) {
    return std::to_string(band.low) + " to " + std::to_string(band.high);
}

// Where a count stands against the two bands, for the tables.
std::string Placing(int count, const CountBand& one, const CountBand& all) {
    if (count < all.low || count > all.high) return "beyond both";
    if (count < one.low || count > one.high) return "beyond the darker";
    return "inside";
}

// The caption, the <desc> and the bars of a chart of counts per number against two bands.
struct CountsChartWords {
    std::string id;
    std::string what;     // "in the last 200 draws"
    std::string unit;     // "draws", "times together with 7"
    std::string members;  // "all 35", "all 34 companions"
};

// Shared by the frequency, whole-history and conjunction sections. The arrays are indexed by the
// number itself, so they have 36 slots and slot 0 is not read. leftOut names a number that gets no
// count, and 0 means that none is left out. The heading is a view of text that may be a temporary
// of the caller, good for the length of this call.
void WriteCountsFigure(BookPage& page, const CountsChartWords& words, const NumberCounts& counts,
                       int leftOut, double expected, const CountBand& one, const CountBand& all,
                       const std::array<std::optional<double>, 36>& p, std::string_view heading) {
    BarChart chart;
    chart.text.id = words.id;
    chart.text.title = "How many times each number was drawn " + words.what;
    chart.text.axisTitle = "Number";
    chart.text.figureMark = page.NextFigureMark();
    chart.expected = expected;
    chart.expectedTitle = "a fair draw expects " + F(expected) + " " + words.unit;
    // The limits are whole counts; the casts are needed because brace initialisation refuses to
    // narrow an int variable to a double.
    chart.oneBand = ValueBand{static_cast<double>(one.low), static_cast<double>(one.high),
                              "one number's 95% range: " + BandWords(one) + " " + words.unit};
    chart.allBand =
        ValueBand{static_cast<double>(all.low), static_cast<double>(all.high),
                  "where " + words.members + " stay in 95% of fair histories: " + BandWords(all) +
                      " " + words.unit};
    DataTable table;
    // Both kinds of row pushed in the loop must have these five cells in this order, including the
    // row of the number left out.
    table.header = {"number", "count", "expected", "p", "bands"};
    int beyond = 0;
    // -1 stands for "no count seen yet". Counts are not negative, so a first count of 0 replaces
    // it and then stays the lowest; starting from 0 would report a lowest of 0 for every chart.
    int lowest = -1;
    int highest = -1;
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        Bar bar = NumberBar(n);
        // The number left out still gets a bar and a row, so the axis and the table keep their 35
        // places. The continue keeps it out of the lowest, the highest and the tally beyond the
        // band, where its missing count would distort the description.
        if (n == leftOut) {
            bar.title = "Number " + std::to_string(n) + ": the number tested";
            chart.bars.push_back(bar);
            table.rows.push_back({std::to_string(n), "", "", "", "the number tested"});
            continue;
        }
        const int count = counts[n];
        lowest = lowest < 0 ? count : std::min(lowest, count);
        highest = std::max(highest, count);
        bar.value = count;
        // This is the same test that gives "beyond both" in Placing. Change the two together, or
        // the marked bars and the table's last column will disagree.
        bar.outside = count < all.low || count > all.high;
        beyond += bar.outside ? 1 : 0;
        // The p is named only where there is one; the table cell for the same number is then blank
        // through the optional form of F.
        bar.title = "Number " + std::to_string(n) + ": " + std::to_string(count) + " " +
                    words.unit + (p[n] ? ", p " + F(*p[n]) : std::string()) +
                    (bar.outside ? "; beyond the lighter band" : "");
        chart.bars.push_back(bar);
        table.rows.push_back({std::to_string(n), std::to_string(count), F(expected), F(p[n]),
                              Placing(count, one, all)});
    }
    // Built after the loop because it reports the lowest and highest counts and the tally beyond
    // the band, which are complete only then.
    chart.text.description =
        "Bars for the numbers 1 to 35, " + words.what + ". A fair draw expects " + F(expected) +
        " " + words.unit + " of each. The darker band, " + BandWords(one) +
        ", holds one number's count with chance 95% or more; the lighter band, " + BandWords(all) +
        ", holds " + words.members + " counts at once in at least 95% of fair histories. Lowest " +
        std::to_string(lowest) + ", highest " + std::to_string(highest) + "; " +
        Times(beyond, "number", "numbers") + " beyond the lighter band.";
    const std::string caption =
        "Bars: how many " + words.unit + " each number had " + words.what + ". Dashed line: the " +
        F(expected) + " a fair draw expects. Darker band: " + BandWords(one) +
        ", one number's exact 95% binomial range. Lighter band: " + BandWords(all) +
        ", the range " + words.members +
        " stay inside in 95% of fair histories (each tail at 2.5% shared among them).";
    page.BarFigure(chart, heading, caption, table);
}

// Lets a plain array of p values go to WriteCountsFigure, which takes optionals. Every slot
// becomes a present value, slot 0 included and a p of 0 too, so the result can't mark a number as
// having no p; the conjunction section passes its own array instead.
std::array<std::optional<double>, 36> Optional(const std::array<double, 36>& values) {
    std::array<std::optional<double>, 36> optional{};
    for (std::size_t i = 0; i < values.size(); ++i) optional[i] = values[i];
    return optional;
}

void WriteFrequency(BookPage& page, const BookFigures& book) {
    page.Paragraph(
        "How many times each number was drawn in the last 200, 100, 50, 25 and 10 draws. "
        "Over fewer draws the bands are wider: ten draws say little about any number.");
    // The figures follow the order of book.frequency, while the paragraph above names the spans in
    // a fixed text. A change to the spans has to be made in both.
    for (const FrequencyFigures& span : book.frequency) {
        const CountsFigures& counts = span.counts;
        const std::string label = "Last " + std::to_string(span.span) + " draws:";
        page.Verdict(label, CountsVerdict(counts), CountsFiguresSentence(counts));
        // The id comes from FrequencyFigureId, which is visible outside this file, so that other
        // code can refer to the same figure without spelling the id again. The 0 leaves no number
        // out.
        WriteCountsFigure(
            page,
            {FrequencyFigureId(span.span), "in the last " + std::to_string(span.span) + " draws",
             "draws", "all 35"},
            counts.counts, 0, counts.chance.expected, counts.one, counts.all,
            Optional(counts.chance.p), "The last " + std::to_string(span.span) + " draws.");
    }
}

// The same figure as in the frequency section, but over a single span that starts at the first
// draw, so its words name the newest draw instead of a number of draws.
void WriteChart(BookPage& page, const BookFigures& book) {
    const CountsFigures& counts = book.chart.counts;
    page.Paragraph("How many times each number was drawn from the first draw to the newest, " +
                   book.chart.spanText + ": " + std::to_string(counts.draws) + " draws.");
    page.Verdict("From the first draw:", CountsVerdict(counts), CountsFiguresSentence(counts));
    WriteCountsFigure(
        page,
        {"chart-counts", "from the first draw to draw " + std::to_string(book.chart.to), "draws",
         "all 35"},
        counts.counts, 0, counts.chance.expected, counts.one, counts.all, Optional(counts.chance.p),
        "Every draw to the newest.");
}

void WriteSkips(BookPage& page, const BookFigures& book) {
    page.Paragraph(
        "A skip is the run of draws a number misses between two appearances, counted over the "
        "whole history. A fair number skips s draws with chance (6/7)^s x 1/7.");
    // Read from the first entry and used for all 35 numbers, because under a fair draw the
    // expected mean does not depend on the number. book.skips must not be empty here.
    const double expectedMean = book.skips.front().chance.expectedMeanSkip;
    BarChart mean;
    mean.text.id = "skips-mean";
    mean.text.title = "The mean skip of each number over every draw";
    mean.text.axisTitle = "Number";
    mean.text.figureMark = page.NextFigureMark();
    mean.expected = expectedMean;
    mean.expectedTitle = "a fair draw expects a mean skip of " + F(expectedMean) + " draws";
    DataTable meanTable;
    meanTable.header = {"number", "skips", "mean skip", "expected", "chi-square", "df", "p"};
    for (const SkipsFigures& skips : book.skips) {
        // Every counted skip sits in exactly one cell by its length, so the sum of the cells is
        // the number of skips the mean was taken over. Cells of 3, 2 and 1 for skips of 0, 1 and 2
        // draws would give 6 skips.
        const int counted = std::accumulate(skips.cells.begin(), skips.cells.end(), 0);
        // Empty when there are too few skips to test. The bar's title then drops its chi-square
        // words and the last three cells of the row stay blank, while the mean is still shown.
        const auto& chi = skips.chance.chiSquare;
        Bar bar = NumberBar(skips.number);
        bar.value = skips.chance.meanSkip;
        bar.title = "Number " + std::to_string(skips.number) + ": mean skip " +
                    F(skips.chance.meanSkip) + " over " + std::to_string(counted) + " skips" +
                    (chi ? " (chi-square p " + F(chi->pValue) + ")" : std::string());
        mean.bars.push_back(bar);
        meanTable.rows.push_back({std::to_string(skips.number), std::to_string(counted),
                                  F(skips.chance.meanSkip), F(expectedMean),
                                  chi ? F(chi->chiSquare) : "", chi ? std::to_string(chi->df) : "",
                                  chi ? F(chi->pValue) : ""});
    }
    mean.text.description =
        "Bars for the numbers 1 to 35: the mean of each number's skips over the whole history. "
        "A fair draw expects a mean skip of " +
        F(expectedMean) +
        " draws. No band is drawn: each number's chi-square over its skip lengths is in the "
        "table.";
    page.BarFigure(mean, "The mean skip of each number.",
                   "Bars: each number's mean skip over every draw (a skip of 99 or more counted as "
                   "99). Dashed line: the " +
                       F(expectedMean) +
                       " draws a fair draw expects. The table gives each number's chi-square of "
                       "its skip lengths against a fair draw.",
                   meanTable);

    // Finds the entry by position, so book.skips must hold one entry for each number in rising
    // order from kLowestNumber. With 1 as the lowest, number 7 is entry 6; a skipped or reordered
    // entry would show another number's skips under this one's name.
    const SkipsFigures& chosen = book.skips[book.chosen.number - kLowestNumber];
    BarChart cells;
    cells.text.id = "skips-number";
    cells.text.title = "How often number " + std::to_string(chosen.number) +
                       " skipped 0 to 98 draws, and 99 or more";
    cells.text.axisTitle = "Draws skipped, number " + std::to_string(chosen.number);
    cells.text.figureMark = page.NextFigureMark();
    DataTable cellTable;
    cellTable.header = {"skip", "times", "expected"};
    for (int s = 0; s < kSkipCells; ++s) {
        Bar bar;
        // The last cell gathers all the longest skips, so it is named "99+" and not by its index,
        // which would read as one exact length.
        const std::string skip = s == kLongSkipCell ? "99+" : std::to_string(s);
        // With a hundred bars only every tenth is labelled, and the last one, whose index 99 is
        // not a multiple of ten. The other bars have an empty label but still give their skip in
        // the title and in the table.
        if (s % 10 == 0 || s == kLongSkipCell) bar.label = skip;
        bar.value = chosen.cells[s];
        // The expectation is set on each bar, not once for the chart as in the other figures,
        // because it changes with the length of the skip.
        bar.expected = chosen.chance.expected[s];
        bar.title = "A skip of " + skip + " draws: " + Times(chosen.cells[s], "time", "times") +
                    " (expected " + F(chosen.chance.expected[s]) + ")";
        cells.bars.push_back(bar);
        cellTable.rows.push_back(
            {skip, std::to_string(chosen.cells[s]), F(chosen.chance.expected[s])});
    }
    // The same optional decides the closing sentence of both the description and the caption, so
    // the two agree on whether a test was made.
    const auto& chi = chosen.chance.chiSquare;
    cells.text.description =
        "Bars for skips of 0 to 98 draws and of 99 or more: how often number " +
        std::to_string(chosen.number) +
        " skipped that many draws. A dotted line through the bars shows what a fair draw "
        "expects, falling by a factor 6/7 from one skip length to the next. " +
        (chi ? "Chi-square " + F(chi->chiSquare) + ", df " + std::to_string(chi->df) + ", p " +
                   F(chi->pValue) + "."
             : std::string("No chi-square: too few skips to test."));
    page.BarFigure(cells, "The skips of number " + std::to_string(chosen.number) + ".",
                   "Bars: how often number " + std::to_string(chosen.number) +
                       " skipped each number of draws. Dotted line: what a fair draw expects "
                       "of as many skips. " +
                       (chi ? "Chi-square p " + F(chi->pValue) +
                                  " (the top cells pooled until each expects 5)."
                            : std::string("No chi-square: too few skips to test.")),
                   cellTable);
}

// Tests gaps in one direction only: a long gap can stand out, a short one cannot. Both bands
// therefore start at 0, and the verdict and the end of the description use the same
// LongestGapSentence.
void WriteOverdue(BookPage& page, const BookFigures& book) {
    const OverdueFigures& overdue = book.overdue;
    const chance::GapChance& gaps = overdue.gaps;
    page.Paragraph(
        "A number's current gap is the draws since it was last drawn (0 when it is in the newest "
        "draw). Some number always has the longest gap; what matters is how likely a gap that "
        "long is for the longest of 35.");
    page.Verdict("The longest gap:", LongestGapSentence(gaps));
    BarChart chart;
    chart.text.id = "overdue-gaps";
    chart.text.title = "The current gap of each number";
    chart.text.axisTitle = "Number";
    chart.text.figureMark = page.NextFigureMark();
    // The mean number of misses before a hit of chance p is (1 - p) / p. With p = 1/7 that is
    // (6/7) / (1/7) = 6 draws.
    const double expectedGap = (1 - chance::kHitProbability) / chance::kHitProbability;
    chart.expected = expectedGap;
    chart.expectedTitle = "a fair number's gap is " + F(expectedGap) + " draws on average";
    chart.oneBand = ValueBand{0, static_cast<double>(overdue.oneLimit),
                              "one number's gap stays at " + std::to_string(overdue.oneLimit) +
                                  " draws or less in 95% of fair histories"};
    chart.allBand = ValueBand{0, static_cast<double>(overdue.allLimit),
                              "all 35 gaps stay at " + std::to_string(overdue.allLimit) +
                                  " draws or less in 95% of fair histories"};
    DataTable table;
    table.header = {"number", "gap", "p_gap", "overdue score"};
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        Bar bar = NumberBar(n);
        bar.value = gaps.gaps[n];
        // A gap equal to the limit is still inside, which matches the words "or less" in the
        // band's title. With a limit of 50 draws, 50 is inside and 51 is marked.
        bar.outside = gaps.gaps[n] > overdue.allLimit;
        bar.title = "Number " + std::to_string(n) + ": not drawn for " +
                    Times(gaps.gaps[n], "draw", "draws") + " (chance of a gap this long " +
                    F(gaps.tail[n]) + "; overdue score " +
                    Decimal(overdue.scores.overdueScores[n]) + ")" +
                    (bar.outside ? "; beyond the lighter band" : "");
        chart.bars.push_back(bar);
        // The score has four decimals here, while the bar's title uses Decimal's default.
        table.rows.push_back({std::to_string(n), std::to_string(gaps.gaps[n]), F(gaps.tail[n]),
                              Decimal(overdue.scores.overdueScores[n], 4)});
    }
    chart.text.description =
        "Bars for the numbers 1 to 35: the draws since each was last drawn. A fair draw "
        "expects a gap of " +
        F(expectedGap) + " draws on average. The darker band, 0 to " +
        std::to_string(overdue.oneLimit) +
        ", holds one number's gap in 95% of fair histories; the lighter band, 0 to " +
        std::to_string(overdue.allLimit) +
        ", holds all 35 gaps at once in at least 95% of them. The longest gap is " +
        std::to_string(gaps.longestGap) + " draws; " + LongestGapSentence(gaps) + ".";
    page.BarFigure(chart, "The current gaps.",
                   "Bars: the draws since each number was last drawn. Dashed line: the " +
                       F(expectedGap) +
                       " draws of a fair number's average gap. Darker band: 0 to " +
                       std::to_string(overdue.oneLimit) +
                       ", where one number's gap stays in 95% of fair histories. Lighter band: 0 "
                       "to " +
                       std::to_string(overdue.allLimit) + ", where all 35 stay at once.",
                   table);
}

// Opens the regression, trend and conjunction sections, which all follow the same number. When the
// reader did not ask for a number, the text must say how it was picked: it was chosen because its
// count looked least likely, so its small p is no surprise by itself.
std::string ChosenSentence(const BookFigures& book) {
    const std::string number = "number " + std::to_string(book.chosen.number);
    if (book.chosen.given) return "This section follows " + number + ", as asked.";
    return "This section follows " + number +
           ", the number whose count in the last 200 draws is the least likely under a fair "
           "draw (p " +
           F(book.chosen.p) + "); --number chooses another.";
}

void WriteRegression(BookPage& page, const BookFigures& book) {
    const RegressionFigures& regression = book.regression;
    page.Paragraph(ChosenSentence(book) +
                   " A least-squares line through its draws (1 drawn, 0 not) over each span; its "
                   "slope is shown per 1000 draws.");
    BarChart chart;
    chart.text.id = "regression-slopes";
    chart.text.title = "The slope of number " + std::to_string(regression.number) +
                       "'s drawing over the last 200, 100, 50, 25 and 10 draws";
    chart.text.axisTitle = "Last draws";
    chart.text.figureMark = page.NextFigureMark();
    chart.expected = 0;
    chart.expectedTitle = "a fair draw expects no slope: 0";
    DataTable table;
    table.header = {"span", "frequency", "slope", "per 1000 draws", "correlation", "p_slope"};
    std::string slopes;
    // One index reads both regression.spans and regression.pSlope, so the two must list the spans
    // in the same order; otherwise a slope would be shown with another span's p.
    for (int k = 0; k < kSpanCount; ++k) {
        const RegressionResult& span = regression.spans[k];
        // The slope is the change in the share of hits per draw, too small to read with two
        // decimals. A slope of 0.00125 becomes 1.25 and is shown as "+1.25"; the table also keeps
        // the unscaled slope with six decimals.
        const double perThousand = span.slope * 1000;
        Bar bar;
        bar.label = std::to_string(span.n);
        bar.value = perThousand;
        bar.title = "Last " + std::to_string(span.n) + " draws: slope " + Signed(perThousand, 2) +
                    " per 1000 draws, p " + F(regression.pSlope[k]) + "; drawn in " +
                    Decimal(span.frequency * 100, 2) + "% of them";
        chart.bars.push_back(bar);
        // The correlation is optional and leaves a blank cell when missing. Mathematically it has
        // no value where all the outcomes of a span are the same, as for a number that was not
        // drawn in any of its draws.
        table.rows.push_back({std::to_string(span.n), Decimal(span.frequency, 4),
                              Decimal(span.slope, 6), Signed(perThousand, 2),
                              span.correlation ? Decimal(*span.correlation, 4) : "",
                              F(regression.pSlope[k])});
        // Gathers the slopes in one line for the chart's description, with the separator put
        // before every entry but the first so that none is left at the end.
        slopes += (k > 0 ? "; " : "") + std::to_string(span.n) + " draws " +
                  Signed(perThousand, 2) + " (p " + F(regression.pSlope[k]) + ")";
    }
    chart.text.description =
        "Bars for the last 200, 100, 50, 25 and 10 draws: the slope of "
        "number " +
        std::to_string(regression.number) +
        "'s drawing per 1000 draws. A fair draw expects a slope of 0; no "
        "band is drawn, each slope's p says how often chance gives one "
        "this steep. Slopes: " +
        slopes + ".";
    page.BarFigure(chart, "Slopes of number " + std::to_string(regression.number) + ".",
                   "Bars: the slope per 1000 draws over each span, above 0 for a number drawn "
                   "more often lately. The line at 0 is what a fair draw expects. p: the "
                   "two-sided rank-sum test of the draws that hold it (exact up to 50 draws).",
                   table);
}

// Steps are counted from 1 and the values stored from 0, so step i is values[i - 1] and belongs to
// draw start + i - 1. The closing texts take values.back() as the walk's end, so the series must
// not be empty and its plotted steps must end at its last value.
void WriteTrend(BookPage& page, const BookFigures& book) {
    const TrendFigures& trend = book.trend;
    const std::vector<int>& values = trend.series.values;
    page.Paragraph(ChosenSentence(book) +
                   " The walk goes up 6 for a draw that holds it and down "
                   "1 for one that does not, so a fair walk stays near 0. "
                   "Its table lists the draws that hold it.");
    page.Verdict("The walk's end:", TrendSentence(trend), TrendBandSentence(trend));
    LineChart chart;
    chart.text.id = "trend-walk";
    chart.text.title = "The trend of number " + std::to_string(trend.number) + " from draw " +
                       std::to_string(trend.start) + " to draw " + std::to_string(trend.series.end);
    chart.text.axisTitle = "Draw";
    chart.text.figureMark = page.NextFigureMark();
    chart.firstLabel = trend.start;
    chart.expected = 0;
    chart.expectedTitle = "a fair walk expects 0";
    // The table lists the draws that hold the number, and the first and the last: between
    // two of them the walk falls by 1 a draw, so these rows give every value.
    DataTable table;
    table.header = {"step", "draw", "drawn", "value", "band"};
    for (int i = 1; i <= trend.series.plotted; ++i) {
        // One step is +6 with chance 1/7 and -1 with chance 6/7, so its mean is 0 and its variance
        // 36/7 + 6/7 = 6. After i independent steps the variance is 6 i, and the band is twice its
        // root. At step 200 that is 2 x sqrt(1200), about 69.3.
        const double band = 2 * std::sqrt(6.0 * i);
        // The walk starts from 0 before its first step, a value the series does not hold; reading
        // values[i - 2] at step 1 would fall before its beginning.
        const int before = i == 1 ? 0 : values[i - 2];
        // Whether the number was drawn is read back from the walk itself: a draw that holds it is
        // the only kind that raises the value. For values 6, 5, 4, 10 the steps 1 and 4 are hits.
        const bool drawn = values[i - 1] > before;
        chart.values.push_back(values[i - 1]);
        chart.halfWidth.push_back(band);
        // The same standard deviation as the inner band, but with the multiplier that covers the
        // whole walk at once instead of 2. The three vectors grow together, one entry for each
        // step.
        chart.outerHalfWidth.push_back(trend.chance.simultaneousZ * std::sqrt(6.0 * i));
        // For values 6, 5, 4, 10, 9 the table keeps steps 1, 4 and 5. Steps 2 and 3 follow from
        // the 6 by taking off 1 each time. The first and last steps are kept even when the number
        // was not drawn.
        if (drawn || i == 1 || i == trend.series.plotted) {
            table.rows.push_back({std::to_string(i), std::to_string(trend.start + i - 1),
                                  drawn ? "yes" : "no", std::to_string(values[i - 1]), F(band)});
        }
    }
    chart.walkTitle = "Number " + std::to_string(trend.number) + ": " +
                      std::to_string(values.back()) + " at draw " +
                      std::to_string(trend.series.end) + " (p " + F(trend.chance.p) + ")";
    chart.bandTitle =
        "2 sd of a fair walk at each step, 2 sqrt(6 i): +-" + F(trend.chance.band) + " at the end";
    chart.outerBandTitle = "where a fair walk stays for the whole walk in 95% of histories: +-" +
                           F(trend.chance.simultaneousBand) + " at the end";
    chart.text.description =
        "A line from " + trend.startText + " to " + trend.endText + ": " +
        std::to_string(trend.series.plotted) + " draws of number " + std::to_string(trend.number) +
        ". A fair draw expects the walk to stay near 0. The darker band is 2 sd of a fair walk at "
        "each step (+-" +
        F(trend.chance.band) + " at the end), which holds step by step; the lighter band (+-" +
        F(trend.chance.simultaneousBand) +
        " at the end) holds for the whole walk: " + TrendBandSentence(trend) +
        ". The walk ends at " + std::to_string(values.back()) + ", p " + F(trend.chance.p) + ".";
    page.LineFigure(chart, "The trend of number " + std::to_string(trend.number) + ".",
                    "Line: the walk of number " + std::to_string(trend.number) +
                        ". Dashed line: 0, what a fair walk expects. Darker band: 2 sd of a "
                        "fair walk at each step, which holds at any one step, not for the whole "
                        "walk at once. Lighter band: the band a fair walk stays inside for the "
                        "whole walk in 95% of histories.",
                    table);
}

void WriteConjunction(BookPage& page, const BookFigures& book) {
    const ConjunctionFigures& conjunction = book.conjunction;
    const std::string number = std::to_string(conjunction.number);
    page.Paragraph(ChosenSentence(book) +
                   " How many times each other number was drawn together "
                   "with it in the last " +
                   std::to_string(conjunction.span) + " draws; it was drawn " +
                   Times(conjunction.result.drawn, "time", "times") + ".");
    page.Verdict("Companions of " + number + ":", CompanionSentence(conjunction));
    // The number itself is passed as leftOut, since it is no companion of its own and a count for
    // it would upset the lowest and highest. The p values go in as they are, already optional.
    WriteCountsFigure(
        page,
        {"conjunction-counts",
         "together with " + number + " in the last " + std::to_string(conjunction.span) + " draws",
         "times", "all 34 companions"},
        conjunction.result.companions, conjunction.number, conjunction.chance.expected,
        conjunction.one, conjunction.all, conjunction.chance.p,
        "The companions of number " + number + ".");
}

// The whole history is marked by a special length, not by its number of draws, so it has to be
// caught before the length is printed.
std::string SpanName(int length) {
    return length == chance::kWholeHistory ? "all" : std::to_string(length);
}

// Separates the numbers by single spaces, as in "3 17 22". An empty list gives an empty string, so
// a span with no flagged number has a blank cell.
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// The overall verdict and its method come first and the single spans after them, in a table
// without a chart. The 5/7 in the text is the mean overlap of two fair draws: five numbers, each
// with a chance of 5/35 of being in the other draw, about 0.714.
void WriteFairness(BookPage& page, const BookFigures& book) {
    const FairnessFigures& fairness = book.fairness;
    page.Verdict("Overall:", OverallFairnessVerdict(fairness));
    page.Paragraph(OverallFairnessMethod(fairness));
    page.Paragraph(
        "Each span on its own: the corrected chi-square of its counts (df 34), the numbers that "
        "stand out after Holm's adjustment for 35, and the overlap of consecutive draws "
        "against the 5/7 numbers a fair draw shares with the one before.");
    DataTable table;
    table.header = {"span",    "draws",   "chi-square", "p",
                    "flagged", "overlap", "overlap p",  "verdict"};
    for (const chance::SpanFairness& span : fairness.report.spans) {
        // Without a chi-square both of its cells are blank, while the overlap and the verdict are
        // still given. The p is written by ChiSquarePFigure, which takes the whole result and not
        // just the p.
        const auto& chi = span.chiSquare;
        table.rows.push_back({SpanName(span.length), std::to_string(span.draws),
                              chi ? F(chi->chiSquare) : "", chi ? ChiSquarePFigure(*chi) : "",
                              JoinNumbers(span.holmFlagged), F(span.overlapMean), F(span.overlapP),
                              SpanFairnessVerdict(span)});
    }
    table.wordsLast = true;
    page.Table(table);
}

void WriteBacktest(BookPage& page, const BookFigures& book) {
    // With no draw to play there are no results to read, and the code below takes the first one,
    // so the section ends after this explanation.
    if (!book.backtest) {
        page.Paragraph("The backtest plays a rule's ticket before every draw from draw " +
                       std::to_string(chance::kDefaultBacktestFrom) +
                       " on; this history has no draw after it.");
        return;
    }
    const BacktestFigures& backtest = *book.backtest;
    // Stands for all the rules wherever the text needs a value they share: the first draw played,
    // the seed, the expected mean and, in the description, the envelope. The results must
    // therefore hold at least one rule and come from one run with the same settings.
    const chance::BacktestResult& first = backtest.results.front();
    page.Paragraph("Each rule picks a ticket before every draw from draw " +
                   std::to_string(first.from) + " to draw " + std::to_string(backtest.last) +
                   " from the draws before it alone: hot and cold (the 5 most and least drawn of "
                   "the last " +
                   std::to_string(backtest.options.span) +
                   "), overdue, repeat (the draw before) and random (seed " +
                   std::to_string(first.seed) +
                   "). Their mean matches are set against random tickets over the same draws: " +
                   EnvelopeSentence(backtest) + "; p is adjusted for the rules by Holm.");
    // The adjusted p is optional; when it is missing, the words about Holm are left out and the
    // plain p stands alone.
    for (const chance::BacktestResult& result : backtest.results) {
        page.Verdict(std::string(chance::RuleName(result.rule)) + ":", BacktestVerdict(result),
                     "mean " + F(result.mean) + ", p " + F(result.p) +
                         (result.pHolm ? ", after Holm " + F(*result.pHolm) : std::string()));
    }
    RangeChart chart;
    chart.text.id = "backtest-range";
    chart.text.title = "The mean matches of each rule against random tickets";
    chart.text.axisTitle = "Mean matches per ticket";
    chart.text.figureMark = page.NextFigureMark();
    chart.expected = first.expectedMean;
    chart.expectedTitle = "a fair draw expects " + F(first.expectedMean) + " matches per ticket";
    DataTable table;
    table.header = {"rule", "tickets", "mean", "z", "p", "p_holm", "low", "high", "verdict"};
    for (const chance::BacktestResult& result : backtest.results) {
        const std::string name(chance::RuleName(result.rule));
        // The values fill the row by position: the rule's name, its mean, the title of the dot,
        // then the band with its two ends and title. The band comes from this rule's own envelope,
        // not from the first one.
        chart.rows.push_back(
            {name,
             result.mean,
             name + ": mean " + F(result.mean) + " matches over " + std::to_string(result.tickets) +
                 " tickets, p " + F(result.p) +
                 (result.pHolm ? " (after Holm " + F(*result.pHolm) + ")" : std::string()) + "; " +
                 BacktestVerdict(result),
             {result.envelope[0], result.envelope[1],
              "random tickets' mean: " + F(result.envelope[0]) + " to " + F(result.envelope[1]) +
                  " with chance " + Decimal(result.envelopeCoverage * 100, 1) + "%"}});
        table.rows.push_back({name, std::to_string(result.tickets), F(result.mean), F(result.z),
                              F(result.p), F(result.pHolm), F(result.envelope[0]),
                              F(result.envelope[1]), BacktestVerdict(result)});
    }
    table.wordsLast = true;
    chart.text.description =
        "A dot per rule: its mean matches per ticket, over a band where random tickets' mean "
        "lies, with every rule's band at once in 95% of fair runs (" +
        F(first.envelope[0]) + " to " + F(first.envelope[1]) + "). A fair draw expects " +
        F(first.expectedMean) + " matches per ticket, whatever the rule.";
    page.RangeFigure(chart, "Every rule against random tickets.",
                     "Dots: each rule's mean matches per ticket. Band: where the mean of as many "
                     "random tickets lies, every rule's band at once in 95% of fair runs. Dashed "
                     "line: the 5/7 a fair draw expects of any ticket.",
                     table);
}

}  // namespace

// The one place that builds these ids: a span of 200 gives "frequency-200". The figure uses it
// too, so a change here keeps the figure and those who ask for its id in step.
std::string FrequencyFigureId(int span) {
    return "frequency-" + std::to_string(span);
}

// The order of the list is the order of the sections. The closures keep a pointer to the figures
// and no copy, so the figures must outlive every section returned and stay in place until the last
// one has been written. The titles, in contrast, are fixed now with the number chosen at the time
// of the call.
std::vector<BookSection> AnalysisSections(const BookFigures& figures) {
    const BookFigures* book = &figures;
    const std::string number = std::to_string(figures.chosen.number);
    return {
        {"frequency", "Frequency", [book](BookPage& page) { WriteFrequency(page, *book); }},
        {"chart", "Every draw to the newest", [book](BookPage& page) { WriteChart(page, *book); }},
        {"skips", "Skips", [book](BookPage& page) { WriteSkips(page, *book); }},
        {"overdue", "Overdue gaps", [book](BookPage& page) { WriteOverdue(page, *book); }},
        {"regression", "Regression of number " + number,
         [book](BookPage& page) { WriteRegression(page, *book); }},
        {"trend", "Trend of number " + number, [book](BookPage& page) { WriteTrend(page, *book); }},
        {"conjunction", "Conjunction of number " + number,
         [book](BookPage& page) { WriteConjunction(page, *book); }},
        {"fairness", "Fairness", [book](BookPage& page) { WriteFairness(page, *book); }},
        {"backtest", "Backtest", [book](BookPage& page) { WriteBacktest(page, *book); }},
    };
}

}  // namespace kelvara::book
