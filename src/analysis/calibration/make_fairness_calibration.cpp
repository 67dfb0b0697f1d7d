// Writes the fairness report's calibration, once, when the program is built: the tail of the
// sum of squared counts of fair histories of 10 and 25 draws (where the chi-square tail
// misleads), and the distribution of the report's weighted smallest p over seeded fair
// histories of the lengths in the table. Every figure follows from the seed.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "analysis/chance.h"
#include "analysis/fairness_judge.h"

namespace kelvara::chance {
namespace {

constexpr std::uint64_t kTailSeed = 20261223;
constexpr std::uint64_t kCalibrationSeed = 20261224;
constexpr int kTailHistories10 = 2000000;
constexpr int kTailHistories25 = 1000000;
constexpr int kHistories = 40000;
// The lengths calibrated; above the last the whole history's tests are taken as independent
// of the recent spans' (the row after it), and lengths between rows interpolate in 200 / D.
const std::vector<int> kLengths = {200, 225, 250, 275, 300, 325, 350, 375,
                                   400, 436, 475, 550, 650, 800, 1000};

void AddDraw(std::uint64_t mask, std::array<int, 36>& counts) {
    while (mask != 0) {
        ++counts[std::countr_zero(mask)];
        mask &= mask - 1;
    }
}

std::vector<double> SquaredTail(int draws, int histories, std::uint64_t seed, int& first) {
    FairDrawSource source(seed);
    const int most = draws * draws * kDrawSize;
    std::vector<long> seen(most + 1, 0);
    for (int h = 0; h < histories; ++h) {
        std::array<int, 36> counts{};
        for (int d = 0; d < draws; ++d) AddDraw(source.DrawMask(), counts);
        long squares = 0;
        for (int n = 1; n <= kPoolSize; ++n) squares += static_cast<long>(counts[n]) * counts[n];
        ++seen[squares];
    }
    first = 0;
    while (seen[first] == 0) ++first;
    int last = most;
    while (seen[last] == 0) --last;
    std::vector<double> tail(last - first + 1);
    long atLeast = 0;
    for (int v = last; v >= first; --v) {
        atLeast += seen[v];
        tail[v - first] = static_cast<double>(atLeast) / histories;
    }
    return tail;
}

int Bin(double x) {
    if (x <= 0) return 0;
    const int j = static_cast<int>(std::ceil(kCalibrationPerDecade * std::log10(x) - 1e-9)) +
                  kCalibrationZero;
    return std::clamp(j, 0, kCalibrationPoints);  // kCalibrationPoints: above the table
}

void WriteArray(std::ostream& out, const char* name, const std::vector<double>& values) {
    out << "inline constexpr std::array<double, " << values.size() << "> " << name << " = {\n";
    char text[40];
    for (double v : values) {
        std::snprintf(text, sizeof text, "%.17g,\n", v);
        out << text;
    }
    out << "};\n";
}

int Run(const char* path) {
    int first10 = 0;
    int first25 = 0;
    const std::vector<double> tail10 =
        SquaredTail(kSquaredTailDraws10, kTailHistories10, kTailSeed, first10);
    const std::vector<double> tail25 =
        SquaredTail(kSquaredTailDraws25, kTailHistories25, kTailSeed + 1, first25);
    const SquaredCountTail squared10{kSquaredTailDraws10, first10, tail10, kTailHistories10};
    const SquaredCountTail squared25{kSquaredTailDraws25, first25, tail25, kTailHistories25};

    std::vector<FairnessSpanJudge> recent;
    for (int length : kRecentSpans) {
        const SquaredCountTail* tail = length == 10   ? &squared10
                                       : length == 25 ? &squared25
                                                      : nullptr;
        recent.emplace_back(length, tail);
    }
    std::vector<FairnessSpanJudge> whole;
    for (int length : kLengths) whole.emplace_back(length);

    const int rows = static_cast<int>(kLengths.size()) + 1;
    std::vector<std::vector<long>> bins(rows, std::vector<long>(kCalibrationPoints + 1, 0));
    FairDrawSource source(kCalibrationSeed);
    const int longest = kLengths.back();
    double previousWhole = 0;
    for (int h = 0; h < kHistories; ++h) {
        // Drawn from the newest back: each recent span and each length is a prefix.
        std::array<int, 36> counts{};
        long overlap = 0;
        std::uint64_t previous = 0;
        double smallestRecent = 1e300;
        std::size_t nextRecent = kRecentSpans.size();  // spans from the shortest up
        std::size_t nextLength = 0;
        double wholeHere = 0;
        for (int d = 1; d <= longest; ++d) {
            const std::uint64_t mask = source.DrawMask();
            AddDraw(mask, counts);
            if (d > 1) overlap += std::popcount(mask & previous);
            previous = mask;
            if (nextRecent > 0 && kRecentSpans[nextRecent - 1] == d) {
                --nextRecent;
                smallestRecent =
                    std::min(smallestRecent,
                             WeightedSmallest(recent[nextRecent].Judge(counts, overlap), false));
            }
            if (nextLength < kLengths.size() && kLengths[nextLength] == d) {
                wholeHere = WeightedSmallest(whole[nextLength].Judge(counts, overlap), true);
                ++bins[nextLength][Bin(std::min(smallestRecent, wholeHere))];
                ++nextLength;
            }
        }
        // The independent row pairs this history's recent spans with another's whole history.
        if (h > 0) ++bins[rows - 1][Bin(std::min(smallestRecent, previousWhole))];
        previousWhole = wholeHere;
    }

    std::ofstream out(path);
    out << "// Written by make_fairness_calibration when the program was built; do not edit.\n"
        << "#pragma once\n#include <array>\n\nnamespace kelvara::chance::calibration {\n\n";
    out << "inline constexpr std::uint64_t kSeed = " << kCalibrationSeed << "ULL;\n";
    out << "inline constexpr std::uint64_t kTailSeed = " << kTailSeed << "ULL;\n";
    out << "inline constexpr int kHistories = " << kHistories << ";\n";
    out << "inline constexpr int kIndependentHistories = " << kHistories - 1 << ";\n";
    out << "inline constexpr int kTailHistories10 = " << kTailHistories10 << ";\n";
    out << "inline constexpr int kTailHistories25 = " << kTailHistories25 << ";\n";
    out << "inline constexpr int kTailFirst10 = " << first10 << ";\n";
    out << "inline constexpr int kTailFirst25 = " << first25 << ";\n";
    WriteArray(out, "kTail10", tail10);
    WriteArray(out, "kTail25", tail25);
    out << "inline constexpr std::array<int, " << kLengths.size() << "> kLengths = {";
    for (int length : kLengths) out << length << ", ";
    out << "};\n";
    out << "// kCdf[row][j] = P(statistic <= x_j); the last row: whole history independent.\n";
    out << "inline constexpr std::array<std::array<double, " << kCalibrationPoints << ">, " << rows
        << "> kCdf = {{\n";
    char text[40];
    for (int r = 0; r < rows; ++r) {
        const double histories = r == rows - 1 ? kHistories - 1 : kHistories;
        out << "{{";
        long below = 0;
        for (int j = 0; j < kCalibrationPoints; ++j) {
            below += bins[r][j];
            std::snprintf(text, sizeof text, "%.9g,", static_cast<double>(below) / histories);
            out << text;
        }
        out << "}},\n";
    }
    out << "}};\n\n}  // namespace kelvara::chance::calibration\n";
    out.close();
    if (!out) {
        std::cerr << "make_fairness_calibration: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace kelvara::chance

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fairness_calibration OUTPUT.inc\n";
        return 2;
    }
    return kelvara::chance::Run(argv[1]);
}
