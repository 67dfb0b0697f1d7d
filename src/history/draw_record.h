// The five numbers of one draw and the position of a draw in the history.
// Knows nothing of dates, rings or storage.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvara {

// 0 is the first draw (Friday November 18, 1994).
using DrawIndex = int;

inline constexpr int kLowestNumber = 1;
inline constexpr int kHighestNumber = 35;
inline constexpr int kNumbersPerDraw = 5;

// Five numbers 1..35, in stored order. A record read from outside may hold anything;
// IsValidDraw says whether it is a real draw. Everything that counts treats it as a set.
struct DrawRecord {
    std::array<std::uint8_t, kNumbersPerDraw> numbers{};

    constexpr bool Contains(int number) const {
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    }
    friend constexpr bool operator==(const DrawRecord&, const DrawRecord&) = default;
};

// Five distinct numbers, each 1..35.
constexpr bool IsValidDraw(const DrawRecord& record) {
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        const int n = record.numbers[i];
        if (n < kLowestNumber || n > kHighestNumber) return false;
        for (int k = 0; k < i; ++k) {
            if (record.numbers[k] == n) return false;
        }
    }
    return true;
}

}  // namespace kelvara
