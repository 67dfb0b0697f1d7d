/*
 * Checks the built-in draw archive and the ring of the latest 200 draws that DrawHistory keeps
 * beside it. Expected values are literals from the block or follow from one rule: draw d sits in
 * ring slot d % 200 + 1. BuildRecentDraws unrolls that ring into slots 1 to 200, oldest first, so
 * the tests compare archive, ring and recent draws with one another. Synthetic archives then put
 * the latest slot at places the built-in data does not reach, before and after an append.
 */
#include "history/builtin_history.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvara {
namespace {

DrawRecord Rec(int a, int b, int c, int d, int e) {
    return DrawRecord{{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                       static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
                       static_cast<std::uint8_t>(e)}};
}

// Counts draws, not occurrences: Contains adds 0 or 1 for each draw from `from` to the newest.
int DrawsContaining(const DrawHistory& history, int number, DrawIndex from = 0) {
    int count = 0;
    for (DrawIndex d = from; d < history.DrawCount(); ++d)
        count += history.Draw(d).Contains(number);
    return count;
}

TEST(BuiltInHistory, HeaderAndCount) {
    const DrawHistory history = BuiltInHistory();
    // The three header values agree: two full turns of 200 plus slot 36 make 2 * 200 + 36 = 436
    // draws, and the newest, draw 435, falls in slot 435 % 200 + 1 = 36.
    EXPECT_EQ(history.LatestSlot(), 36);
    EXPECT_EQ(history.WrapCount(), 2);
    EXPECT_EQ(history.DrawCount(), 436);
    EXPECT_EQ(history.DrawArchive().size(), 436u);
}

TEST(BuiltInHistory, BlockLayout) {
    const auto block = BuiltInBlock();
    // 1006 bytes come before the archive, then five bytes a draw: 1006 + 436 * 5 = 3186.
    EXPECT_EQ(block.size(), 3186u);
    EXPECT_EQ(block[0], 36);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[2], 24);
    EXPECT_EQ(block[3], 198);
    EXPECT_EQ(block[4], 24);
    EXPECT_EQ(block[1005], 0);
    // Draw 0 at 1006, ring slot 36 (the newest draw, 435) at 180.
    EXPECT_TRUE(std::equal(block.begin() + 1006, block.begin() + 1011,
                           std::array<int, 5>{3, 16, 18, 28, 35}.begin()));
    // Ring slot s starts at byte 5 * s, so slot 36 starts at 180 and slots 1 to 200 fill bytes 5
    // to 1004.
    EXPECT_TRUE(std::equal(block.begin() + 180, block.begin() + 185,
                           std::array<int, 5>{8, 17, 27, 30, 35}.begin()));
}

// One draw and the places it is expected in. PrintTo makes googletest show the row's name in a
// failure instead of the raw bytes of the struct.
struct TellingRow {
    const char* name;
    DrawIndex index;
    DrawRecord numbers;
    int ringSlot;    // 0: not in the ring
    int recentSlot;  // 0: not in RecentDraws
    friend void PrintTo(const TellingRow& row, std::ostream* os) { *os << row.name; }
};

class TellingRows : public testing::TestWithParam<TellingRow> {};

TEST_P(TellingRows, StandWhereTheyBelong) {
    const TellingRow& row = GetParam();
    const DrawHistory history = BuiltInHistory();
    const RecentDraws recent = BuildRecentDraws(history);
    EXPECT_EQ(history.Draw(row.index), row.numbers);
    // A zero slot skips the comparison, so such a row asserts nothing about the ring; the same
    // holds for the recent slot below.
    if (row.ringSlot != 0) {
        EXPECT_EQ(history.RecentRing(row.ringSlot), row.numbers);
    }
    if (row.recentSlot != 0) {
        EXPECT_EQ(recent[row.recentSlot], row.numbers);
    }
}

// The rows stand at the edges of the ring. Draw 399 is in slot 399 % 200 + 1 = 200 and draw 400 in
// slot 1, while their recent slots run on without a break, 399 - 235 = 164 and then 165. Draw 236
// is the oldest one still in the ring.
INSTANTIATE_TEST_SUITE_P(
    BuiltInHistory, TellingRows,
    testing::Values(TellingRow{"first", 0, Rec(3, 16, 18, 28, 35), 0, 0},
                    TellingRow{"second", 1, Rec(2, 8, 9, 16, 26), 0, 0},
                    TellingRow{"third", 2, Rec(1, 10, 12, 20, 27), 0, 0},
                    TellingRow{"oldest_recent", 236, Rec(3, 5, 16, 25, 28), 37, 1},
                    TellingRow{"ring_slot_200", 399, Rec(20, 21, 22, 23, 29), 200, 164},
                    TellingRow{"ring_slot_1", 400, Rec(1, 9, 28, 29, 32), 1, 165},
                    TellingRow{"slot_198", 433, Rec(3, 4, 11, 26, 29), 0, 198},
                    TellingRow{"slot_199", 434, Rec(4, 15, 20, 29, 32), 0, 199},
                    TellingRow{"newest", 435, Rec(8, 17, 27, 30, 35), 36, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the stored order of the numbers: were the records sorted on loading, `unsorted` would come
// out empty and the test would fail. Draw 64, for example, ends in 34, 29.
TEST(BuiltInHistory, OnlyThreeRecordsAreNotAscendingAndKeepTheirOrder) {
    const DrawHistory history = BuiltInHistory();
    std::vector<DrawIndex> unsorted;
    for (DrawIndex d = 0; d < history.DrawCount(); ++d) {
        const auto& n = history.Draw(d).numbers;
        EXPECT_TRUE(IsValidDraw(history.Draw(d))) << "draw " << d;
        if (!std::is_sorted(n.begin(), n.end())) unsorted.push_back(d);
    }
    EXPECT_EQ(unsorted, (std::vector<DrawIndex>{64, 138, 193}));
    EXPECT_EQ(history.Draw(64), Rec(5, 19, 26, 34, 29));
    EXPECT_EQ(history.Draw(138), Rec(1, 3, 11, 32, 25));
    EXPECT_EQ(history.Draw(193), Rec(6, 4, 28, 31, 32));
}

TEST(BuiltInHistory, DocumentedCounts) {
    const DrawHistory history = BuiltInHistory();
    EXPECT_EQ(DrawsContaining(history, 35), 74);
    EXPECT_EQ(DrawsContaining(history, 7), 56);
    // Starting at draw 236 restricts the count to the latest 200 draws.
    EXPECT_EQ(DrawsContaining(history, 1, 236), 35);
    // Stays -1 if the number is never found; otherwise the last match overwrites the earlier ones.
    DrawIndex lastSeven = -1;
    for (DrawIndex d = 0; d < history.DrawCount(); ++d) {
        if (history.Draw(d).Contains(7)) lastSeven = d;
    }
    EXPECT_EQ(lastSeven, 385);
}

TEST(BuiltInHistory, NoPrefixHasAllCountsEqual) {
    const DrawHistory history = BuiltInHistory();
    // Indexed by the number itself, 1 to 35. Element 0 is unused, which is why the comparison
    // below starts at element 2 and measures against counts[1].
    std::array<int, 36> counts{};
    for (DrawIndex d = 0; d < history.DrawCount(); ++d) {
        for (auto n : history.Draw(d).numbers) ++counts[n];
        EXPECT_FALSE(
            std::all_of(counts.begin() + 2, counts.end(), [&](int c) { return c == counts[1]; }))
            << "prefix up to " << d;
    }
}

TEST(RingInvariants, EveryRecentDrawSitsInItsSlot) {
    const DrawHistory history = BuiltInHistory();
    // 236 is 436 - 200, the oldest draw not yet overwritten. The slots run 37 to 200 for draws 236
    // to 399, then 1 to 36 for draws 400 to 435.
    for (DrawIndex d = 236; d <= 435; ++d) {
        EXPECT_EQ(history.RecentRing(d % 200 + 1), history.Draw(d)) << "draw " << d;
    }
}

TEST(RecentDraws, BuiltFromTheRing) {
    const DrawHistory history = BuiltInHistory();
    const RecentDraws recent = BuildRecentDraws(history);
    for (int k = 1; k <= 200; ++k) EXPECT_EQ(recent[k], history.Draw(235 + k)) << "slot " << k;
    // Slot 201 lies past the 200 copied draws and must stay a default record.
    EXPECT_EQ(recent[201], DrawRecord{});
}

// A synthetic archive in which every draw up to 2401 has numbers of its own
// (its index in base 7, one digit a number).
std::vector<DrawRecord> SyntheticArchive(int count) {
    std::vector<DrawRecord> archive;
    for (int d = 0; d < count; ++d) {
        // Each digit gets its own band (1 to 7, 8 to 14, 15 to 21, 22 to 28) and 35 closes the
        // draw, so the numbers are distinct and ascending. Draw 400 is 1111 in base 7 and becomes
        // 2, 9, 16, 23, 35.
        archive.push_back(Rec(d % 7 + 1, d / 7 % 7 + 8, d / 49 % 7 + 15, d / 343 % 7 + 22, 35));
    }
    return archive;
}

// firstCopiedSlot is the slot of the oldest draw in the ring, the one after latestSlot, or 1 when
// latestSlot is 200.
struct RingCase {
    const char* name;
    int drawCount;
    int latestSlot;
    int firstCopiedSlot;
    friend void PrintTo(const RingCase& row, std::ostream* os) { *os << row.name; }
};

class RingOrder : public testing::TestWithParam<RingCase> {};

TEST_P(RingOrder, RecentDrawsStartAfterTheLatestSlot) {
    const RingCase& c = GetParam();
    const DrawHistory history = DrawHistory::FromArchive(SyntheticArchive(c.drawCount));
    ASSERT_EQ(history.LatestSlot(), c.latestSlot);
    ASSERT_EQ(history.DrawCount(), c.drawCount);
    const RecentDraws recent = BuildRecentDraws(history);
    // Walks the ring from its oldest draw in step with the recent slots. With 401 draws, recent
    // slot 1 is draw 401 - 201 + 1 = 201, which sits in ring slot 2.
    int slot = c.firstCopiedSlot;
    for (int k = 1; k <= 200; ++k) {
        EXPECT_EQ(recent[k], history.RecentRing(slot)) << "recent slot " << k;
        EXPECT_EQ(recent[k], history.Draw(c.drawCount - 201 + k)) << "recent slot " << k;
        slot = slot == 200 ? 1 : slot + 1;
    }
    EXPECT_EQ(recent[200], history.RecentRing(c.latestSlot));
}

INSTANTIATE_TEST_SUITE_P(DrawHistory, RingOrder,
                         testing::Values(RingCase{"latest_200", 400, 200, 1},
                                         RingCase{"latest_1", 401, 1, 2},
                                         RingCase{"exactly_200_draws", 200, 200, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawHistory, AppendAdvancesTheRingAndWraps) {
    DrawHistory history = DrawHistory::FromArchive(SyntheticArchive(400));
    ASSERT_EQ(history.LatestSlot(), 200);
    ASSERT_EQ(history.WrapCount(), 1);
    const DrawRecord next = Rec(1, 2, 3, 4, 5);
    history.AppendDraw(next);
    EXPECT_EQ(history.LatestSlot(), 1);
    EXPECT_EQ(history.WrapCount(), 2);
    EXPECT_EQ(history.DrawCount(), 401);
    EXPECT_EQ(history.RecentRing(1), next);
    // Appending must leave the same state as rebuilding from the whole archive, so ring, latest
    // slot and wrap count cannot drift apart from the draws.
    EXPECT_EQ(history, DrawHistory::FromArchive(history.DrawArchive()));
}

// Appending draw N (N draws before) puts it in ring slot (N mod 200) + 1; only an append
// from slot 200 wraps to slot 1 and counts one more wrap.
struct AppendCase {
    const char* name;
    int drawsBefore;
    int latestSlotAfter;
    int wrapCountAfter;
    friend void PrintTo(const AppendCase& row, std::ostream* os) { *os << row.name; }
};

class AppendToTheRing : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendToTheRing, AdvancesOneSlotAndWrapsOnlyAfterSlot200) {
    const AppendCase& c = GetParam();
    DrawHistory history = DrawHistory::FromArchive(SyntheticArchive(c.drawsBefore));
    // The draw that the append pushes out of the ring. It is copied first, to be compared with the
    // new oldest draw at the end.
    const DrawRecord oldestBefore = history.Draw(c.drawsBefore - 200);
    // Ends in 34 where the synthetic draws end in 35, so it cannot be mistaken for one of them.
    const DrawRecord next = Rec(6, 13, 20, 27, 34);
    history.AppendDraw(next);
    EXPECT_EQ(history.LatestSlot(), c.latestSlotAfter);
    EXPECT_EQ(history.WrapCount(), c.wrapCountAfter);
    EXPECT_EQ(history.DrawCount(), c.drawsBefore + 1);
    EXPECT_EQ(history.RecentRing(c.latestSlotAfter), next);
    // The 200 latest draws after the append: with 398 before, draws 199 to 398. The other 199 must
    // not have moved.
    for (DrawIndex d = c.drawsBefore + 1 - 200; d <= c.drawsBefore; ++d) {
        EXPECT_EQ(history.RecentRing(d % 200 + 1), history.Draw(d)) << "draw " << d;
    }
    const RecentDraws recent = BuildRecentDraws(history);
    EXPECT_EQ(recent[200], next);
    EXPECT_EQ(recent[1], history.Draw(c.drawsBefore + 1 - 200));
    EXPECT_NE(recent[1], oldestBefore);
}

// Rows lie on both sides of the wrap: 399 draws before give slot 200 and still one wrap, 400 give
// slot 1 and a second wrap. 599 reaches slot 200 again with the count unchanged at 2.
INSTANTIATE_TEST_SUITE_P(DrawHistory, AppendToTheRing,
                         testing::Values(AppendCase{"from_slot_198", 398, 199, 1},
                                         AppendCase{"from_slot_199", 399, 200, 1},
                                         AppendCase{"from_slot_200", 400, 1, 2},
                                         AppendCase{"from_slot_1", 401, 2, 2},
                                         AppendCase{"from_slot_199_two_rings_later", 599, 200, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawHistory, ReplaceChangesArchiveAndRingSlot) {
    DrawHistory history = BuiltInHistory();
    const DrawRecord changed = Rec(1, 2, 3, 4, 5);
    history.ReplaceDraw(300, changed);
    EXPECT_EQ(history.Draw(300), changed);
    // Draw 300 is still in the ring, at slot 300 % 200 + 1 = 101, so a replacement has to reach
    // both copies.
    EXPECT_EQ(history.RecentRing(101), changed);
    EXPECT_EQ(history.DrawCount(), 436);
}

TEST(DrawHistory, ReservedBytesHaveNoEffect) {
    // Works on a copy and leaves bytes 0 and 1 alone, since they carry the latest slot and the
    // wrap count.
    auto block = std::vector<std::uint8_t>(BuiltInBlock().begin(), BuiltInBlock().end());
    block[2] = block[3] = block[4] = 0;
    block[1005] = 77;
    EXPECT_EQ(DrawHistory::FromBlock(block), BuiltInHistory());
}

}  // namespace
}  // namespace kelvara
