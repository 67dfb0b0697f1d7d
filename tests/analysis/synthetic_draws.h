// Draw histories built for tests: fillers that never hold the marked number, and the marked
// number exactly in the draws or slots a case names.
#pragma once

#include <set>
#include <vector>

#include "history/draw_history.h"

namespace kelvara::test_support {

inline constexpr int kMarked = 35;

// Five numbers from 1..34 that shift with i, so that the fillers differ from draw to draw.
// With `marked`, the last of them gives way to kMarked.
inline DrawRecord Filler(int i, bool marked = false) {
    DrawRecord record;
    for (int j = 0; j < kNumbersPerDraw; ++j) {
        record.numbers[j] = static_cast<std::uint8_t>((5 * i + j) % 34 + 1);
    }
    if (marked) record.numbers[4] = kMarked;
    return record;
}

// `count` draws; kMarked is in exactly the draws of `marked`.
inline std::vector<DrawRecord> MarkedArchive(int count, const std::set<int>& marked) {
    std::vector<DrawRecord> archive;
    archive.reserve(count);
    for (int i = 0; i < count; ++i) archive.push_back(Filler(i, marked.count(i) > 0));
    return archive;
}

// RecentDraws whose slots 1..200 hold kMarked exactly in the slots of `marked`.
inline RecentDraws MarkedRecentDraws(const std::set<int>& marked) {
    RecentDraws recent;
    for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) recent[s] = Filler(s, marked.count(s) > 0);
    return recent;
}

}  // namespace kelvara::test_support
