// What the tests of the number bar charts share: draws made to give each number a chosen
// count, and readings of a painted chart (a text at a point, a bar's top, a guide line).
// Knows nothing of how a chart computes its picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawn_text_check.h"
#include "history/draw_history.h"
#include "platform/device_context.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {

// Counts for numbers 1..35 (entry 0 unused).
using Counts = std::array<int, 36>;

// As many draws as the counts hold numbers (their sum divided by five), in which number n
// occurs counts[n] times: each draw takes the five numbers with the most left to place.
inline std::vector<DrawRecord> DrawsWithCounts(Counts left) {
    const int total = std::accumulate(left.begin() + 1, left.end(), 0);
    EXPECT_EQ(total % 5, 0) << "the counts do not fill whole draws";
    std::vector<DrawRecord> draws(total / 5);
    for (DrawRecord& draw : draws) {
        std::array<int, 35> order;
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return left[a] > left[b]; });
        for (int j = 0; j < 5; ++j) {
            EXPECT_GT(left[order[j]], 0) << "the counts cannot be drawn";
            --left[order[j]];
            draw.numbers[j] = static_cast<std::uint8_t>(order[j]);
        }
    }
    return draws;
}

// A draw of these five numbers; a number outside 1..35 is a mistake of the fixture, said at
// once.
inline DrawRecord Draw(int a, int b, int c, int d, int e) {
    for (int n : {a, b, c, d, e}) {
        if (n < 1 || n > 35) throw std::invalid_argument("a draw's number is not 1..35");
    }
    DrawRecord record;
    record.numbers = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                      static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
                      static_cast<std::uint8_t>(e)};
    return record;
}

// RecentDraws whose newest slots hold `newest` (oldest first) and whose other slots hold
// `filler`.
inline RecentDraws RecentEndingWith(const std::vector<DrawRecord>& newest,
                                    DrawRecord filler = Draw(31, 32, 33, 34, 35)) {
    RecentDraws recent;
    const int first = RecentDraws::kNewestSlot - static_cast<int>(newest.size()) + 1;
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
        recent[s] = s >= first ? newest[s - first] : filler;
    }
    return recent;
}

// The text's whole cell as the device context draws it, or only its columns from
// `visibleFrom` on where a text drawn later covers its left edge.
inline ::testing::AssertionResult TextAt(const QImage& painted, int x, int y,
                                         const std::string& text, platform::Rgb colour,
                                         int visibleFrom = 0) {
    return ShowsText(painted, x, y, text, colour, -1, visibleFrom);
}

// True when every pixel of the rectangle (right and bottom edges excluded) is light grey.
inline bool AllGrey(const QImage& painted, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (Pixel(painted, x, y) != ToQRgb(palette::kLightGrey)) return false;
        }
    }
    return true;
}

// The column of number n's bar.
constexpr int BarColumn(int n) {
    return 16 * n + 49;
}

// The highest row of the unbroken run of the colour in the bar's column, from just above
// the axis (y 354) upward; 355 when the column has none of it there.
inline int BarTopRow(const QImage& painted, int n, platform::Rgb colour) {
    int row = 355;
    while (row > 0 && Pixel(painted, BarColumn(n), row - 1) == ToQRgb(colour)) --row;
    return row;
}

// How many magenta pixels row y holds between x = from and x = to (both included).
inline int MagentaPixels(const QImage& painted, int y, int from, int to) {
    int found = 0;
    for (int x = from; x <= to; ++x) found += Pixel(painted, x, y) == ToQRgb(palette::kMagenta);
    return found;
}

}  // namespace kelvara::test_support
