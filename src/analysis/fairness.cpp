/*
 * Judges a whole archive of draws against a fair draw and words the result. For each span of
 * recent draws it gathers the counts and the overlaps of neighbouring draws, gets a p from each of
 * three tests, and divides each p by that test's share. The smallest quotient is a statistic, not
 * a probability, until it is read against tabulated results of simulated fair histories. The same
 * reading gives each span its adjusted p and, with the smallest quotient of all spans, the report
 * its single verdict. The wording helpers read the span's fields, so these must be filled in
 * before the verdict text is built.
 */
#include "analysis/fairness.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/chance_figures.h"
#include "analysis/chance_words.h"
#include "analysis/number_mask.h"
#include "fairness_calibration.inc"

namespace kelvara::chance {
namespace {

// P(statistic <= x) in one row of the table, log-linear between its points, and below the
// first point in proportion to x (a smallest p is as likely as its size there).
double RowCdf(const std::array<double, kCalibrationPoints>& row, double x) {
    // Must come before the logarithm, which has no finite value at 0.
    if (x <= 0) return 0.0;
    const double position = kCalibrationPerDecade * std::log10(x) + kCalibrationZero;
    // At position 0, x is 10^(-kCalibrationZero / kCalibrationPerDecade), where the line through
    // zero meets row[0], so the two pieces join without a jump.
    if (position <= 0)
        return row[0] * x / std::pow(10.0, -kCalibrationZero / double(kCalibrationPerDecade));
    // A statistic past the table takes the last value; this also keeps row[j + 1] below inside the
    // array.
    if (position >= kCalibrationPoints - 1) return row[kCalibrationPoints - 1];
    const int j = static_cast<int>(std::floor(position));
    const double t = position - j;
    return row[j] + t * (row[j + 1] - row[j]);
}

std::string CountWords(int number, int count, int draws) {
    // A number never drawn is told as a gap, without the expected count; otherwise 50 draws at 1/7
    // print "7.143 expected".
    if (count == 0) {
        return "number " + std::to_string(number) + " not drawn in " + std::to_string(draws) +
               " draws";
    }
    return "number " + std::to_string(number) + " drawn " + CountText(count, "time", "times") +
           " in " + std::to_string(draws) + " draws (" + FigureText(draws * kHitProbability) +
           " expected)";
}

// Words the finding of the test in span.notable, so that field and the figures of its test must be
// set first. The empty string after the switch is reached only by a value outside the three tests.
std::string NotableWords(const SpanFairness& span) {
    switch (span.notable) {
        case FairnessTest::Numbers:
            return CountWords(span.notableNumber, span.notableCount, span.draws);
        case FairnessTest::ChiSquare:
            return "the counts of " + std::to_string(span.draws) +
                   " draws spread more than a fair draw's (chi-square " +
                   FigureText(span.chiSquare ? span.chiSquare->chiSquare : 0) + ", df 34)";
        case FairnessTest::Overlap:
            return "a draw shares " + FigureText(span.overlapMean) +
                   " numbers with the draw before, on average over " + std::to_string(span.pairs) +
                   " pairs (" + FigureText(kExpectedMatches) + " expected)";
    }
    return "";
}

// The p before weighting by share and before calibration, though numbersP already carries its own
// adjustment over the 35 numbers. A span without a chi-square counts as p 1, which is no evidence
// against a fair draw.
double RawP(const SpanFairness& span, FairnessTest test) {
    switch (test) {
        case FairnessTest::ChiSquare:
            return span.chiSquare ? span.chiSquare->pValue : 1.0;
        case FairnessTest::Numbers:
            return span.numbersP;
        case FairnessTest::Overlap:
            return span.overlapP;
    }
    return 1.0;
}

std::string TestWords(FairnessTest test) {
    switch (test) {
        case FairnessTest::ChiSquare:
            return "the chi-square";
        case FairnessTest::Numbers:
            return "the number flags";
        case FairnessTest::Overlap:
            return "the overlap";
    }
    return "";
}

std::string AdjustedText(const CalibratedP& p) {
    return "adjusted for everything this report tests, p " + PValueText(p.p);
}

}  // namespace

// Interpolates in 200 / draws rather than in draws, which lets the last row stand for an endless
// history at 0. Were there neighbouring rows at 400 and 800 draws, a history of 500 would have rho
// 0.4 between 0.5 and 0.25, so t is 0.4 of the way to the longer one. Histories shorter than the
// first length read as that length. The lengths must ascend, and kCdf needs one row more than
// kLengths, since upper + 1 is read even past the last length.
CalibratedP CalibratedFairnessP(double statistic, int draws) {
    const auto& lengths = calibration::kLengths;
    const auto& cdf = calibration::kCdf;
    // The rows stand at rho = 200 / length; the last row at rho = 0.
    const double rho = 200.0 / std::max(draws, lengths.front());
    std::size_t upper = 0;  // the row at or above rho
    while (upper + 1 < lengths.size() && 200.0 / lengths[upper + 1] >= rho) ++upper;
    const double rhoUpper = 200.0 / lengths[upper];
    const bool beyond = upper + 1 == lengths.size();
    const double rhoLower = beyond ? 0.0 : 200.0 / lengths[upper + 1];
    const double t = rhoUpper == rhoLower ? 0.0 : (rhoUpper - rho) / (rhoUpper - rhoLower);
    const double a = RowCdf(cdf[upper], statistic);
    const double b = RowCdf(cdf[upper + 1], statistic);
    CalibratedP result;
    result.p = std::clamp(a + t * (b - a), 0.0, 1.0);
    // Only the error uses this floor; result.p keeps its value. With p at 0 the error would be 0
    // too, and SimulatedText would print a plain 0 instead of a bound.
    const double p = std::max(result.p, 1.0 / calibration::kHistories);
    result.standardError = std::sqrt(p * (1 - p) / calibration::kHistories);
    return result;
}

FairnessReport JudgeFairnessReport(const std::vector<DrawRecord>& archive) {
    const int count = static_cast<int>(archive.size());
    FairnessReport report;
    double smallest = 1e300;
    for (int length : kFairnessSpans) {
        SpanFairness span;
        span.length = length;
        // A span longer than the history covers all of it, yet keeps its own place and share among
        // the tests, because whole depends on the entry of kFairnessSpans and not on the draws
        // covered.
        span.draws = length == kWholeHistory ? count : std::min(length, count);
        const bool whole = length == kWholeHistory;
        const int first = count - span.draws;
        std::array<int, 36> counts{};
        long overlap = 0;
        for (int d = first; d < count; ++d) {
            for (auto n : archive[d].numbers) ++counts[n];
            // The span's first draw is not compared with the one before the span, so there is one
            // pair fewer than draws.
            if (d > first) {
                // The bits set in both masks are the shared numbers: 3 8 12 20 31 after 3 9 12 21
                // 30 adds 2.
                overlap += std::popcount(NumberMask(archive[d]) & NumberMask(archive[d - 1]));
            }
        }
        const FairnessSpanJudge judge(span.draws);
        const SpanTests tests = judge.Judge(counts, overlap);
        ChiSquareResult chi;
        chi.chiSquare = tests.chiSquare;
        chi.df = kPoolSize - 1;
        chi.pValue = tests.chiSquareP;
        chi.pBelow = tests.chiSquareBelow;
        span.chiSquare = chi;
        span.numbersP = tests.numbersP;
        span.notableNumber = tests.notableNumber;
        span.notableCount = counts[tests.notableNumber];
        // The flagged numbers, as the frequency report flags them.
        NumberCounts asCounts{};
        std::copy(counts.begin(), counts.end(), asCounts.begin());
        // Only the list of flagged numbers is taken from here; the p values of the span come from
        // the judge above.
        span.holmFlagged = JudgeNumberCounts(asCounts, span.draws).holmFlagged;
        span.pairs = span.draws - 1;
        if (span.pairs > 0) {
            span.overlapMean = static_cast<double>(overlap) / span.pairs;
            span.overlapZ =
                (span.overlapMean - kExpectedMatches) / std::sqrt(MatchVariance() / span.pairs);
            // Given the later draw, a fair earlier one overlaps it as a ticket matches a draw,
            // whatever the later draw holds: the pairs' overlaps are independent matches.
            span.overlapP = tests.overlapP;
        }
        double spanSmallest = 1e300;
        for (FairnessTest test :
             {FairnessTest::Numbers, FairnessTest::ChiSquare, FairnessTest::Overlap}) {
            // A larger share makes a test count for more: p 0.02 at share 0.4 gives 0.05 and beats
            // p 0.01 at share 0.1, which gives 0.1. On a tie the test listed first stays.
            const double weighted = RawP(span, test) / TestShare(whole, test);
            if (weighted < spanSmallest) {
                spanSmallest = weighted;
                span.notable = test;
            }
        }
        // Read at the length of the whole history, not of the span, because the table holds the
        // smallest quotient over the whole report. The adjusted p thus already allows for the
        // other spans.
        const CalibratedP adjusted = CalibratedFairnessP(spanSmallest, count);
        span.adjustedP = adjusted.p;
        // The unadjusted p picks the wording, so a row can describe a finding while its adjusted
        // p, and the report's verdict, remain consistent with a fair draw.
        if (RawP(span, span.notable) < kSignificance) {
            span.verdict = NotableWords(span) + "; " + AdjustedText(adjusted);
        } else {
            // Named, since the most notable test is the one its weight makes so, which need
            // not hold the smallest p of the row.
            span.verdict = "nothing stands out (most notable: " + TestWords(span.notable) + ", p " +
                           PValueText(RawP(span, span.notable)) +
                           " before adjusting for the whole report)";
        }
        // The index is the size before push_back, so this has to run before the span is stored.
        if (spanSmallest < smallest) {
            smallest = spanSmallest;
            report.notableSpan = report.spans.size();
        }
        report.spans.push_back(std::move(span));
    }
    // Same statistic and length as for the notable span, so the report's p equals that span's
    // adjusted p.
    const CalibratedP overall = CalibratedFairnessP(smallest, count);
    report.p = overall.p;
    report.standardError = overall.standardError;
    report.fair = overall.p >= kSignificance;
    // Taken after the loop, when the vector no longer grows and the reference stays valid.
    const SpanFairness& notable = report.spans[report.notableSpan];
    const std::string pText = "p " + SimulatedText(overall.p, overall.standardError);
    if (report.fair) {
        report.verdict = std::string(kFairVerdict) + ": adjusted for all " +
                         std::to_string(kFairnessTests) + " tests of this report, " + pText;
    } else {
        report.verdict = std::string(kUnfairVerdict) + ": " + NotableWords(notable) +
                         "; adjusted for all " + std::to_string(kFairnessTests) +
                         " tests of this report, " + pText;
    }
    // The number of tests and spans and the weights are written out in the words, while histories,
    // seed and lengths come from the table; a change to the spans or to TestShare needs the text
    // changed too.
    report.method =
        "one verdict for the whole report: each of its 18 tests (six spans, each with the "
        "corrected chi-square, the smallest number p after Holm's adjustment for 35, and the "
        "overlap) gives a p; the whole history's weigh 5, 20 and 5, every other test 1; the "
        "smallest p divided by its share of the weights is set against the same figure in " +
        std::to_string(calibration::kHistories) + " seeded fair histories (seed " +
        std::to_string(calibration::kSeed) + ") of each of " +
        std::to_string(calibration::kLengths.size()) + " lengths from " +
        std::to_string(calibration::kLengths.front()) + " to " +
        std::to_string(calibration::kLengths.back()) +
        " draws, simulated when the program was built; a history of " + std::to_string(count) +
        " draws reads between the lengths (past the last, toward a whole history independent "
        "of its last 200 draws)";
    return report;
}

// Runs the full report, so each span's adjusted p still allows for all the tests.
std::vector<SpanFairness> JudgeFairness(const std::vector<DrawRecord>& archive) {
    return JudgeFairnessReport(archive).spans;
}

}  // namespace kelvara::chance
