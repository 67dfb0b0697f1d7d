// How far each number is overdue for drawing: five windows of the last 200 draws, weighted
// the more the nearer they lie to the present. Draws nothing; knows no view's scale.
#pragma once

#include <array>

#include "history/draw_history.h"

namespace kelvara {

// Indexed by window 1..5; entry 0 is unused. Window 4 holds 15 draws but divides by 12.
inline constexpr std::array<int, 6> OverdueDivisor = {0, 100, 50, 25, 12, 10};
inline constexpr double OverdueBaseline = 1.0 / 195.0;

// Indexed by number 1..35; entry 0 stays 0. Each score lies in 0..OverdueRange.
using OverdueScores = std::array<double, 36>;

struct OverdueResult {
    OverdueScores overdueScores{};
    double overdueRange = 0;  // above 0 for a full RecentDraws
};

OverdueResult ComputeOverdueScores(const RecentDraws& recent);

}  // namespace kelvara
