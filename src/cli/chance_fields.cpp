/*
 * Turns computed chance figures into the fields, table columns and sentences of a report, and
 * writes the help text that explains them. Each Add function takes a report and one kind of
 * figures, sets fields or columns, then composes a sentence. Braces in a sentence name a field, so
 * {p_value} shows chance.p_value, and the fields are added before the sentence that uses them. The
 * statistics arrive ready made, apart from the trend's band at each step. Columns are filled by
 * row index, so the report's rows must be in the matching order. The help functions share one
 * layout routine and touch no report.
 */
#include "cli/chance_fields.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/chance_words.h"

namespace kelvara::cli {

// A missing p gives an empty figure, so callers can pass an optional straight through without
// testing it first.
Figure PValue(std::optional<double> p) {
    if (!p) return {};
    return {*p, chance::PValueText(*p)};
}

Figure PValue(double p, double standardError) {
    // A standard error of 0 or less marks a p that was not simulated. The one-argument overload
    // then words it as exact, the double converting to an optional on the way.
    if (standardError <= 0) return PValue(p);
    return {p, chance::SimulatedText(p, standardError)};
}

Figure StandardError(double standardError) {
    // Without a simulation there is no error to show, so the field is absent rather than a 0 that
    // would read as perfect precision.
    if (standardError <= 0) return Absent();
    return Chance(standardError);
}

Figure ChiSquarePValue(const chance::ChiSquareResult& chi) {
    // The number is kept as computed, while pBelow reaches the wording, so a p too small to be
    // told closely can be shown as lying below a limit.
    return {chi.pValue, chance::PValueText(chi.pValue, chi.pBelow)};
}

// Three outcomes: absent without a statistic, true with the word "below", and false with empty
// text, so an exact p adds no word to the output.
Figure ChiSquarePBelow(const std::optional<chance::ChiSquareResult>& chi) {
    if (!chi) return Absent();
    return Flag(chi->pBelow, chi->pBelow ? "below" : "");
}

namespace {

// chi_square, df and p_value in "chance"; gives the words of the sentence that
// shows them, or nothing where there is no statistic (the caller says why).
std::string AddChiSquare(ReportFields& report, const std::optional<chance::ChiSquareResult>& chi,
                         int df) {
    // All three fields are added even where there is no statistic, so the report's keys stay the
    // same from run to run. The handles are kept because only the end of the function decides
    // whether the text shows them.
    auto chiSquare =
        report.Add("chance.chi_square", Chance(chi ? std::optional(chi->chiSquare) : std::nullopt));
    // No statistic and no fixed df (the skips'): null.
    auto degrees =
        report.Add("chance.df", chi ? Figure(chi->df) : (df == 0 ? Absent() : Figure(df)));
    auto p = report.Add("chance.p_value", chi ? ChiSquarePValue(*chi) : Figure());
    // This is a template, not finished text: the caller must pass it through Fill or Say after
    // this call.
    if (chi) return "chi-square {chi_square}, df {df}, p {p_value}";
    // The empty sentence returned here names none of the three fields, so each is marked as left
    // out of the text.
    chiSquare.NotInText();
    degrees.NotInText();
    p.NotInText();
    return {};
}

// The reason there is no chi-square, in "chance" (null where there is one); the sentence
// says it in its place.
void AddNoChiSquareReason(ReportFields& report, bool hasChiSquare, const std::string& reason) {
    report.Add("chance.no_chi_square_reason", hasChiSquare ? Absent() : Figure(reason)).NotInText();
}

// The expected count and its sd, then each number's z and p: how the chance of a count per
// number opens, for the counts of numbers and of companions alike. Gives the expected count's
// field, which the table shows.
template <typename Figures>
ReportFields::Field AddPerNumber(ReportFields& report, const Figures& figures, bool sdInTable) {
    // The expected count and its sd are single figures for the whole report, unlike z and p, which
    // differ from row to row.
    auto expected = report.Add("chance.expected", Chance(figures.expected)).InTable();
    auto sd = report.Add("chance.sd", Chance(figures.sd));
    if (sdInTable) sd.InTable();
    const auto z = report.AddColumnArray("z", "chance.z");
    const auto p = report.AddColumnArray("p", "chance.p");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        // The figures are indexed by the number itself and the rows from 0, so with a lowest
        // number of 1, number 7 reads z[7] and fills row 6.
        report.RowAt(n - kLowestNumber).Set(z, Chance(figures.z[n])).Set(p, PValue(figures.p[n]));
    }
    return expected;
}

}  // namespace

// The note reads in a fixed order: the chi-square or the reason for its absence, the numbers
// beyond 2 sd, the smallest p after Holm, the verdict. Fields that the analysis already puts into
// words are marked NotInText, so they stay available without being told twice.
void AddNumberCountChance(ReportFields& report, const chance::NumberCountChance& figures) {
    AddPerNumber(report, figures, true);
    // The counts sum to a fixed total, which takes away one degree of freedom: 35 numbers give 34.
    // This df is reported even when the statistic is missing.
    std::string chi = AddChiSquare(report, figures.chiSquare, chance::kPoolSize - 1);
    // The reason takes the statistic's place in the sentence, so the note keeps its shape either
    // way.
    if (chi.empty()) chi = figures.noChiSquareReason;
    // The analysis words the counts beyond 2 sd and the verdict with its p.
    report.Add("chance.beyond_2sd.observed", figures.beyondTwoSdObserved).NotInText();
    report.Add("chance.beyond_2sd.expected", Chance(figures.beyondTwoSdExpected)).NotInText();
    report.Add("chance.holm_min_p", PValue(figures.holmMinP));
    report.Add("chance.verdict", figures.verdict).NotInText();
    // The text shows the standard error with the chi-square's p, the combined p in the
    // verdict's words.
    // Kept for scripts: no chi-square p is simulated.
    report.Add("chance.chi_square_se", Absent()).NotInText();
    report.Add("chance.combined_p", PValue(figures.combinedP)).NotInText();
    AddNoChiSquareReason(report, figures.chiSquare.has_value(), figures.noChiSquareReason);
    report.Add("chance.p_value_below", ChiSquarePBelow(figures.chiSquare)).NotInText();
    // Fill replaces the placeholders in the parts written here; the analysis's two texts are
    // joined afterwards and go in as they stand.
    report.Note(report.Fill("chance: " + chi + "; ") + figures.beyondTwoSdText +
                report.Fill("; smallest p after Holm {holm_min_p}; ") + figures.verdictText);
}

void AddCompanionChance(ReportFields& report, const chance::CompanionChance& figures) {
    const auto expected = AddPerNumber(report, figures, false);
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        // A number without a p has nothing to be compared with, so the shared expected count is
        // blanked in its row instead of suggesting a comparison.
        if (!figures.p[n]) report.RowAt(n - kLowestNumber).Blank(expected);
    }
    // The tested number is not its own companion, which leaves 34 groups out of 35 and so 33
    // degrees of freedom.
    const std::string chi = AddChiSquare(report, figures.chiSquare, chance::kPoolSize - 2);
    // Both handles are kept because the branch below settles whether the sentence shows these
    // fields.
    auto holm = report.Add("chance.holm_min_p", PValue(figures.holmMinP));
    auto notable = report.Add("chance.notable_companion", figures.notableCompanion);
    report.Add("chance.combined_p", PValue(figures.combinedP)).NotInText();
    report.Add("chance.verdict", figures.verdict).NotInText();
    AddNoChiSquareReason(report, figures.chiSquare.has_value(), figures.noChiSquareReason);
    report.Add("chance.p_value_below", ChiSquarePBelow(figures.chiSquare)).NotInText();
    std::string sentence = "chance: each companion expected {expected} times (sd {sd}); ";
    // With a chi-square the sentence must give Holm's p and its companion separately, since the
    // verdict then rests on two tests judged together.
    if (figures.chiSquare) {
        sentence +=
            chi + "; smallest companion p after Holm {holm_min_p} (number {notable_companion})";
    } else {
        // Without the chi-square the verdict's p is Holm's, and its words name the companion
        // where one stands out.
        holm.NotInText();
        notable.NotInText();
        sentence += figures.noChiSquareReason;
    }
    report.Note(report.Fill(sentence) + "; " + figures.verdictText);
}

void AddSkipChance(ReportFields& report, const chance::SkipChance& figures, bool overAllDraws) {
    // The ten column handles are collected first, because the loop over the rows needs every one
    // of them for each row.
    std::vector<ReportFields::Field> expected;
    for (int c = 0; c < 10; ++c) {
        expected.push_back(report.AddColumnArray("e+" + std::to_string(c), "chance.expected"));
    }
    for (int r = 0; r < 10; ++r) {
        // The table is a flat array of 100 cells in tens: row r and column c stand for a skip of
        // 10r + c, so row 2 under e+3 reads expected[23].
        for (int c = 0; c < 10; ++c)
            report.RowAt(r).Set(expected[c], Chance(figures.expected[10 * r + c]));
    }
    // A number can have no mean skip at all; the sentence below still prints the field, so it says
    // "none" instead of leaving a hole.
    report.Add("chance.mean_skip", figures.meanSkip ? Chance(figures.meanSkip) : Absent("none"));
    report.Add("chance.expected_mean_skip", Chance(figures.expectedMeanSkip));
    // The 0 says that no df is fixed beforehand: pooling the top cells decides how many groups
    // there are, so without a statistic df is null.
    const std::string chi = AddChiSquare(report, figures.chiSquare, 0);
    // One text serves both the reason field and the sentence. It depends on the span, because over
    // all draws the skips can be too few, while a recent span is turned down for its length.
    const std::string reason =
        overAllDraws ? "no chi-square: too few skips to pool into two groups that each expect 5"
                     : "no chi-square: a recent span holds too few skips for it to keep its "
                       "level; it is given over all draws (--span all)";
    AddNoChiSquareReason(report, figures.chiSquare.has_value(), reason);
    report.Say("chance: mean skip {mean_skip} against {expected_mean_skip} expected; " +
               (figures.chiSquare
                    ? chi + " (the top cells pooled until each expects 5, against the shape of "
                            "a fair number's skips)"
                    : reason));
}

// Gives each number its current gap and the chance of one at least that long. By the (6/7)^gap of
// the help text, a gap of 0 has chance 1 and a gap of 6 about 0.40.
void AddGapChance(ReportFields& report, const chance::GapChance& figures) {
    const auto gap = report.AddColumnArray("gap", "chance.gaps");
    const auto tail = report.AddColumnArray(std::string(chance::kGapTailColumn), "chance.tail");
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        report.RowAt(n - kLowestNumber)
            .Set(gap, figures.gaps[n])
            .Set(tail, PValue(figures.tail[n]));
    }
    // p_longest is exact: the analysis words it; nothing is simulated.
    report.Add("chance.longest_gap", figures.longestGap).NotInText();
    report.Add("chance.p_longest", PValue(figures.pLongest)).NotInText();
    // The seed and the number of simulations are still reported although they do not affect the
    // result, so scripts that read these fields keep finding them.
    report.Add("chance.seed", figures.seed).NotInText();
    report.Add("chance.simulations", figures.simulations).NotInText();
    // What the one-number column is, in every format: JSON's "tail" is that column.
    report.Add("chance.tail_meaning", chance::kGapTailMeaning);
    report.Say("{tail_meaning}");
    report.Note("chance: " + chance::GapClosingText(figures));
}

void AddSlopeChance(ReportFields& report, const std::array<double, 5>& pSlope) {
    const auto column = report.AddColumn("p_slope");
    // The k-th p belongs to the k-th row, so the report must list its five spans in the order in
    // which the array was computed.
    for (std::size_t k = 0; k < pSlope.size(); ++k) report.RowAt(k).Set(column, PValue(pSlope[k]));
    // Were the five spans independent, at least one p would fall below 0.05 with chance 1 -
    // 0.95^5, about 23%, which is why the note warns against reading a single one.
    report.Note(
        "chance: p_slope is the two-sided rank-sum p of the span's hit positions against as many "
        "positions chosen at random (exact); of five spans, one p below 0.05 is common");
}

// The rows must be in place before this call, because the two band columns are filled for as many
// steps as the report then has.
void AddTrendChance(ReportFields& report, const chance::TrendChance& figures, int endValue) {
    report.Add("end_value", endValue).NotInJson();
    report.Add("chance.p", PValue(figures.p));
    // The sentence asks for {end_band}: the name "band" goes to the column added further down,
    // which holds the value at each step and not just at the end.
    report.Add("chance.band", Chance(figures.band)).Named("end_band");
    report.Add("chance.pointwise_leaves", PValue(figures.pointwiseLeaves)).NotInText();
    report.Add("chance.simultaneous_z", Chance(figures.simultaneousZ)).NotInText();
    report.Add("chance.simultaneous_band", Chance(figures.simultaneousBand));
    report.Add("chance.simultaneous_leaves", PValue(figures.simultaneousLeaves)).NotInText();
    // A fair walk's band at each step, beside the values: +-2 sd, which holds step by step
    // only, and the band that holds for the whole walk.
    const auto band = report.AddColumn("band").Header("pointwise_2sd").NotInJson();
    const auto whole = report.AddColumn("whole_band").Header("whole_walk").NotInJson();
    for (std::size_t i = 0; i < report.RowCount(); ++i) {
        // Step i + 1 has variance 6(i + 1). That fits a walk that gains 6 on a hit (chance 1/7)
        // and loses 1 on a miss: 36/7 + 6/7 = 6 per step. At step 150 the root is 30, so the 2 sd
        // band is 60.
        const double root = std::sqrt(6.0 * static_cast<double>(i + 1));
        report.RowAt(i)
            .Set(band, Chance(2 * root))
            .Set(whole, Chance(figures.simultaneousZ * root));
    }
    report.Say(
        "chance: end value {end_value}, p {p}; at the end +-{end_band} (2 sd, pointwise) and "
        "+-{simultaneous_band} (the whole walk); " +
        figures.bandText);
}

void AddCheckChance(ReportFields& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts, const std::string& caveat,
                    bool ticketIsADraw) {
    // These two columns repeat, for each listed draw, the figures of its tier. They stay out of
    // the JSON, where the same values stand once per tier under chance.expected and chance.p.
    const auto tierExpected = report.AddColumn("tier_expected").NotInJson();
    const auto tierP = report.AddColumn("tier_p").NotInJson();
    for (std::size_t i = 0; i < report.RowCount(); ++i) {
        // rowMatchCounts needs an entry for each row, in row order, and each entry must be a valid
        // index into the figures' arrays.
        const int count = rowMatchCounts[i];
        report.RowAt(i)
            .Set(tierExpected, Chance(figures.expected[count]))
            .Set(tierP, PValue(figures.p[count]));
    }
    // Three loops instead of one keep the fields grouped: all the expected counts from 5 matches
    // down to 2, then all the sd, then all the p.
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        report.Add("chance.expected." + std::to_string(count), Chance(figures.expected[count]));
    }
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        report.Add("chance.sd." + std::to_string(count), Chance(figures.sd[count]));
    }
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        report.Add("chance.p." + std::to_string(count), PValue(figures.p[count]));
    }
    report.Add("chance.caveat", caveat);
    // A ticket that is a stored draw: its p values say nothing, and the reader learns so first.
    if (ticketIsADraw) report.SayFirst("{caveat}");
    std::string sentence = "chance:";
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        // A dot in a key becomes an underscore in a placeholder, so chance.expected.5 is shown by
        // {expected_5}. The comma follows 5, 4 and 3 and is left off after 2, the last.
        const std::string key = std::to_string(count);
        sentence += " " + key + " matched {expected_" + key + "} expected (sd {sd_" + key +
                    "}, p {p_" + key + "})" + (count > 2 ? "," : "");
    }
    // The caveat appears once: either it already opened the text, or it closes this sentence.
    report.Say(sentence + (ticketIsADraw ? "" : "; {caveat}"));
}

// --- Help -----------------------------------------------------------------------------------

namespace {

constexpr std::size_t kHelpWidth = 92;

// `text` in lines of at most kHelpWidth, the first after `lead`, the rest indented as far.
std::string Wrapped(std::string_view lead, std::string_view text) {
    std::string out(lead);
    const std::string indent(lead.size(), ' ');
    std::size_t column = lead.size();
    // True until a word stands on the current line after the lead or indent. It keeps a blank from
    // opening a line, and a word too long for any line from being broken off again and again: such
    // a word simply overruns.
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // Without a further blank this was the last word, and the emptied text ends the loop.
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // The 1 is the blank before the word. From column 20 a word of 71 characters fills the
        // line to exactly 92 and stays; one of 72 moves to the next line.
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += "\n" + indent;
            column = indent.size();
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

}  // namespace

// Lays the entries out in two columns, names on the left and wrapped meanings on the right, then
// adds the verdict after an empty line. The entries are only read during the call; the returned
// string owns its text.
std::string ChanceHelp(std::initializer_list<HelpEntry> columns, std::string_view verdict) {
    std::size_t width = 0;
    for (const HelpEntry& entry : columns) width = std::max(width, entry.columns.size());
    // The cap keeps one long name from squeezing every meaning into a narrow strip. A widest name
    // of 23 characters makes the meanings start after 27 and leaves 65 for each line.
    width = std::min<std::size_t>(width, 24);
    std::string help = Wrapped("",
                               "Chance columns, each against a fair draw (five distinct numbers "
                               "taken at random from 35, each draw independent of the others):");
    for (const HelpEntry& entry : columns) {
        std::string lead = "  " + std::string(entry.columns);
        // Only a name beyond the cap gets here. It takes a line of its own and its meaning starts
        // below, because the resize that follows would otherwise cut the name short.
        if (entry.columns.size() > width) {
            help += lead + "\n";
            lead.clear();
        }
        // Pads to two blanks in front, the name column and two blanks behind, so name and meaning
        // never touch.
        lead.resize(2 + width + 2, ' ');
        help += Wrapped(lead, entry.meaning);
    }
    help += "\n" + Wrapped("", verdict);
    help.pop_back();  // CLI11 ends the footer's line
    return help;
}

// The names and limits here are plain text, not built from the constants, so a change to the pool,
// to a field's name or to the 5% level must be made here too. On combined_p: values of 0.03 and
// 0.20 give 0.06, which is not below 0.05.
std::string NumberCountHelp() {
    return ChanceHelp(
        {{"expected, sd",
          "how many times a fair draw gives each number in these draws on average, and how far "
          "a count usually strays from that"},
         {"z", "how many sd a number's count lies above (+) or below (-) expected"},
         {"p",
          "the chance that a fair draw gives one number, chosen before looking, a count at least "
          "this far from expected (exact); among 35 numbers a p below 0.05 is common"},
         {"chi_square, df, p_value",
          "how unevenly the 35 counts spread, and the chance of a spread at least this uneven in "
          "a fair draw: exact up to 12 draws, beyond within 0.001 of it (2% below 0.01); where "
          "it is smaller than can be told that closely, \"below 1e-04\" (p_value_below); none "
          "for one draw, and the output says why (no_chi_square_reason)"},
         {"chi_square_se", "always empty: no chi-square p is simulated (kept for scripts)"},
         {"beyond_2sd",
          "how many numbers lie 2 sd or more from expected, and how many a fair draw gives on "
          "average"},
         {"holm_min_p",
          "the smallest p after Holm's adjustment for 35 numbers: the chance that a fair draw "
          "makes some number stand out this much"},
         {"combined_p",
          "the chi-square and the number flags judged together (the smaller p, doubled): the p "
          "of the verdict"}},
        "Verdict: \"consistent with a fair draw at the 5% level\" means that counts like these "
        "are common in a fair draw. \"not consistent with a fair draw at the 5% level\" means "
        "that a fair draw gives counts this uneven less than once in 20 times (combined_p below "
        "0.05); a fair game still does so once in 20 times, so it is a reason to look closer, "
        "not proof that the game is biased.");
}

// Once the tested number is drawn, 4 places remain for 34 others, hence 4/34. The limit of 43
// follows from it: 43 x 4/34 is about 5.06, while 42 x 4/34 is about 4.94 and misses the 5
// expected for each.
std::string CompanionHelp() {
    return ChanceHelp(
        {{"expected, sd",
          "how many times each other number is drawn together with the tested number in a fair "
          "draw (4/34 of the times the tested number was drawn), and how far it usually strays"},
         {"z, p",
          "how far a companion's count lies from expected, and the chance of a count at least "
          "this far for one companion chosen before looking (exact)"},
         {"chi_square, df, p_value",
          "how unevenly the 34 companions spread, and the chance of a spread at least this "
          "uneven (within 0.001 of it, 2% below 0.01, else \"below 1e-04\", p_value_below); "
          "given once the tested number was drawn 43 times or more (5 expected for each), else "
          "the output says why there is none (no_chi_square_reason)"},
         {"holm_min_p",
          "the smallest companion p after Holm's adjustment for 34: the chance that some "
          "companion stands out this much in a fair draw; notable_companion is that companion"},
         {"combined_p",
          "the p of the verdict: Holm's, or with the chi-square the smaller p of the two, "
          "doubled"}},
        "Verdict: \"no companion of N stands out at the 5% level\" means that companions like "
        "these are common in a fair draw. \"not consistent with a fair draw at the 5% level\" "
        "means that a fair draw gives companions this uneven less than once in 20 times; a fair "
        "game still does so once in 20 times, so it is no proof that numbers come in pairs.");
}

// The name e+0 .. e+9 must follow the column titles that AddSkipChance builds. This help has no
// verdict entry because that function adds no verdict field.
std::string SkipHelp() {
    return ChanceHelp(
        {{"e+0 .. e+9",
          "how many skips of each length a fair number shows on average, counted exactly as the "
          "table counts them: the draws before the span's first appearance and the open gap "
          "after the last one are skips too (the last is never 0 and is cut off by the newest "
          "draw)"},
         {"mean_skip",
          "the mean skip (99 or more counted as 99), against expected_mean_skip, what a fair "
          "number shows on average for this history and span"},
         {"chi_square, df, p_value",
          "over all draws only (--span all): how far the skips' shape strays from a fair "
          "number's, the top cells pooled until each expects 5, and the chance of straying this "
          "far; a recent span holds too few skips for it to keep its level, and the output says "
          "so (no_chi_square_reason)"}},
        "There is no verdict: a p below 0.05 says that a fair number skips this unevenly less "
        "than once in 20 times, and a fair number still does so once in 20 times.");
}

std::string GapHelp() {
    return ChanceHelp(
        {{"gap", "the draws since the number was last drawn (0: it is in the newest draw)"},
         {std::string_view(chance::kGapTailColumn),
          "the chance of a gap this long for ONE number chosen before looking, (6/7)^gap; among "
          "35 numbers some gap this long is common, so a small p_gap_one does not make a "
          "number due"},
         {"longest_gap, p_longest",
          "the longest current gap, and the exact chance that some number of 35 has a gap at "
          "least this long in a fair history: the closing line, the one to read"}},
        "There is no verdict. A fair draw has no memory: a number's chance in the next draw is "
        "1/7 however long it has waited. Nothing is simulated: --seed is kept for scripts and "
        "changes nothing.");
}

// The "five spans" match the fixed size of the array that AddSlopeChance takes, so the two must
// change together.
std::string SlopeHelp() {
    return ChanceHelp(
        {{"p_slope",
          "the chance that a fair draw places the span's hits at least this unevenly between "
          "its earlier and later draws (the two-sided rank-sum test of their positions, exact); "
          "of five spans one p below 0.05 is common, and a slope says nothing of the next "
          "draw"}},
        "There is no verdict: a p below 0.05 says that a fair draw shows a trend this steep "
        "less than once in 20 times.");
}

// Each band is listed under its column name, with the printed header in brackets. The step i
// counts from 1 here, which is why AddTrendChance adds 1 to its row index.
std::string TrendHelp() {
    return ChanceHelp(
        {{"p",
          "the chance that a fair walk ends at least this far from 0 (the exact binomial test "
          "of how often the number was drawn)"},
         {"band (pointwise_2sd)",
          "+-2 sd of a fair walk at step i, 2 sqrt(6 i); it holds step by step only: a fair "
          "walk leaves it somewhere along the way far more often than 5%, and the output says "
          "how often"},
         {"whole_band (whole_walk)",
          "the band, z sqrt(6 i) at step i, that a fair walk of this length leaves anywhere with "
          "chance at most 5% (exact): a walk that leaves it is unusual"}},
        "There is no verdict: a walk outside the whole-walk band, or a p below 0.05, happens "
        "in a fair draw less than once in 20 times.");
}

// N runs from 2 to 5, the tiers for which AddCheckChance adds fields; one entry covers them all.
// The caveat's wording is the caller's, so this text has to stay true to what is passed there.
std::string CheckHelp() {
    return ChanceHelp(
        {{"tier_expected, tier_p",
          "for each listed draw, the figures of its tier (the draws that matched as many "
          "numbers)"},
         {"expected_N, sd_N, p_N",
          "how many draws match N numbers of a ticket in a fair draw on average, how far that "
          "count usually strays, and the chance of a count at least this far from expected "
          "(exact)"},
         {"caveat",
          "the p values assume the ticket was chosen before the draws; a ticket taken from the "
          "draws (one of them, or their most drawn numbers) matches them by construction, and "
          "its p says nothing about chance"}},
        "There is no verdict: a p below 0.05 says that a ticket chosen beforehand matches this "
        "often (or this seldom) less than once in 20 times.");
}

}  // namespace kelvara::cli
