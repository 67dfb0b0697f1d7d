// The model's operations and the invariants they keep: the date moves with their clamps at
// both edges, a day chosen on the calendar, the entry cursor that keeps slot and draw
// together, the tested number and the span, storing a draw, the reload after another program
// changed the history, and the numbers typed and picked in the draw entry view.
#include "model/analyzer_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/synthetic_draws.h"
#include "history/builtin_history.h"

namespace kelvara {
namespace {

using test_support::MarkedArchive;

// With no draws marked, histories of different counts agree on the draws they share, so a reload
// between two of them differs by added or missing draws alone.
DrawHistory HistoryOf(int count) {
    return DrawHistory::FromArchive(MarkedArchive(count, {}));
}

// The model as the main window leaves it, on a history of `count` draws.
AnalyzerModel Started(int count) {
    AnalyzerModel model(HistoryOf(count));
    // A constant source makes whatever Start derives from it the same in each run.
    model.Start([] { return 12345L; });
    return model;
}

// The entry cursor's invariant: the chosen draw is the one of the slot.
void ExpectEntryCursorAgrees(const AnalyzerModel& model) {
    EXPECT_GE(model.EntrySlot(), 1);
    EXPECT_LE(model.EntrySlot(), RecentDraws::kNextSlot);
    // Slot 200 is the newest draw and slot 201 the next new one, which is not in the history yet.
    // With 436 draws, slot 1 is draw 236, slot 200 is draw 435 and slot 201 is draw 436. This
    // holds while the entry kind is open; the chart and trend kinds use the same cursor for draws
    // outside this range.
    EXPECT_EQ(model.CalendarCursor(), model.EntryBaseCount() - 201 + model.EntrySlot());
}

// The count is positive in both directions; the kind of the move carries the direction.
constexpr DateMove Back(int draws) {
    return {DateMoveKind::Back, draws};
}
constexpr DateMove Ahead(int draws) {
    return {DateMoveKind::Ahead, draws};
}
constexpr DateMove kFirst{DateMoveKind::First};
constexpr DateMove kLast{DateMoveKind::Last};

// One move of the chart or trend cursor; `from` and `expected` are draw indices counted from 0.
struct CursorMove {
    const char* name;
    ViewState kind;
    DrawIndex from;
    DateMove move;
    DrawIndex expected;
};

class CursorMoveTest : public ::testing::TestWithParam<CursorMove> {};

// 436 draws: indices 0..435.
TEST_P(CursorMoveTest, KeepsTheCursorWithinTheHistory) {
    const CursorMove& c = GetParam();
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(c.kind);
    // Opening puts the cursor on the kind's own opening draw, so the row's start has to be chosen
    // after it. The ASSERT below keeps a wrong start from passing as a right move.
    model.SelectDraw(c.kind, c.from);
    ASSERT_EQ(model.CalendarCursor(), c.from);
    model.MoveDate(c.kind, c.move);
    EXPECT_EQ(model.CalendarCursor(), c.expected);
}

// Moves that overshoot stop at the edge and do not wrap: 5 back 8 would be -3 and ends on 0, 430
// ahead 8 would be 438 and ends on 435. Rows on the edge itself check that the cursor stays put.
INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMoveTest,
    ::testing::Values(
        CursorMove{"OneBackFromTheFirstStays", ViewState::TrendDateSelection, 0, Back(1), 0},
        CursorMove{"OneBackFromTheSecondReachesTheFirst", ViewState::TrendDateSelection, 1, Back(1),
                   0},
        CursorMove{"EightBackFromFiveStopsAtTheFirst", ViewState::ChartDateSelection, 5, Back(8),
                   0},
        CursorMove{"ThousandBackStopsAtTheFirst", ViewState::ChartDateSelection, 435, Back(1000),
                   0},
        CursorMove{"HundredBack", ViewState::TrendDateSelection, 250, Back(100), 150},
        CursorMove{"OneAheadFromTheNewestStays", ViewState::ChartDateSelection, 435, Ahead(1), 435},
        CursorMove{"OneAheadReachesTheNewest", ViewState::ChartDateSelection, 434, Ahead(1), 435},
        CursorMove{"EightAheadStopsAtTheNewest", ViewState::TrendDateSelection, 430, Ahead(8), 435},
        CursorMove{"FiveHundredAhead", ViewState::TrendDateSelection, 0, Ahead(500), 435},
        CursorMove{"EightAhead", ViewState::TrendDateSelection, 0, Ahead(8), 8},
        CursorMove{"FirstDraw", ViewState::ChartDateSelection, 200, kFirst, 0},
        CursorMove{"LastDraw", ViewState::TrendDateSelection, 3, kLast, 435}),
    [](const auto& info) { return std::string(info.param.name); });

// One move of the entry cursor, told in slots 1 to 201 instead of draw indices.
struct SlotMove {
    const char* name;
    int drawCount;
    int fromSlot;
    DateMove move;
    int expectedSlot;
};

class EntrySlotMoveTest : public ::testing::TestWithParam<SlotMove> {};

TEST_P(EntrySlotMoveTest, KeepsSlotAndDrawTogether) {
    const SlotMove& c = GetParam();
    AnalyzerModel model = Started(c.drawCount);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    // The slot is reached through its draw: slot 5 of 436 draws is draw 240. The entry kind has no
    // setter for the slot here, so the ASSERT confirms the conversion before the move.
    model.SelectDraw(ViewState::EntryDateSelection, c.drawCount - 201 + c.fromSlot);
    ASSERT_EQ(model.EntrySlot(), c.fromSlot);
    model.MoveDate(ViewState::EntryDateSelection, c.move);
    EXPECT_EQ(model.EntrySlot(), c.expectedSlot);
    // A move changes the slot but not the count the slot is measured against; only together do
    // they give the draw.
    EXPECT_EQ(model.EntryBaseCount(), c.drawCount);
    ExpectEntryCursorAgrees(model);
}

// A history of this size has no room for another draw, so slot 201 cannot be reached in it.
constexpr int kFull = DrawHistory::kMaxDraws;

// With room left, 197 ahead 8 would be 205 and stops at 201; in a full history 195 ahead 8 would
// be 203 and stops at 200. Last means the newest stored draw, so from slot 201 it goes back to
// 200. First leaves the slot where it was, unlike in the chart and trend kinds.
INSTANTIATE_TEST_SUITE_P(
    Moves, EntrySlotMoveTest,
    ::testing::Values(SlotMove{"OneBackFromTheOldestStays", 436, 1, Back(1), 1},
                      SlotMove{"EightBackStopsAtTheOldest", 436, 5, Back(8), 1},
                      SlotMove{"OneBack", 436, 200, Back(1), 199},
                      SlotMove{"OneAheadReachesTheNextDraw", 436, 200, Ahead(1), 201},
                      SlotMove{"OneAheadFromTheNextDrawStays", 436, 201, Ahead(1), 201},
                      SlotMove{"EightAheadStopsAtTheNextDraw", 436, 197, Ahead(8), 201},
                      SlotMove{"LastGoesToTheNewestNotTheNext", 436, 201, kLast, 200},
                      SlotMove{"LastFromTheOldest", 436, 1, kLast, 200},
                      SlotMove{"FirstIsNoMoveOfTheEntryKind", 436, 150, kFirst, 150},
                      SlotMove{"AFullHistoryTakesNoNextDraw", kFull, 200, Ahead(1), 200},
                      SlotMove{"AFullHistoryStopsEightAheadAtTheNewest", kFull, 195, Ahead(8), 200},
                      SlotMove{"AFullHistoryStillMovesBack", kFull, 200, Back(8), 192}),
    [](const auto& info) { return std::string(info.param.name); });

struct Opening {
    const char* name;
    ViewState kind;
    DrawIndex cursor;
};

class OpeningTest : public ::testing::TestWithParam<Opening> {};

TEST_P(OpeningTest, OpensOnItsDraw) {
    const Opening& c = GetParam();
    AnalyzerModel model = Started(436);
    model.SelectDraw(ViewState::TrendDateSelection, 100);  // left by an earlier visit
    // The kinds share one cursor, so opening has to replace the 100 left behind with the draw its
    // own kind starts on.
    model.OpenDateSelection(c.kind);
    EXPECT_EQ(model.CalendarCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OpeningTest,
    ::testing::Values(Opening{"ChartOnTheNewest", ViewState::ChartDateSelection, 435},
                      Opening{"EntryOnTheNewest", ViewState::EntryDateSelection, 435},
                      Opening{"TrendOnTheFirst", ViewState::TrendDateSelection, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening starts on the newest stored draw, not on the next new one: 436 - 201 + 200 is draw 435.
TEST(EntryCursor, OpensOnSlot200OfTheHistoryAsItIs) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    EXPECT_EQ(model.EntrySlot(), 200);
    EXPECT_EQ(model.EntryBaseCount(), 436);
    ExpectEntryCursorAgrees(model);
}

// A draw chosen directly in the entry kind, and the slot it must end in.
struct Selected {
    const char* name;
    DrawIndex index;
    int slot;
};

class EntrySelectDrawTest : public ::testing::TestWithParam<Selected> {};

// 436 draws: the entry kind reaches draws 236..435 and the next one, 436.
TEST_P(EntrySelectDrawTest, PutsTheSlotOnTheDraw) {
    const Selected& c = GetParam();
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.SelectDraw(ViewState::EntryDateSelection, c.index);
    EXPECT_EQ(model.EntrySlot(), c.slot);
    ExpectEntryCursorAgrees(model);
}

// The slot is the index less the count plus 201, held within 1 to 201. Draw 236 gives 1 and draw
// 436 gives 201; draw 100 would give -135 and goes to 1, draw 500 would give 265 and goes to 201.
INSTANTIATE_TEST_SUITE_P(Draws, EntrySelectDrawTest,
                         ::testing::Values(Selected{"TheOldestOfTheLast200", 236, 1},
                                           Selected{"TheNewest", 435, 200},
                                           Selected{"TheNextNewDraw", 436, 201},
                                           Selected{"BeforeTheLast200GoesToTheOldest", 100, 1},
                                           Selected{"PastTheNextDrawGoesToIt", 500, 201}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberStep {
    const char* name;
    int from;
    int step;
    int expected;
};

class TestedNumberStepTest : public ::testing::TestWithParam<NumberStep> {};

// The tested number runs from 1 to 35 and wraps, where the date moves clamp. There is no 0 between
// the ends: one up from 35 is 1 and one down from 1 is 35.
TEST_P(TestedNumberStepTest, WrapsAtBothEnds) {
    const NumberStep& c = GetParam();
    AnalyzerModel model = Started(436);
    model.SetTestedNumber(c.from);
    model.StepTestedNumber(c.step);
    EXPECT_EQ(model.TestedNumber(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, TestedNumberStepTest,
                         ::testing::Values(NumberStep{"UpFrom35To1", 35, +1, 1},
                                           NumberStep{"DownFrom1To35", 1, -1, 35},
                                           NumberStep{"UpFrom34", 34, +1, 35},
                                           NumberStep{"DownFrom2", 2, -1, 1},
                                           NumberStep{"UpFrom7", 7, +1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Start, SetsTheStartUpState) {
    AnalyzerModel model(HistoryOf(436));
    // Number and view are moved off their start values first, so the checks below show that Start
    // itself resets them.
    model.SetTestedNumber(20);
    model.SetView(ViewState::Patterns);
    model.Start([] { return 777L; });
    EXPECT_EQ(model.CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(model.TestedNumber(), 1);
    // 0 stands for no span chosen yet; the codes that choose one run from 1 to 6.
    EXPECT_EQ(model.DrawsToTest(), 0);
    // Start also fills the recent draws: slots 1 to 200 hold draws 236 to 435, and the slot of the
    // next new draw holds an empty record.
    EXPECT_EQ(model.Recent()[RecentDraws::kNewestSlot], model.History().Draw(435));
    EXPECT_EQ(model.Recent()[1], model.History().Draw(236));
    EXPECT_EQ(model.Recent()[RecentDraws::kNextSlot], DrawRecord{});
    EXPECT_TRUE(IsValidDraw(DrawRecord{model.Random()}));
}

struct SpanChange {
    const char* name;
    std::optional<int> code;  // nullopt: the opening span
    int drawsToTest;
    Span shown;
};

class SpanChangeTest : public ::testing::TestWithParam<SpanChange> {};

// From a model on which the skipping table chose "all" before.
TEST_P(SpanChangeTest, KeepsACodeOfOneToSix) {
    const SpanChange& c = GetParam();
    AnalyzerModel model = Started(436);
    // "All" is code 6. Setting it beforehand makes an ignored code visible, since 0 and 7 must
    // leave the 6 standing and not fall back to the opening span.
    model.SetSpan(Span::AllDraws);
    if (c.code) {
        model.SetDrawsToTest(*c.code);
    } else {
        model.OpenWithSpan();
    }
    EXPECT_EQ(model.DrawsToTest(), c.drawsToTest);
    EXPECT_EQ(model.SpanOrOpening(), c.shown);
}

// The opening span is stored as code 1, so after OpenWithSpan the model no longer counts as having
// none chosen.
INSTANTIATE_TEST_SUITE_P(Codes, SpanChangeTest,
                         ::testing::Values(SpanChange{"OpeningSpanIs200", std::nullopt, 1,
                                                      Span::Last200},
                                           SpanChange{"Code5Is10Draws", 5, 5, Span::Last10},
                                           SpanChange{"Code2Is100Draws", 2, 2, Span::Last100},
                                           SpanChange{"CodeZeroIsIgnored", 0, 6, Span::AllDraws},
                                           SpanChange{"CodeSevenIsIgnored", 7, 6, Span::AllDraws}),
                         [](const auto& info) { return std::string(info.param.name); });

// The opening span is a fallback for showing: DrawsToTest still reports 0 while SpanOrOpening
// answers Last200.
TEST(Span, NoneChosenShowsTheOpeningSpan) {
    const AnalyzerModel model = Started(436);
    EXPECT_EQ(model.DrawsToTest(), 0);
    EXPECT_EQ(model.SpanOrOpening(), Span::Last200);
}

// Answers a store, and gives `reloaded` as the history another program left.
class FakeStore : public DrawStore {
  public:
    // Without a reloaded history the store acts as one whose file cannot be read, and Reload
    // fails.
    explicit FakeStore(StoreStatus answer, std::optional<DrawHistory> reloaded = std::nullopt)
        : m_answer(answer), m_reloaded(std::move(reloaded)) {}

    StoreOutcome StoreDraw(const DrawChange& change) override {
        // The call is recorded before the answer is given, so refused calls are listed too. An
        // empty list therefore proves that the model did not ask the store at all.
        stored.push_back({change.index, change.drawCount});
        if (m_answer == StoreStatus::Stored) return {StoreStatus::Stored, ""};
        return {m_answer, "somebody else wrote"};
    }
    // Failure is told by the empty result, with the reason in `error`. The history is returned as
    // a copy, so the same store can be reloaded again.
    std::optional<DrawHistory> Reload(std::string& error) override {
        if (!m_reloaded) error = "the file is gone";
        return m_reloaded;
    }
    bool ReadBuiltIn() const override { return builtIn; }

    std::vector<std::pair<DrawIndex, int>> stored;
    // Set by a test to act as a store that gave the built-in history for a missing file.
    bool builtIn = false;

  private:
    StoreStatus m_answer;
    std::optional<DrawHistory> m_reloaded;
};

// The entry kind on `slot` of a 436-draw history, with a valid selection.
AnalyzerModel EnteringAt(int slot) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.SelectDraw(ViewState::EntryDateSelection, 436 - 201 + slot);
    // OpenEntry loads the numbers of the slot, so the slot has to be chosen before it and the
    // test's own selection set after it.
    model.OpenEntry();
    // Given out of order on purpose of the checks below: the model holds the numbers ascending, as
    // 2, 7, 9, 14, 30.
    model.SetEntrySelection(EntrySelection{{9, 2, 30, 14, 7}});
    return model;
}

TEST(StoreSelection, ANewDrawBecomesTheNewestInSlot200) {
    AnalyzerModel model = EnteringAt(201);
    FakeStore store(StoreStatus::Stored);
    ASSERT_TRUE(model.StoreSelection(store).Ok());
    ASSERT_EQ(store.stored.size(), 1U);
    // An index equal to the draw count asks the store to append; a smaller one corrects the draw
    // at that index.
    EXPECT_EQ(store.stored[0], (std::pair<DrawIndex, int>{436, 436}));
    EXPECT_EQ(model.History().DrawCount(), 437);
    EXPECT_EQ(model.History().Draw(436), (DrawRecord{{2, 7, 9, 14, 30}}));
    // The cursor stays on draw 436 while the count grows to 437, so the slot drops from 201 to 436
    // - 437 + 201 = 200.
    EXPECT_EQ(model.EntrySlot(), 200);
    EXPECT_EQ(model.EntryBaseCount(), 437);
    EXPECT_EQ(model.CalendarCursor(), 436);
    ExpectEntryCursorAgrees(model);
}

TEST(StoreSelection, ACorrectionStaysOnItsDraw) {
    AnalyzerModel model = EnteringAt(150);
    FakeStore store(StoreStatus::Stored);
    ASSERT_TRUE(model.StoreSelection(store).Ok());
    // Slot 150 of 436 draws is draw 436 - 201 + 150 = 385.
    EXPECT_EQ(store.stored.at(0).first, 385);
    EXPECT_EQ(model.History().Draw(385), (DrawRecord{{2, 7, 9, 14, 30}}));
    // The recent draws hold their own copy of the numbers, so a correction has to reach them as
    // well as the history.
    EXPECT_EQ(model.Recent()[150], (DrawRecord{{2, 7, 9, 14, 30}}));
    EXPECT_EQ(model.EntrySlot(), 150);
    EXPECT_EQ(model.CalendarCursor(), 385);
}

TEST(StoreSelection, ARefusalChangesNothing) {
    AnalyzerModel model = EnteringAt(201);
    // A copy, so that it cannot change along with the model.
    const DrawHistory before = model.History();
    FakeStore store(StoreStatus::Failed);
    EXPECT_EQ(model.StoreSelection(store).status, StoreStatus::Failed);
    EXPECT_EQ(model.History(), before);
    EXPECT_EQ(model.EntrySlot(), 201);
    EXPECT_EQ(model.CalendarCursor(), 436);
    // The selection survives a refusal, so the user can try again without entering the numbers
    // anew.
    EXPECT_EQ(model.Selection(), (EntrySelection{{2, 7, 9, 14, 30}}));
}

// The entry cursor before and after a reload that changes the number of draws.
struct Reload {
    const char* name;
    int slotBefore;  // in a 436-draw history
    int reloadedCount;
    int slotAfter;
    DrawIndex drawAfter;
};

class ReloadTest : public ::testing::TestWithParam<Reload> {};

TEST_P(ReloadTest, KeepsTheCursorOnItsDraw) {
    const Reload& c = GetParam();
    AnalyzerModel model = EnteringAt(c.slotBefore);
    FakeStore store(StoreStatus::Changed, HistoryOf(c.reloadedCount));
    const ReloadOutcome outcome = model.ReloadHistory(store);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(model.History().DrawCount(), c.reloadedCount);
    // The recent draws must be rebuilt from the new history; left as they were, each slot would
    // show the numbers of another draw once the count has changed.
    EXPECT_EQ(model.Recent(), BuildRecentDraws(model.History()));
    EXPECT_EQ(model.EntryBaseCount(), c.reloadedCount);
    EXPECT_EQ(model.EntrySlot(), c.slotAfter);
    EXPECT_EQ(model.CalendarCursor(), c.drawAfter);
    ExpectEntryCursorAgrees(model);
    EXPECT_EQ(model.Selection(), (EntrySelection{{2, 7, 9, 14, 30}})) << "the numbers stay";
}

// The draw is kept and the slot follows from the new count: draw 436 in 439 draws is slot 198,
// draw 385 in 440 is slot 146. Draw 236 in 500 would be slot -63, so it goes to slot 1, which is
// draw 300. When the history shrinks to 420, a stored draw stops at slot 200, but a new draw stays
// the next new one in slot 201.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReloadTest,
    ::testing::Values(
        Reload{"ANewDrawAnotherProgramAddedIsThatDraw", 201, 439, 198, 436},
        Reload{"ANewDrawPastAShortenedHistoryStaysTheNextNewDraw", 201, 420, 201, 420},
        Reload{"ACorrectionStaysOnItsDraw", 150, 440, 146, 385},
        Reload{"ADrawThatLeftTheLast200GoesToTheOldest", 1, 500, 1, 300},
        Reload{"ADrawPastAShortenedHistoryGoesToTheNewest", 200, 420, 200, 419},
        Reload{"TheSameCountKeepsTheSlot", 17, 436, 17, 252},
        Reload{"ANewDrawFarBehindAFullHistoryGoesToTheOldest", 201, kFull, 1, kFull - 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReloadHistory, AFailedReadKeepsEverything) {
    AnalyzerModel model = EnteringAt(150);
    const DrawHistory before = model.History();
    // No history is given to the store, so its Reload fails.
    FakeStore store(StoreStatus::Changed);
    const ReloadOutcome outcome = model.ReloadHistory(store);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "the file is gone");
    EXPECT_EQ(model.History(), before);
    EXPECT_EQ(model.EntrySlot(), 150);
    EXPECT_EQ(model.CalendarCursor(), 385);
}

// Reading a history equal to the one held succeeds, but is not reported as a change.
TEST(ReloadHistory, AnUnchangedHistoryIsNoChange) {
    AnalyzerModel model = EnteringAt(150);
    FakeStore store(StoreStatus::Changed, HistoryOf(436));
    const ReloadOutcome outcome = model.ReloadHistory(store);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(model.EntrySlot(), 150);
}

// The entry date view moved to the next new draw (436) just before the poll read another
// program's draw 436: it stands on that draw, as it does when the poll comes first and the
// move after it, never on the draw after it.
TEST(ReloadHistory, AMoveAndAnotherProgramsDrawEndOnThatDrawInEitherOrder) {
    const DrawHistory grown = HistoryOf(437);
    for (const bool moveFirst : {true, false}) {
        SCOPED_TRACE(moveFirst ? "moved, then read" : "read, then moved");
        AnalyzerModel model = Started(436);
        model.OpenDateSelection(ViewState::EntryDateSelection);
        FakeStore store(StoreStatus::Changed, grown);
        if (moveFirst) model.MoveDate(ViewState::EntryDateSelection, Ahead(1));
        ASSERT_TRUE(model.ReloadHistory(store).changed);
        // Here the reload has already moved draw 435 to slot 199, as 435 - 437 + 201, and the move
        // takes it to 200. In the other order the move reaches slot 201 first and the reload turns
        // it into 200.
        if (!moveFirst) model.MoveDate(ViewState::EntryDateSelection, Ahead(1));
        EXPECT_EQ(model.CalendarCursor(), 436);
        EXPECT_EQ(model.EntrySlot(), 200);
        EXPECT_EQ(model.Recent()[model.EntrySlot()], grown.Draw(436));
        ExpectEntryCursorAgrees(model);
    }
}

// What a reload tells of the change: the draws whose numbers differ, the counts before and
// after, and whether the store gave the built-in history for a file that is gone.
TEST(ReloadHistory, SaysWhichDrawsChanged) {
    AnalyzerModel model = EnteringAt(150);
    // Draws 300 and 434 differ from the history held. The added draws 436 and 437 are not listed
    // as corrected; the two counts tell of them.
    FakeStore store(StoreStatus::Changed, DrawHistory::FromArchive(MarkedArchive(438, {300, 434})));
    const ReloadOutcome outcome = model.ReloadHistory(store);
    ASSERT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.corrected, (std::vector<DrawIndex>{300, 434}));
    EXPECT_EQ(outcome.countBefore, 436);
    EXPECT_EQ(outcome.countAfter, 438);
    EXPECT_FALSE(outcome.builtIn);
    EXPECT_FALSE(outcome.datesChanged);

    FakeStore gone(StoreStatus::Changed, BuiltInHistory());
    gone.builtIn = true;
    // The first reload left the model on 438 draws, so this one counts from 438 and not from the
    // 436 the test began with.
    const ReloadOutcome removed = model.ReloadHistory(gone);
    EXPECT_TRUE(removed.changed);
    EXPECT_TRUE(removed.builtIn);
    EXPECT_EQ(removed.countBefore, 438);
    EXPECT_EQ(removed.countAfter, 436);
}

// Whether the draw being entered changed under the view since it opened: only a change of that
// draw counts (its numbers, its being added, its being gone), never one of another draw.
struct EditedChange {
    const char* name;
    int slot;              // in a 436-draw history
    std::set<int> marked;  // draws another program changed (their last number made 35)
    int reloadedCount;
    bool changed;
};

class EditedDrawChangeTest : public ::testing::TestWithParam<EditedChange> {};

TEST_P(EditedDrawChangeTest, OnlyAChangeOfTheEditedDrawCounts) {
    const EditedChange& c = GetParam();
    AnalyzerModel model = EnteringAt(c.slot);
    // The store would accept a draw, so a refusal further down comes from the model's own check
    // and not from the store.
    FakeStore store(StoreStatus::Stored,
                    DrawHistory::FromArchive(MarkedArchive(c.reloadedCount, c.marked)));
    ASSERT_TRUE(model.ReloadHistory(store).changed);
    EXPECT_EQ(model.EditedDrawChanged(), c.changed);
    EXPECT_EQ(model.Selection(), (EntrySelection{{2, 7, 9, 14, 30}})) << "the numbers stay";
    // A change elsewhere must not hold up the entry: the selection is stored without the user
    // being asked.
    if (!c.changed) {
        EXPECT_TRUE(model.StoreSelection(store).Ok());
        return;
    }
    // Not stored over it until the user agrees; then stored over the draw as it is now.
    EXPECT_EQ(model.StoreSelection(store).status, StoreStatus::Changed);
    EXPECT_TRUE(store.stored.empty());
    model.AcceptEditedDrawChange();
    EXPECT_FALSE(model.EditedDrawChanged());
    ASSERT_TRUE(model.StoreSelection(store).Ok());
    ASSERT_EQ(store.stored.size(), 1U);
    // The reload may have moved the cursor, for example from draw 435 to 434 when the history
    // shrank to 435 draws. The store must be asked for the draw the cursor stands on now.
    EXPECT_EQ(store.stored[0].first, model.CalendarCursor());
}

// With 438 draws the edited draw 435 only moves to slot 198, which is no change of it. A new draw
// 436 counts as changed both when another program has filled it, at 437 draws, and when the next
// new draw has become 430.
INSTANTIATE_TEST_SUITE_P(
    Changes, EditedDrawChangeTest,
    ::testing::Values(EditedChange{"AnotherDrawCorrected", 200, {434}, 436, false},
                      EditedChange{"DrawsAddedAfterACorrection", 200, {}, 438, false},
                      EditedChange{"TheCorrectedDrawItself", 200, {435}, 436, true},
                      EditedChange{"TheNewDrawAddedByAnother", 201, {}, 437, true},
                      EditedChange{"TheCorrectedDrawGone", 200, {}, 435, true},
                      EditedChange{"TheNewDrawNowLater", 201, {}, 430, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The chart or trend cursor before and after a reload, as plain draw indices.
struct KindReload {
    const char* name;
    ViewState kind;
    DrawIndex before;  // in a 436-draw history
    int reloadedCount;
    DrawIndex after;
};

class KindReloadTest : public ::testing::TestWithParam<KindReload> {};

// The chart and trend kinds reach every draw, not only the last 200.
TEST_P(KindReloadTest, KeepsTheDrawWithinTheHistory) {
    const KindReload& c = GetParam();
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(c.kind);
    model.SelectDraw(c.kind, c.before);
    FakeStore store(StoreStatus::Changed, HistoryOf(c.reloadedCount));
    const ReloadOutcome outcome = model.ReloadHistory(store);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(model.History().DrawCount(), c.reloadedCount);
    EXPECT_EQ(model.CalendarCursor(), c.after);
}

// Added draws leave the cursor where it is, even when it stood on the newest. A history cut to 300
// draws takes it to 299, the newest, because these kinds have no next new draw to stand on.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindReloadTest,
    ::testing::Values(
        KindReload{"AnOldChartDrawStays", ViewState::ChartDateSelection, 100, 440, 100},
        KindReload{"TheFirstTrendDrawStays", ViewState::TrendDateSelection, 0, 437, 0},
        KindReload{"TheNewestStaysWhenDrawsAreAdded", ViewState::ChartDateSelection, 435, 440, 435},
        KindReload{"PastAShortenedHistoryGoesToTheNewest", ViewState::TrendDateSelection, 435, 300,
                   299}),
    [](const auto& info) { return std::string(info.param.name); });

// A history with dates of its own, off the schedule: a draw every third day from Monday
// January 3, 2000.
int DayOfDraw(DrawIndex index) {
    // Draw 0 falls on January 3 itself and draw 100 falls 300 days later, so each draw has two
    // days without a draw after it.
    return DayNumber(DrawDate{.day = 3, .month = 1, .year = 2000}) + 3 * index;
}

// Gives each draw one date, in index order, so that position in the list and draw index agree.
AnalyzerModel StartedWithOwnDates(int count) {
    std::vector<DrawDate> dates;
    for (DrawIndex index = 0; index < count; ++index)
        dates.push_back(DateOfDayNumber(DayOfDraw(index)));
    AnalyzerModel model(DrawHistory::FromArchive(MarkedArchive(count, {}), std::move(dates)));
    model.Start([] { return 12345L; });
    return model;
}

// A day chosen on the calendar, and whether the kind has a draw on it.
struct DayChoice {
    const char* name;
    ViewState kind;
    int day;  // a day number
    bool selects;
    DrawIndex cursor;  // afterwards: the draw chosen, else the one the view opened on
};

class SelectDrawOnTest : public ::testing::TestWithParam<DayChoice> {};

// 436 draws: the chart and trend kinds reach draws 0..435, the entry kind 236..435 and the
// next new draw, 436, which falls on the day after the newest.
TEST_P(SelectDrawOnTest, ChoosesTheDrawOfThatDayWithinTheKindsReach) {
    const DayChoice& c = GetParam();
    AnalyzerModel model = StartedWithOwnDates(436);
    model.OpenDateSelection(c.kind);
    // The entry rows rely on this: past the stored dates, the next draw is dated one day after the
    // newest, not three days after it as the pattern of the stored draws would suggest.
    ASSERT_EQ(DayNumber(model.History().DateOf(436)), DayOfDraw(435) + 1);
    EXPECT_EQ(model.SelectDrawOn(c.kind, DateOfDayNumber(c.day)), c.selects);
    EXPECT_EQ(model.CalendarCursor(), c.cursor);
    // The chart and trend kinds may stand on draws before the last 200, where the relation of slot
    // and cursor does not apply.
    if (c.kind == ViewState::EntryDateSelection) ExpectEntryCursorAgrees(model);
}

// A day that selects nothing leaves the cursor on the opening draw, 435 for chart and entry and 0
// for trend. The same day after the newest draw is refused by the chart kind and taken by the
// entry kind. Draw 235 exists in the history but lies one before slot 1, so the entry kind refuses
// its day.
INSTANTIATE_TEST_SUITE_P(
    Days, SelectDrawOnTest,
    ::testing::Values(
        DayChoice{"TheFirstDraw", ViewState::TrendDateSelection, DayOfDraw(0), true, 0},
        DayChoice{"ADrawInTheMiddle", ViewState::ChartDateSelection, DayOfDraw(100), true, 100},
        DayChoice{"TheNewestDraw", ViewState::TrendDateSelection, DayOfDraw(435), true, 435},
        DayChoice{"ADayBetweenTwoDraws", ViewState::ChartDateSelection, DayOfDraw(100) + 1, false,
                  435},
        DayChoice{"ADayBeforeTheFirstDraw", ViewState::TrendDateSelection, DayOfDraw(0) - 3, false,
                  0},
        DayChoice{"TheScheduleDayOfADrawIsNotItsDay", ViewState::ChartDateSelection,
                  DayNumber(DrawCalendar(100)), false, 435},
        DayChoice{"TheNextNewDrawIsNoneOfTheChart", ViewState::ChartDateSelection,
                  DayOfDraw(435) + 1, false, 435},
        DayChoice{"TheNextNewDrawOfTheEntryKind", ViewState::EntryDateSelection, DayOfDraw(435) + 1,
                  true, 436},
        DayChoice{"TheOldestOfTheLast200", ViewState::EntryDateSelection, DayOfDraw(236), true,
                  236},
        DayChoice{"BeforeTheLast200IsNoneOfTheEntryKind", ViewState::EntryDateSelection,
                  DayOfDraw(235), false, 435}),
    [](const auto& info) { return std::string(info.param.name); });

// The day that selects draw 436 in a history of 436 draws selects nothing here, since a full
// history has no slot for a next draw.
TEST(SelectDrawOn, AFullHistoryOffersNoNextDraw) {
    AnalyzerModel model = StartedWithOwnDates(kFull);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    const DrawDate dayAfterTheNewest = DateOfDayNumber(DayOfDraw(kFull - 1) + 1);
    EXPECT_FALSE(model.SelectDrawOn(ViewState::EntryDateSelection, dayAfterTheNewest));
    EXPECT_EQ(model.EntrySlot(), 200);
}

// Digits typed one after another and the number they make; nullopt means that nothing was typed.
struct Typing {
    const char* name;
    std::vector<int> digits;
    std::optional<int> number;
};

class TypedNumberTest : public ::testing::TestWithParam<Typing> {};

TEST_P(TypedNumberTest, IsTakenOnce) {
    const Typing& c = GetParam();
    AnalyzerModel model = EnteringAt(201);
    for (const int digit : c.digits) model.TypeEntryDigit(digit);
    // Taking the number also clears it, which the second take confirms; otherwise the same typing
    // could be applied twice.
    EXPECT_EQ(model.TakeTypedEntryNumber(), c.number);
    EXPECT_EQ(model.TakeTypedEntryNumber(), std::nullopt) << "nothing is left typed";
}

// 3 and then 5 make 3 * 10 + 5 = 35. A lone 0 gives 0, which is different from nothing typed. The
// limit counts digits and not the value: 0, 0, 5 would be only 5, yet it is too many digits.
INSTANTIATE_TEST_SUITE_P(
    Digits, TypedNumberTest,
    ::testing::Values(Typing{"NothingTyped", {}, std::nullopt}, Typing{"OneDigit", {7}, 7},
                      Typing{"TwoDigits", {3, 5}, 35}, Typing{"ALeadingZero", {0, 9}, 9},
                      Typing{"ZeroAloneIsStillTyped", {0}, 0},
                      // More than two digits are no number at all:
                      // neither the first two nor the last ones.
                      Typing{"ThreeDigitsAreNone", {1, 2, 3}, AnalyzerModel::kTooManyDigits},
                      Typing{
                          "ThreeDigitsWithLeadingZeros", {0, 0, 5}, AnalyzerModel::kTooManyDigits},
                      Typing{"FiveDigitsAreNone", {3, 4, 5, 6, 7}, AnalyzerModel::kTooManyDigits}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedNumber, IsForgottenAndNotKeptForTheNextOpening) {
    AnalyzerModel model = EnteringAt(201);
    model.TypeEntryDigit(1);
    model.ForgetTypedEntryNumber();
    EXPECT_EQ(model.TakeTypedEntryNumber(), std::nullopt);
    model.TypeEntryDigit(2);
    // Opening the entry view again drops a half-typed number, so its digit cannot join the ones
    // typed next.
    model.OpenEntry();
    EXPECT_EQ(model.TakeTypedEntryNumber(), std::nullopt);
}

struct Picking {
    const char* name;
    int slot;                // the entry slot the view opened on, in a 436-draw history
    std::vector<int> picks;  // numbers toggled, in order
    int lastPicked;          // 0: none; -1: the last of the numbers the view opened with
};

class LastPickedTest : public ::testing::TestWithParam<Picking> {};

TEST_P(LastPickedTest, IsTheLatestPickStillIn) {
    const Picking& c = GetParam();
    // EnteringAt is not used here because it sets a whole selection; these picks must start from
    // the numbers that OpenEntry loaded.
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.SelectDraw(ViewState::EntryDateSelection, 436 - 201 + c.slot);
    model.OpenEntry();
    for (const int number : c.picks) model.ToggleEntry(number);
    // -1 marks a row whose answer depends on the history: the fifth number of the slot, read from
    // the recent draws.
    const int expected = c.lastPicked >= 0 ? c.lastPicked : model.Recent()[c.slot].numbers[4];
    EXPECT_EQ(model.LastPickedEntryNumber(), expected);
}

// A second toggle takes a number out: after 30, 4, 17, 17 the latest one still in is 4. Toggled in
// again, a number moves behind the others, so 30, 4, 30, 30 gives 30. A sixth number is refused
// while five are in, and leaves 5 as the latest.
INSTANTIATE_TEST_SUITE_P(
    Picks, LastPickedTest,
    ::testing::Values(Picking{"NoneOnTheEmptyNextDraw", 201, {}, 0},
                      Picking{"TheLatestNotTheHighest", 201, {30, 4, 17}, 17},
                      Picking{"ATakenOutPickIsPassedOver", 201, {30, 4, 17, 17}, 4},
                      Picking{"APickAgainIsTheLatest", 201, {30, 4, 30, 30}, 30},
                      Picking{"EveryPickTakenOutLeavesNone", 201, {8, 8}, 0},
                      Picking{"ASixthRefusedNumberIsNoPick", 201, {1, 2, 3, 4, 5, 6}, 5},
                      Picking{"TheOpenedNumbersWhenNoneIsPicked", 150, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LastPicked, ASelectionSetWholeHasNoPicksAndReopeningForgetsThem) {
    AnalyzerModel model = EnteringAt(201);  // the selection 2, 7, 9, 14, 30 set whole
    // With no picks recorded, the answer falls back to the last number of the selection, here 30.
    EXPECT_EQ(model.LastPickedEntryNumber(), 30);
    // Out and in again makes 9 a pick, which now goes before the higher 14 and 30.
    model.ToggleEntry(9);
    model.ToggleEntry(9);
    EXPECT_EQ(model.LastPickedEntryNumber(), 9);
    model.SetEntrySelection(EntrySelection{{1, 2, 3, 4, 5}});
    // Setting the selection whole has dropped the pick of 9, so the fallback applies again and
    // gives 5.
    EXPECT_EQ(model.LastPickedEntryNumber(), 5);
    model.ToggleEntry(5);
    model.ToggleEntry(20);
    model.OpenEntry();
    EXPECT_EQ(model.LastPickedEntryNumber(), 0) << "the next draw opens empty, nothing picked";
}

TEST(EntryClick, IsAppliedOnce) {
    AnalyzerModel model = EnteringAt(201);
    EXPECT_EQ(model.EntryClick().x, 0) << "the view opens with no press";
    model.PressEntry(120, 200);
    const ClickPoint first = model.TakeEntryClick();
    EXPECT_EQ(first.x, 120);
    EXPECT_EQ(first.y, 200);
    // Taking the click clears it, so a press is applied once even if the view asks again.
    EXPECT_EQ(model.TakeEntryClick().x, kNoEntryClick);
    model.PressEntry(90, 150);
    // Forgetting has the same effect as taking, without the click being applied.
    model.ForgetEntryClick();
    EXPECT_EQ(model.TakeEntryClick().x, kNoEntryClick);
}

TEST(EntrySelection, OpensOnTheNumbersOfItsSlot) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.OpenEntry();
    // The view opened on slot 200, which is draw 435, the newest of the 436.
    EXPECT_EQ(model.Selection().slots, model.History().Draw(435).numbers);
    model.MoveDate(ViewState::EntryDateSelection, Ahead(1));
    // The view is opened again after the move, so it loads slot 201 and the numbers of draw 435
    // are not carried over.
    model.OpenEntry();
    EXPECT_EQ(model.Selection(), EntrySelection{}) << "the next draw starts empty";
}

}  // namespace
}  // namespace kelvara
