/*
 * Writes computed chance figures into a report that is already built, as JSON values, extra table
 * columns and one closing note. The Add functions share a path: fill the JSON, extend the table
 * header, append cells to the existing rows in header order, then push the note. JSON gets the
 * numbers as they are, while cells and notes round doubles through FourDigitText. The helpers
 * settle how a missing figure looks: null in JSON, empty in a cell. Nothing is kept between calls,
 * so the report passed in is the only state that changes.
 */
#include "cli/chance_output.h"

#include <cmath>
#include <cstdio>

namespace kelvara::cli {
namespace {

// Four significant digits, not four decimals: 0.049613 gives "0.04961", 0.5 stays "0.5" and
// 1234567 becomes "1.235e+06". The longest such text fits the buffer easily.
std::string FourDigitText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Writes its three keys straight into the caller's object. They are present even without a test,
// so readers find the same shape; df then comes from the argument, which is otherwise ignored.
Json ChiSquareJson(Json& chance, const std::optional<chance::ChiSquareResult>& chi, int df) {
    chance["chi_square"] = chi ? Json(chi->chiSquare) : Json(nullptr);
    chance["df"] = chi ? chi->df : df;
    chance["p_value"] = chi ? Json(chi->pValue) : Json(nullptr);
    return chance;
}

std::string ChiSquareText(const std::optional<chance::ChiSquareResult>& chi) {
    if (!chi) return "no chi-square (nothing to test)";
    return "chi-square " + FourDigitText(chi->chiSquare) + ", df " + std::to_string(chi->df) +
           ", p " + FourDigitText(chi->pValue);
}

// Extends the header only; the caller must append as many cells to each row, in the same order, or
// the columns shift.
void AppendColumns(Table& table, std::initializer_list<std::string> names) {
    table.header.insert(table.header.end(), names);
}

// The expected count and its sd, then each number's z and p (null where there is none): how
// the chance of a count per number opens, for the counts of numbers and of companions alike.
template <typename Figures>
Json PerNumberJson(const Figures& figures) {
    Json chance = Json::object();
    chance["expected"] = figures.expected;
    chance["sd"] = figures.sd;
    Json z = Json::array();
    Json p = Json::array();
    // The figures are indexed by the number itself, the JSON arrays from 0, so number 1 lands at
    // index 0 and number 35 at index 34.
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        z.push_back(ChanceJson(figures.z[n]));
        p.push_back(ChanceJson(figures.p[n]));
    }
    chance["z"] = std::move(z);
    chance["p"] = std::move(p);
    return chance;
}

}  // namespace

std::string ChanceText(std::optional<double> value) {
    // Only a missing value is empty; a figure of 0 is still shown as "0".
    return value ? FourDigitText(*value) : std::string();
}

Json ChanceJson(std::optional<double> value) {
    return value ? Json(*value) : Json(nullptr);
}

void AddNumberCountChance(Report& report, const chance::NumberCountChance& figures) {
    Json chance = PerNumberJson(figures);
    // The fallback df is one less than the count of numbers, 34 for a pool of 35, because the
    // counts share a fixed total.
    ChiSquareJson(chance, figures.chiSquare, chance::kPoolSize - 1);
    chance["beyond_2sd"] = {{"observed", figures.beyondTwoSdObserved},
                            {"expected", figures.beyondTwoSdExpected}};
    chance["holm_min_p"] = figures.holmMinP;
    chance["verdict"] = figures.verdict;
    report.json["chance"] = std::move(chance);

    AppendColumns(report.table, {"expected", "sd", "z", "p"});
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        // Number n sits in row n - kLowestNumber, so the rows must already be there in number
        // order.
        auto& row = report.table.rows[n - kLowestNumber];
        // Here z may be missing and then leaves its cell empty, while p is a plain number for each
        // row.
        row.insert(row.end(), {FourDigitText(figures.expected), FourDigitText(figures.sd),
                               ChanceText(figures.z[n]), FourDigitText(figures.p[n])});
    }
    report.table.notes.push_back(
        "chance: " + ChiSquareText(figures.chiSquare) + "; " +
        std::to_string(figures.beyondTwoSdObserved) + " numbers beyond 2 sd, " +
        FourDigitText(figures.beyondTwoSdExpected) + " expected; smallest p after Holm " +
        FourDigitText(figures.holmMinP) + "; " + std::string(figures.verdict));
}

void AddCompanionChance(Report& report, const chance::CompanionChance& figures) {
    Json chance = PerNumberJson(figures);
    // Two less than the pool: the tested number is not its own companion, and the fixed total
    // takes one more. A pool of 35 gives 33.
    ChiSquareJson(chance, figures.chiSquare, chance::kPoolSize - 2);
    report.json["chance"] = std::move(chance);

    AppendColumns(report.table, {"expected", "z", "p"});
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        auto& row = report.table.rows[n - kLowestNumber];
        // The tested number is recognised by having no p. One expected count serves all rows, so
        // it has to be blanked here, while z and p turn empty through ChanceText by themselves.
        const bool tested = !figures.p[n].has_value();
        row.insert(row.end(), {tested ? std::string() : FourDigitText(figures.expected),
                               ChanceText(figures.z[n]), ChanceText(figures.p[n])});
    }
    report.table.notes.push_back(
        "chance: each companion expected " + FourDigitText(figures.expected) + " times (sd " +
        FourDigitText(figures.sd) + "); " + ChiSquareText(figures.chiSquare));
}

void AddSkipChance(Report& report, const chance::SkipChance& figures) {
    Json chance = Json::object();
    chance["expected"] = figures.expected;
    chance["mean_skip"] = ChanceJson(figures.meanSkip);
    chance["expected_mean_skip"] = figures.expectedMeanSkip;
    // Pooling decides how many cells are left, so without a test there is no df to derive and 0 is
    // written.
    ChiSquareJson(chance, figures.chiSquare, 0);
    report.json["chance"] = std::move(chance);

    for (int c = 0; c < 10; ++c) report.table.header.push_back("e+" + std::to_string(c));
    for (int r = 0; r < 10; ++r) {
        auto& row = report.table.rows[r];
        // The expected counts are one flat run of 100, ten to a row: row 2, column 3 reads index
        // 23 and goes under "e+3".
        for (int c = 0; c < 10; ++c) row.push_back(FourDigitText(figures.expected[10 * r + c]));
    }
    report.table.notes.push_back(
        "chance: mean skip " + (figures.meanSkip ? FourDigitText(*figures.meanSkip) : "none") +
        " against " + FourDigitText(figures.expectedMeanSkip) + "; " +
        ChiSquareText(figures.chiSquare) + " (the top cells pooled until each expects 5)");
}

void AddGapChance(Report& report, const chance::GapChance& figures) {
    Json chance = Json::object();
    // Both arrays are indexed by number, so the copies start at kLowestNumber; otherwise the JSON
    // would open with the unused slot 0 and each value would sit one place late.
    chance["gaps"] = std::vector<int>(figures.gaps.begin() + kLowestNumber, figures.gaps.end());
    chance["tail"] = std::vector<double>(figures.tail.begin() + kLowestNumber, figures.tail.end());
    chance["longest_gap"] = figures.longestGap;
    chance["p_longest"] = figures.pLongest;
    chance["seed"] = figures.seed;
    chance["simulations"] = figures.simulations;
    report.json["chance"] = std::move(chance);

    AppendColumns(report.table, {"gap", "p_gap"});
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) {
        auto& row = report.table.rows[n - kLowestNumber];
        row.insert(row.end(), {std::to_string(figures.gaps[n]), FourDigitText(figures.tail[n])});
    }
    // pLongest is a share, not a count: 0.25 with 10000 simulations reads "in 0.25 of 10000 fair
    // histories". The seed is given so that the run can be identified.
    report.table.notes.push_back(
        "chance: the longest current gap, " + std::to_string(figures.longestGap) +
        " draws, is reached or passed in " + FourDigitText(figures.pLongest) + " of " +
        std::to_string(figures.simulations) + " fair histories (seed " +
        std::to_string(figures.seed) + ")");
}

void AddSlopeChance(Report& report, const std::array<double, 5>& pSlope) {
    // Works on the report's own "spans" by reference, adding a key to each entry instead of making
    // a "chance" object. Entry k, row k and pSlope[k] all belong to span k + 1.
    Json& spans = report.json["spans"];
    report.table.header.push_back("p_slope");
    for (std::size_t k = 0; k < pSlope.size(); ++k) {
        spans[k]["p_slope"] = pSlope[k];
        report.table.rows[k].push_back(FourDigitText(pSlope[k]));
    }
    report.table.notes.push_back(
        "chance: p_slope is the two-sided rank-sum p of the hit positions (exact up to 50 "
        "draws)");
}

void AddTrendChance(Report& report, const chance::TrendChance& figures, int endValue) {
    report.json["chance"] = {{"p", figures.p}, {"band", figures.band}};
    report.table.header.push_back("band");
    for (std::size_t i = 0; i < report.table.rows.size(); ++i) {
        // The band is 2 sd of a walk whose variance grows by 6 a step, so it widens with the
        // square root: 4.899 at step 1, 9.798 at step 4. Rows count from 0 and steps from 1, hence
        // i + 1.
        report.table.rows[i].push_back(
            FourDigitText(2 * std::sqrt(6.0 * static_cast<double>(i + 1))));
    }
    report.table.notes.push_back("chance: end value " + std::to_string(endValue) + ", p " +
                                 FourDigitText(figures.p) + "; a fair walk stays within +-" +
                                 FourDigitText(figures.band) + " (2 sd) at the end");
}

void AddCheckChance(Report& report, const chance::CheckChance& figures,
                    const std::vector<int>& rowMatchCounts) {
    Json expected = Json::object();
    Json sd = Json::object();
    Json p = Json::object();
    std::string summary = "chance:";
    // Runs from a full match down to 2, so the note lists the best tier first. The count is both
    // the index into the figures and, as text, the JSON key; the comma is left off after the last
    // tier.
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        const std::string key = std::to_string(count);
        expected[key] = figures.expected[count];
        sd[key] = figures.sd[count];
        p[key] = figures.p[count];
        summary += " " + key + " matched " + FourDigitText(figures.expected[count]) +
                   " expected (sd " + FourDigitText(figures.sd[count]) + ", p " +
                   FourDigitText(figures.p[count]) + ")" + (count > 2 ? "," : "");
    }
    report.json["chance"] = {{"expected", expected}, {"sd", sd}, {"p", p}};
    AppendColumns(report.table, {"tier_expected", "tier_p"});
    for (std::size_t i = 0; i < report.table.rows.size(); ++i) {
        // rowMatchCounts must run parallel to the table rows. Rows with the same count repeat the
        // same two figures, since these describe the tier and not the single draw.
        const int count = rowMatchCounts[i];
        report.table.rows[i].insert(
            report.table.rows[i].end(),
            {FourDigitText(figures.expected[count]), FourDigitText(figures.p[count])});
    }
    report.table.notes.push_back(summary);
}

}  // namespace kelvara::cli
