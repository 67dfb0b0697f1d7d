// The prize table of the ticket issue's example (examples/prizes-example.json) built in code,
// and tables changed from it, for the tests of the ticket figures.
#pragma once

#include "analysis/prize_table.h"

namespace kelvara::test_support {

inline DrawDate Day(int year, int month, int day) {
    return *MakeDrawDate(year, month, day);
}

// {"game":"My 5 of 35","valid_from":"2018-09-24","currency":"USD","ticket_price":1.00,
//  "free_ticket_value":"face",
//  "tiers":[{"match":5,"kind":"fixed","amount":25000,"shared_cap":{"over_winners":3,
//            "pool":75000}},
//           {"match":4,"kind":"fixed","amount":350},{"match":3,"kind":"fixed","amount":15},
//           {"match":2,"kind":"free_ticket"}]}
inline PrizeTable ExampleTable(DrawDate validFrom = Day(2018, 9, 24)) {
    PrizeTable table;
    table.game = "My 5 of 35";
    table.validFrom = validFrom;
    table.currency = "USD";
    table.ticketPrice = Money::Units(1);
    table.freeTicketValue = FreeTicketValue::Face;
    table.tiers = {
        {5, TierKind::Fixed, Money::Units(25000), std::nullopt, SharedCap{3, Money::Units(75000)}},
        {4, TierKind::Fixed, Money::Units(350), std::nullopt, std::nullopt},
        {3, TierKind::Fixed, Money::Units(15), std::nullopt, std::nullopt},
        {2, TierKind::FreeTicket, Money{}, std::nullopt, std::nullopt},
    };
    return table;
}

}  // namespace kelvara::test_support
