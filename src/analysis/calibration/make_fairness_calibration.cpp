// Writes the fairness report's calibration, once, when the program is built: the distribution
// of the report's weighted smallest p over seeded fair histories of the lengths in the table. The
// work is shared among threads, each with a seed of its own, so every figure follows from the seeds
// whatever the threads' timing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/calibration/table_file.h"
#include "analysis/chance.h"
#include "analysis/fairness_judge.h"

namespace kelvara::chance {
namespace {

constexpr std::uint64_t kCalibrationSeed = 20261224;
constexpr int kWorkers = 8;
constexpr int kHistories = 40000;  // a multiple of kWorkers
// The lengths calibrated; above the last the whole history's tests are taken as independent
// of the recent spans' (the row after it), and lengths between rows interpolate in 200 / D.
const std::vector<int> kLengths = {200, 225, 250, 275, 300, 325, 350, 375,
                                   400, 436, 475, 550, 650, 800, 1000};

// Runs work(worker) for every worker on a thread of its own.
template <typename Work>
void OnThreads(Work work) {
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) threads.emplace_back(work, w);
    for (std::thread& t : threads) t.join();
}

void AddDraw(std::uint64_t mask, std::array<int, 36>& counts) {
    while (mask != 0) {
        ++counts[std::countr_zero(mask)];
        mask &= mask - 1;
    }
}

int Bin(double x) {
    if (x <= 0) return 0;
    const int j = static_cast<int>(std::ceil(kCalibrationPerDecade * std::log10(x) - 1e-9)) +
                  kCalibrationZero;
    return std::clamp(j, 0, kCalibrationPoints);  // kCalibrationPoints: above the table
}

void Run(std::ostream& out) {
    std::vector<FairnessSpanJudge> recent;
    for (int length : kRecentSpans) recent.emplace_back(length);
    std::vector<FairnessSpanJudge> whole;
    for (int length : kLengths) whole.emplace_back(length);

    const int rows = static_cast<int>(kLengths.size()) + 1;
    using Bins = std::vector<std::vector<long>>;
    std::vector<Bins> binsBy(kWorkers, Bins(rows, std::vector<long>(kCalibrationPoints + 1, 0)));
    const int longest = kLengths.back();
    OnThreads([&](int worker) {
        Bins& bins = binsBy[worker];
        FairDrawSource source(kCalibrationSeed + 1000003ULL * static_cast<std::uint64_t>(worker));
        double previousWhole = 0;
        for (int h = worker; h < kHistories; h += kWorkers) {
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
                    smallestRecent = std::min(
                        smallestRecent,
                        WeightedSmallest(recent[nextRecent].Judge(counts, overlap), false));
                }
                if (nextLength < kLengths.size() && kLengths[nextLength] == d) {
                    wholeHere = WeightedSmallest(whole[nextLength].Judge(counts, overlap), true);
                    ++bins[nextLength][Bin(std::min(smallestRecent, wholeHere))];
                    ++nextLength;
                }
            }
            // The independent row pairs this history's recent spans with the whole history of
            // the worker's history before.
            if (h != worker) ++bins[rows - 1][Bin(std::min(smallestRecent, previousWhole))];
            previousWhole = wholeHere;
        }
    });
    Bins bins(rows, std::vector<long>(kCalibrationPoints + 1, 0));
    for (const Bins& part : binsBy) {
        for (int r = 0; r < rows; ++r) {
            for (int j = 0; j <= kCalibrationPoints; ++j) bins[r][j] += part[r][j];
        }
    }
    const int independent = kHistories - kWorkers;

    out << "// Written by make_fairness_calibration when the program was built; do not edit.\n"
        << "#pragma once\n#include <array>\n\nnamespace kelvara::chance::calibration {\n\n";
    out << "inline constexpr std::uint64_t kSeed = " << kCalibrationSeed << "ULL;\n";
    out << "inline constexpr int kHistories = " << kHistories << ";\n";
    out << "inline constexpr int kIndependentHistories = " << independent << ";\n";
    out << "inline constexpr std::array<int, " << kLengths.size() << "> kLengths = {";
    for (int length : kLengths) out << length << ", ";
    out << "};\n";
    out << "// kCdf[row][j] = P(statistic <= x_j); the last row: whole history independent.\n";
    out << "inline constexpr std::array<std::array<double, " << kCalibrationPoints << ">, " << rows
        << "> kCdf = {{\n";
    char text[40];
    for (int r = 0; r < rows; ++r) {
        const double histories = r == rows - 1 ? independent : kHistories;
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
}

}  // namespace
}  // namespace kelvara::chance

int main(int argc, char** argv) {
    return kelvara::chance::WriteTableFile(argc, argv, "make_fairness_calibration",
                                           kelvara::chance::Run);
}
