/*
 * Checks how five numbers are picked for a draw and how that selection is stored. Picks change a
 * selection one number at a time, and only a complete one may be stored. Storing asks the draw
 * store first and changes the history and the recent draws in memory only when the store reports
 * success. One table of cases is therefore run twice, once with a store that accepts and once with
 * each way of not storing.
 */
#include "analysis/draw_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "history/builtin_history.h"
#include "synthetic_draws.h"

namespace kelvara {
namespace {

using Slots = std::array<std::uint8_t, 5>;

EntrySelection Selection(Slots slots) {
    return EntrySelection{slots};
}

// `after` and `valid` are what is expected once this pick is made on top of the ones before it.
struct Pick {
    int number;
    Slots after;
    bool valid;
};

struct ToggleCase {
    const char* name;
    Slots start;
    std::vector<Pick> picks;
    // GoogleTest finds this friend by argument lookup and prints the case's name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const ToggleCase& row, std::ostream* os) { *os << row.name; }
};

class ToggleSequences : public testing::TestWithParam<ToggleCase> {};

// A pick removes a number that is selected and otherwise fills a blank, which is a 0; with no
// blank left it changes nothing. The slots are then ascending, so blanks gather in front, and the
// selection is valid once none remains. From {8, 17, 27, 30, 35}, picking 17 leaves {0, 8, 27, 30,
// 35}, and 12 then takes the blank to give {8, 12, 27, 30, 35}.
TEST_P(ToggleSequences, EachPickGivesItsSelection) {
    EntrySelection selection = Selection(GetParam().start);
    for (const Pick& pick : GetParam().picks) {
        ToggleEntryNumber(selection, pick.number);
        EXPECT_EQ(selection, Selection(pick.after)) << "after picking " << pick.number;
        EXPECT_EQ(EntryIsValid(selection), pick.valid) << "after picking " << pick.number;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DrawEntry, ToggleSequences,
    testing::Values(
        ToggleCase{"new_draw_filled_in",
                   {0, 0, 0, 0, 0},
                   {{30, {0, 0, 0, 0, 30}, false},
                    {4, {0, 0, 0, 4, 30}, false},
                    {17, {0, 0, 4, 17, 30}, false},
                    {9, {0, 4, 9, 17, 30}, false},
                    {22, {4, 9, 17, 22, 30}, true}}},
        ToggleCase{"newest_draw_corrected",
                   {8, 17, 27, 30, 35},
                   {{17, {0, 8, 27, 30, 35}, false}, {12, {8, 12, 27, 30, 35}, true}}},
        ToggleCase{"sixth_number_refused", {8, 17, 27, 30, 35}, {{1, {8, 17, 27, 30, 35}, true}}},
        ToggleCase{"same_number_twice_on_full",
                   {8, 17, 27, 30, 35},
                   {{27, {0, 8, 17, 30, 35}, false}, {27, {8, 17, 27, 30, 35}, true}}},
        ToggleCase{"same_number_twice_on_empty",
                   {0, 0, 0, 0, 0},
                   {{5, {0, 0, 0, 0, 5}, false}, {5, {0, 0, 0, 0, 0}, false}}},
        // A stored draw that is not ascending is sorted by the first change.
        ToggleCase{"unsorted_stored_draw",
                   {6, 4, 28, 31, 32},
                   {{28, {0, 4, 6, 31, 32}, false}, {1, {1, 4, 6, 31, 32}, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Slot 200 holds the newest draw and slot 201 is the blank place for the next one, so loading 201
// starts an empty entry that is not yet valid.
TEST(DrawEntry, LoadTakesTheSlotInStoredOrder) {
    const RecentDraws recent = BuildRecentDraws(BuiltInHistory());
    EXPECT_EQ(LoadEntrySelection(recent, 200), Selection({8, 17, 27, 30, 35}));
    EXPECT_TRUE(EntryIsValid(LoadEntrySelection(recent, 200)));
    EXPECT_EQ(LoadEntrySelection(recent, 201), Selection({0, 0, 0, 0, 0}));
    EXPECT_FALSE(EntryIsValid(LoadEntrySelection(recent, 201)));
}

// Records what it was asked and answers as told.
class FakeStore : public DrawStore {
  public:
    explicit FakeStore(StoreStatus answer = StoreStatus::Stored) : m_answer(answer) {}

    // Only what the test told it decides the answer; the change is recorded even when the answer
    // is a failure, so the tests can count the attempts.
    StoreOutcome StoreDraw(const DrawChange& change) override {
        ++calls;
        lastIndex = change.index;
        lastRecord = change.record;
        lastDrawCount = change.drawCount;
        if (m_answer == StoreStatus::Stored) return {StoreStatus::Stored, ""};
        return {m_answer, "the disk is full"};
    }

    int calls = 0;
    // -1 is neither a draw index nor a draw count, so an expectation on these fields fails if the
    // store was never called.
    DrawIndex lastIndex = -1;
    DrawRecord lastRecord{};
    int lastDrawCount = -1;

  private:
    StoreStatus m_answer;
};

std::vector<DrawRecord> Archive(int count) {
    std::vector<DrawRecord> archive;
    for (int i = 0; i < count; ++i) archive.push_back(test_support::Filler(i));
    return archive;
}

// `history` is a function so that each test, and each status tried in it, builds its own history
// and no change carries over. The numbers are linked: with n draws before the change, entry slot s
// is draw n - 201 + s, so slot 200 of 436 draws is draw 435 and slot 201 is the new draw 436.
struct StoreCase {
    const char* name;
    std::function<DrawHistory()> history;
    int entrySlot;
    DrawIndex index;  // the draw that the entry becomes
    int drawCountAfter;
    int latestSlotAfter;
    int wrapCountAfter;
    friend void PrintTo(const StoreCase& row, std::ostream* os) { *os << row.name; }
};

const EntrySelection kEntered = Selection({2, 11, 19, 24, 33});
// Must hold the same numbers as kEntered: one is what goes in, the other what the store and the
// history must then contain.
const DrawRecord kEnteredRecord{{2, 11, 19, 24, 33}};

class StoreEntryCases : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreEntryCases, ChangesEveryPlaceThatHoldsTheDraw) {
    const StoreCase& c = GetParam();
    DrawHistory history = c.history();
    RecentDraws recent = BuildRecentDraws(history);
    // Both values are copied before StoreEntry, which changes the history and the recent draws in
    // place.
    const int drawCountBefore = history.DrawCount();
    const DrawRecord oldestBefore = recent[1];
    FakeStore store;

    const StoreOutcome outcome = StoreEntry(history, recent, c.entrySlot, kEntered, store);

    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(store.calls, 1);
    EXPECT_EQ(store.lastIndex, c.index);
    EXPECT_EQ(store.lastRecord, kEnteredRecord);
    // The store is told the count from before the change. For an added draw that count equals the
    // index: 436 draws and index 436.
    EXPECT_EQ(store.lastDrawCount, drawCountBefore);

    EXPECT_EQ(history.DrawCount(), c.drawCountAfter);
    EXPECT_EQ(static_cast<int>(history.DrawArchive().size()), c.drawCountAfter);
    EXPECT_EQ(history.LatestSlot(), c.latestSlotAfter);
    EXPECT_EQ(history.WrapCount(), c.wrapCountAfter);
    EXPECT_EQ(history.Draw(c.index), kEnteredRecord);
    EXPECT_EQ(history.RecentRing(DrawHistory::RingSlotOf(c.index)), kEnteredRecord);
    // The ring still mirrors the last 200 draws of the archive.
    for (DrawIndex d = c.drawCountAfter - 200; d < c.drawCountAfter; ++d) {
        ASSERT_EQ(history.RecentRing(DrawHistory::RingSlotOf(d)), history.Draw(d)) << d;
    }
    // Rebuilding from the changed history gives the reference, so each slot is compared and not
    // just the one entered.
    EXPECT_EQ(recent, BuildRecentDraws(history));
    EXPECT_EQ(recent[RecentDraws::kNextSlot], DrawRecord{});
    if (c.entrySlot == RecentDraws::kNextSlot) {
        EXPECT_EQ(recent[200], kEnteredRecord);
        // An added draw moves the others down one slot: it takes slot 200, the former slot 2
        // becomes slot 1 and the oldest drops out. The check after this one needs the two oldest
        // draws of the fixture to differ.
        EXPECT_EQ(recent[1], history.Draw(c.drawCountAfter - 200));
        EXPECT_NE(recent[1], oldestBefore);
    } else {
        EXPECT_EQ(recent[c.entrySlot], kEnteredRecord);
    }
}

TEST_P(StoreEntryCases, FailedStoreLeavesMemoryAsItWas) {
    const StoreCase& c = GetParam();
    // Each status other than Stored must behave alike: it is passed on with its reason, and the
    // store is asked once, without a second try.
    for (StoreStatus answer : {StoreStatus::Failed, StoreStatus::Changed, StoreStatus::Refused}) {
        DrawHistory history = c.history();
        RecentDraws recent = BuildRecentDraws(history);
        const DrawHistory historyBefore = history;
        const RecentDraws recentBefore = recent;
        FakeStore store(answer);

        const StoreOutcome outcome = StoreEntry(history, recent, c.entrySlot, kEntered, store);

        EXPECT_EQ(outcome.status, answer);
        EXPECT_EQ(outcome.reason, "the disk is full");
        EXPECT_EQ(store.calls, 1);
        // Whole objects are compared, so a partial change, such as the ring updated but not the
        // archive, would show.
        EXPECT_EQ(history, historyBefore);
        EXPECT_EQ(recent, recentBefore);
    }
}

// With n draws after the change, the latest slot is (n - 1) mod 200 + 1 and the wrap count (n - 1)
// / 200 rounded down. 400 draws give slot 200 and 1, 401 give slot 1 and 2. A correction leaves n,
// and so both values, as they were.
INSTANTIATE_TEST_SUITE_P(
    DrawEntry, StoreEntryCases,
    testing::Values(
        StoreCase{"builtin_slot_200_replaces_newest", BuiltInHistory, 200, 435, 436, 36, 2},
        StoreCase{"builtin_slot_1_replaces_oldest", BuiltInHistory, 1, 236, 436, 36, 2},
        StoreCase{"builtin_slot_201_appends", BuiltInHistory, 201, 436, 437, 37, 2},
        // LatestSlot 200: the ring goes on at slot 1 and WrapCount grows.
        StoreCase{"ring_at_slot_200_appends_to_slot_1",
                  [] { return DrawHistory::FromArchive(Archive(400)); }, 201, 400, 401, 1, 2},
        StoreCase{"ring_at_slot_200_replaces_newest",
                  [] { return DrawHistory::FromArchive(Archive(400)); }, 200, 399, 400, 200, 1},
        StoreCase{"ring_at_slot_1_appends", [] { return DrawHistory::FromArchive(Archive(401)); },
                  201, 401, 402, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The leading 0 is a blank, so the selection is refused before the store is asked, and neither the
// history nor the recent draws change.
TEST(StoreEntry, InvalidSelectionIsNeverStored) {
    DrawHistory history = BuiltInHistory();
    RecentDraws recent = BuildRecentDraws(history);
    const DrawHistory historyBefore = history;
    FakeStore store;
    const StoreOutcome outcome =
        StoreEntry(history, recent, 201, Selection({0, 4, 9, 17, 30}), store);
    EXPECT_FALSE(outcome.Ok());
    EXPECT_EQ(store.calls, 0);
    EXPECT_EQ(history, historyBefore);
    EXPECT_EQ(recent, BuildRecentDraws(historyBefore));
}

// At the limit an added draw is refused by StoreEntry itself, without a call to the store. A
// correction does not raise the count and still goes through. The second call can reuse the same
// history because the refusal left it unchanged.
TEST(StoreEntry, FullHistoryTakesNoNewDrawButCorrections) {
    DrawHistory history = DrawHistory::FromArchive(Archive(DrawHistory::kMaxDraws));
    RecentDraws recent = BuildRecentDraws(history);
    const DrawHistory historyBefore = history;
    FakeStore store;
    const StoreOutcome refused = StoreEntry(history, recent, 201, kEntered, store);
    EXPECT_EQ(refused.status, StoreStatus::Refused);
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_EQ(store.calls, 0);
    EXPECT_EQ(history, historyBefore);

    EXPECT_TRUE(StoreEntry(history, recent, 200, kEntered, store).Ok());
    // Slot 200 is the newest draw, which in a full history has the index kMaxDraws - 1.
    EXPECT_EQ(history.Draw(DrawHistory::kMaxDraws - 1), kEnteredRecord);
}

}  // namespace
}  // namespace kelvara
