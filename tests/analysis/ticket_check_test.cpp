/*
 * Checks a ticket of five numbers against each draw of an archive. The result tallies the draws by
 * how many numbers match and lists those with three or more, in archive order.
 */
#include "analysis/ticket_check.h"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

DrawRecord Draw(int a, int b, int c, int d, int e) {
    // The casts are needed because braces do not allow an int to narrow to std::uint8_t.
    return {{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
             static_cast<std::uint8_t>(e)}};
}

TEST(CheckTicket, CountsEveryMatchAndListsThreeOrMore) {
    const std::vector<DrawRecord> archive = {
        Draw(1, 2, 3, 4, 5),      // 0: none
        Draw(35, 7, 21, 14, 28),  // 1: all five, not ascending
        Draw(7, 14, 21, 1, 2),    // 2: three
        Draw(7, 14, 3, 4, 5),     // 3: two
        Draw(28, 35, 14, 7, 9),   // 4: four
        Draw(6, 7, 8, 9, 10),     // 5: one
    };
    const TicketCheck check = CheckTicket(archive, Draw(7, 14, 21, 28, 35));
    // Entry k counts the draws with k matches; the archive has one draw for each k from 0 to 5.
    EXPECT_EQ(check.drawsMatching, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(check.draws.size(), 3u);
    EXPECT_EQ(check.draws[0].index, 1);
    EXPECT_EQ(check.draws[0].matched, (std::vector<int>{7, 14, 21, 28, 35}));
    EXPECT_EQ(check.draws[1].index, 2);
    EXPECT_EQ(check.draws[1].matched, (std::vector<int>{7, 14, 21}));
    EXPECT_EQ(check.draws[2].index, 4);
    // The matches come in ascending order, although the draw holds them as 28, 35, 14, 7.
    EXPECT_EQ(check.draws[2].matched, (std::vector<int>{7, 14, 28, 35}));
}

}  // namespace
}  // namespace kelvara
