// Writes the fairness report's calibration, once, when the program is built: the tail of the
// sum of squared counts of fair histories of 10, 25, 50, 100 and 200 draws (where the
// chi-square tail is off by more than 0.001: 0.4986 against 0.5073 at 50 draws), and the
// distribution of the report's weighted smallest p over seeded fair histories of the lengths
// in the table. The work is shared among threads, each with a seed of its own, so every
// figure follows from the seeds whatever the threads' timing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/chance.h"
#include "analysis/fairness_judge.h"

namespace kelvara::chance {
namespace {

constexpr std::uint64_t kTailSeed = 20261223;
constexpr std::uint64_t kCalibrationSeed = 20261224;
constexpr int kWorkers = 8;
struct TailPlan {
    int draws;
    int histories;
};
constexpr std::array<TailPlan, 5> kTails = {
    {{10, 4000000}, {25, 2000000}, {50, 2000000}, {100, 1000000}, {200, 1000000}}};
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

std::vector<double> SquaredTail(int draws, int histories, std::uint64_t seed, int& first) {
    const int most = draws * draws * kDrawSize;
    std::vector<std::vector<long>> seenBy(kWorkers, std::vector<long>(most + 1, 0));
    OnThreads([&](int worker) {
        FairDrawSource source(seed + 1000003ULL * static_cast<std::uint64_t>(worker));
        std::vector<long>& seen = seenBy[worker];
        for (int h = worker; h < histories; h += kWorkers) {
            std::array<int, 36> counts{};
            for (int d = 0; d < draws; ++d) AddDraw(source.DrawMask(), counts);
            long squares = 0;
            for (int n = 1; n <= kPoolSize; ++n)
                squares += static_cast<long>(counts[n]) * counts[n];
            ++seen[squares];
        }
    });
    std::vector<long> seen(most + 1, 0);
    for (const auto& part : seenBy) {
        for (int v = 0; v <= most; ++v) seen[v] += part[v];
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
    std::vector<std::vector<double>> tails;
    std::vector<int> firsts;
    std::vector<SquaredCountTail> squared;
    for (const TailPlan& plan : kTails) {
        int first = 0;
        tails.push_back(SquaredTail(plan.draws, plan.histories,
                                    kTailSeed + static_cast<std::uint64_t>(plan.draws), first));
        firsts.push_back(first);
    }
    for (std::size_t i = 0; i < kTails.size(); ++i) {
        squared.push_back({kTails[i].draws, firsts[i], tails[i], kTails[i].histories});
    }
    const auto tailOf = [&](int draws) -> const SquaredCountTail* {
        for (const SquaredCountTail& t : squared) {
            if (t.draws == draws) return &t;
        }
        return nullptr;
    };

    std::vector<FairnessSpanJudge> recent;
    for (int length : kRecentSpans) recent.emplace_back(length, tailOf(length));
    std::vector<FairnessSpanJudge> whole;
    for (int length : kLengths) whole.emplace_back(length, tailOf(length));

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

    std::ofstream out(path);
    out << "// Written by make_fairness_calibration when the program was built; do not edit.\n"
        << "#pragma once\n#include <array>\n\nnamespace kelvara::chance::calibration {\n\n";
    out << "inline constexpr std::uint64_t kSeed = " << kCalibrationSeed << "ULL;\n";
    out << "inline constexpr std::uint64_t kTailSeed = " << kTailSeed << "ULL;\n";
    out << "inline constexpr int kHistories = " << kHistories << ";\n";
    out << "inline constexpr int kIndependentHistories = " << independent << ";\n";
    for (std::size_t i = 0; i < kTails.size(); ++i) {
        const std::string name = "kTail" + std::to_string(kTails[i].draws);
        out << "inline constexpr int " << name << "Histories = " << kTails[i].histories << ";\n";
        out << "inline constexpr int " << name << "First = " << firsts[i] << ";\n";
        WriteArray(out, name.c_str(), tails[i]);
    }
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
