/*
 * Turns computed figures into the strings the page prints. Some functions hand over words the
 * analysis has already made, while others build a sentence from its numbers, formatted by
 * ChanceFigure. Nothing is stored or recomputed here, so each result depends only on the figures
 * passed in.
 */
#include "book/book_verdicts.h"

#include <cstdio>

#include "analysis/chance_words.h"

namespace kelvara::book {

// Four significant digits: 0.0123456 gives "0.01235" and 12345.6 gives "1.235e+04". The longest
// finite results, such as "-1.235e-308", fit the buffer easily.
std::string ChanceFigure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// With pBelow set, pValue is a bound and not the p itself, so it must not be printed as an exact
// figure.
std::string ChiSquarePFigure(const chance::ChiSquareResult& chi) {
    return chi.pBelow ? chance::PValueText(chi.pValue, true) : ChanceFigure(chi.pValue);
}

std::string CountsVerdict(const CountsFigures& figures) {
    return std::string(figures.chance.verdict);
}

std::string CountsFiguresSentence(const CountsFigures& figures) {
    const chance::NumberCountChance& chance = figures.chance;
    const auto& chi = chance.chiSquare;
    const std::string spread = chi ? "chi-square " + ChanceFigure(chi->chiSquare) + ", df " +
                                         std::to_string(chi->df) + ", p " + ChiSquarePFigure(*chi)
                                   : chance.noChiSquareReason;
    // The verdict's own sentence after its words: how it was reached, with its p.
    std::string how = chance.verdictText;
    // Keeps only what follows the verdict. With the verdict "fair", a text "fair (by rank)"
    // becomes " (by rank)", then "by rank)", then "by rank". If nothing is left, the sentence
    // starts with the chi-square part.
    if (how.rfind(chance.verdict, 0) == 0) how.erase(0, chance.verdict.size());
    while (!how.empty() && (how.front() == ' ' || how.front() == '(')) how.erase(0, 1);
    if (!how.empty() && how.back() == ')') how.pop_back();
    return (how.empty() ? std::string() : how + "; ") + spread + "; " + chance.beyondTwoSdText +
           "; smallest p after Holm " + ChanceFigure(chance.holmMinP);
}

std::string OverallFairnessVerdict(const FairnessFigures& fairness) {
    return fairness.report.verdict;
}

std::string OverallFairnessMethod(const FairnessFigures& fairness) {
    return fairness.report.method;
}

std::string SpanFairnessVerdict(const chance::SpanFairness& span) {
    return std::string(span.verdict);
}

std::string BacktestVerdict(const chance::BacktestResult& result) {
    return std::string(result.verdict);
}

std::string LongestGapSentence(const chance::GapChance& gaps) {
    return chance::GapClosingText(gaps);
}

std::string TrendSentence(const TrendFigures& trend) {
    // The series must hold at least one value, since back() on an empty vector is undefined.
    return "end value " + std::to_string(trend.series.values.back()) + ", p " +
           ChanceFigure(trend.chance.p) + "; a fair walk stays within +-" +
           ChanceFigure(trend.chance.band) + " (2 sd) at the end";
}

std::string TrendBandSentence(const TrendFigures& trend) {
    return trend.chance.bandText;
}

std::string EnvelopeSentence(const BacktestFigures& backtest) {
    // The first result speaks for all rules, and the list's size is passed as their number; the
    // list must not be empty.
    return chance::EnvelopeText(backtest.results.front(),
                                static_cast<int>(backtest.results.size()));
}

std::string CompanionSentence(const ConjunctionFigures& conjunction) {
    const chance::CompanionChance& figures = conjunction.chance;
    std::string sentence = "each companion expected " + ChanceFigure(figures.expected) +
                           " times (sd " + ChanceFigure(figures.sd) + "); ";
    if (figures.chiSquare) {
        sentence += "chi-square " + ChanceFigure(figures.chiSquare->chiSquare) + ", df " +
                    std::to_string(figures.chiSquare->df) + ", p " +
                    ChiSquarePFigure(*figures.chiSquare);
    } else {
        sentence += figures.noChiSquareReason;
    }
    return sentence + "; " + figures.verdictText;
}

}  // namespace kelvara::book
