#include "analysis/conjunction.h"

#include <cassert>

namespace kelvara {

ConjunctionResult CountCompanions(const RecentDraws& recent, int testedNumber, int firstSlot) {
    assert(testedNumber >= kLowestNumber && testedNumber <= kHighestNumber);
    ConjunctionResult result;
    for (int s = firstSlot; s <= RecentDraws::kNewestSlot; ++s) {
        const DrawRecord& draw = recent[s];
        if (!draw.Contains(testedNumber)) continue;
        for (auto n : draw.numbers) ++result.companions[n];
    }
    // The tested number is counted with every draw of its own, which makes it the drawn count.
    result.drawn = result.companions[testedNumber];
    result.companions[testedNumber] = 0;
    return result;
}

}  // namespace kelvara
