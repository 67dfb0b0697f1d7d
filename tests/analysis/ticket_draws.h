// Draws that share 0, 2, 3, 4 and 5 numbers with one ticket, and the example table changed
// from 1997-03-01 on, for the tests that settle a year of weekly tickets (the pure settlement
// and the store's).
#pragma once

#include "example_prize_table.h"

namespace kelvara::test_support {

inline DrawRecord Numbers(int a, int b, int c, int d, int e) {
    return {{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
             static_cast<std::uint8_t>(e)}};
}

inline const DrawRecord kTicketNumbers = Numbers(7, 14, 21, 28, 35);
// In stored order, as a draw holds them.
inline const DrawRecord kNone = Numbers(1, 2, 3, 4, 5);
inline const DrawRecord kTwo = Numbers(14, 1, 7, 2, 3);
inline const DrawRecord kThree = Numbers(21, 7, 14, 1, 2);
inline const DrawRecord kFour = Numbers(35, 28, 21, 14, 1);
inline const DrawRecord kFive = Numbers(28, 7, 35, 14, 21);

// From 1997-03-01 match 3 pays 20.00 and match 4 is pari-mutuel with an estimate of 400.00 (a
// minimum of 100.00).
inline PrizeTable LaterTable() {
    PrizeTable later = ExampleTable(Day(1997, 3, 1));
    later.tiers[2].amount = Money::Units(20);
    later.tiers[1] = {4, TierKind::PariMutuel, Money::Units(400), Money::Units(100), std::nullopt};
    return later;
}

}  // namespace kelvara::test_support
