// The benchmarks' long history: 28,000 draws (the calendar's most) of five distinct numbers
// from a fixed seed, each sorted. Knows nothing of what is measured on it.
#pragma once

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "history/draw_history.h"

namespace kelvara::bench {

inline DrawHistory SyntheticHistory() {
    std::mt19937 random(1994);
    std::vector<DrawRecord> archive;
    archive.reserve(DrawHistory::kMaxDraws);
    std::array<std::uint8_t, 35> pool;
    std::iota(pool.begin(), pool.end(), 1);
    for (int i = 0; i < DrawHistory::kMaxDraws; ++i) {
        std::shuffle(pool.begin(), pool.end(), random);
        DrawRecord record;
        std::copy_n(pool.begin(), kNumbersPerDraw, record.numbers.begin());
        std::sort(record.numbers.begin(), record.numbers.end());
        archive.push_back(record);
    }
    return DrawHistory::FromArchive(std::move(archive));
}

}  // namespace kelvara::bench
