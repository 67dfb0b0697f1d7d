// The seeded simulation that chance_spread_test.cpp checks the expansion of the sum of squared
// counts against: N fair histories of D draws, the share whose sum of squared counts is at
// least S, at the S where that share first reaches 0.5, 0.1, 0.01, ..., 1e-7, beside the
// expansion. Not part of the build (a long run, minutes on 8 cores); build and run it by hand:
//
//     g++ -std=c++20 -O2 -Isrc -Ibuild/src/generated
//     tests/analysis/tools/squared_counts_simulation.cpp \
//         src/analysis/chance.cpp src/analysis/chance_spread.cpp -lpthread -o /tmp/simulate
//     /tmp/simulate D N [35|34]
//
// 34: the companions of a number, four of the other 34 in each of its draws (a fair draw that
// holds number 35, without it). Each of the 8 workers has its seed, 4242 + 1000003 w + 7919 D
// + pool, so that the same arguments give the same figures.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "analysis/chance.h"
#include "analysis/chance_spread.h"

using namespace kelvara::chance;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: simulate DRAWS HISTORIES [35|34]\n");
        return 2;
    }
    const int draws = std::atoi(argv[1]);
    const long histories = std::atol(argv[2]);
    const int pool = argc > 3 ? std::atoi(argv[3]) : kPoolSize;
    const int perDraw = pool == kPoolSize ? kDrawSize : kDrawSize - 1;
    constexpr int kWorkers = 8;
    const int most = perDraw * draws * draws;
    std::vector<std::vector<long>> seen(kWorkers, std::vector<long>(most + 1));
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back([&, w] {
            FairDrawSource source(4242 + w * 1000003ULL + draws * 7919ULL + pool);
            for (long h = w; h < histories; h += kWorkers) {
                int counts[36] = {0};
                for (int d = 0; d < draws; ++d) {
                    std::uint64_t mask = source.DrawMask();
                    if (pool != kPoolSize) {
                        while (!(mask >> 35 & 1)) mask = source.DrawMask();
                        mask &= ~(1ULL << 35);
                    }
                    for (; mask != 0; mask &= mask - 1) ++counts[std::countr_zero(mask)];
                }
                long squares = 0;
                for (int n = 1; n <= 35; ++n) squares += static_cast<long>(counts[n]) * counts[n];
                ++seen[w][squares];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<double> tail(most + 2, 0.0);
    long atLeast = 0;
    for (int s = most; s >= 0; --s) {
        for (const auto& part : seen) atLeast += part[s];
        tail[s] = static_cast<double>(atLeast) / histories;
    }
    for (double level : {0.5, 0.1, 0.01, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7}) {
        int at = -1;
        for (int s = 0; s <= most; ++s) {
            if (tail[s] >= level && tail[s] > tail[s + 1]) at = s;
        }
        if (at < 0 || tail[at] * histories < 20) continue;
        const double p = tail[at];
        const double se = std::sqrt(p * (1 - p) / histories);
        const double e = SquaredCountExpansion(at, draws, pool, perDraw);
        std::printf("pool %d D %d S %d simulated %.6g (SE %.2g) expansion %.6g z %.2f\n", pool,
                    draws, at, p, se, e, (e - p) / se);
    }
    return 0;
}
