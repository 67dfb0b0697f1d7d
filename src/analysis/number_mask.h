// A draw's numbers as a set of bits, bit n for number n: what two draws or a draw and a ticket
// share is then one AND and a population count. Knows nothing of where the draws come from.
#pragma once

#include <cstdint>

#include "history/draw_record.h"

namespace kelvara {

constexpr std::uint64_t NumberMask(const DrawRecord& record) {
    std::uint64_t mask = 0;
    for (auto n : record.numbers) mask |= std::uint64_t{1} << n;
    return mask;
}

}  // namespace kelvara
