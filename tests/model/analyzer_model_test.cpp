// The model's operations and the invariants they keep: the date moves with their clamps at
// both edges, the entry cursor that keeps slot and draw together, the tested number and the
// span, storing a draw, and the reload after another program changed the history.
#include "model/analyzer_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/synthetic_draws.h"
#include "history/builtin_history.h"

namespace kelvara {
namespace {

using test_support::MarkedArchive;

DrawHistory HistoryOf(int count) {
    return DrawHistory::FromArchive(MarkedArchive(count, {}));
}

// The model as the main window leaves it, on a history of `count` draws.
AnalyzerModel Started(int count) {
    AnalyzerModel model(HistoryOf(count));
    model.Start([] { return 12345L; });
    return model;
}

// The entry cursor's invariant: the chosen draw is the one of the slot.
void ExpectEntryCursorAgrees(const AnalyzerModel& model) {
    EXPECT_GE(model.EntrySlot(), 1);
    EXPECT_LE(model.EntrySlot(), RecentDraws::kNextSlot);
    EXPECT_EQ(model.CalendarCursor(), model.EntryBaseCount() - 201 + model.EntrySlot());
}

constexpr DateMove Back(int draws) {
    return {DateMoveKind::Back, draws};
}
constexpr DateMove Ahead(int draws) {
    return {DateMoveKind::Ahead, draws};
}
constexpr DateMove kFirst{DateMoveKind::First};
constexpr DateMove kLast{DateMoveKind::Last};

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
    model.SelectDraw(c.kind, c.from);
    ASSERT_EQ(model.CalendarCursor(), c.from);
    model.MoveDate(c.kind, c.move);
    EXPECT_EQ(model.CalendarCursor(), c.expected);
}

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
    model.SelectDraw(ViewState::EntryDateSelection, c.drawCount - 201 + c.fromSlot);
    ASSERT_EQ(model.EntrySlot(), c.fromSlot);
    model.MoveDate(ViewState::EntryDateSelection, c.move);
    EXPECT_EQ(model.EntrySlot(), c.expectedSlot);
    EXPECT_EQ(model.EntryBaseCount(), c.drawCount);
    ExpectEntryCursorAgrees(model);
}

constexpr int kFull = DrawHistory::kMaxDraws;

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
    model.OpenDateSelection(c.kind);
    EXPECT_EQ(model.CalendarCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OpeningTest,
    ::testing::Values(Opening{"ChartOnTheNewest", ViewState::ChartDateSelection, 435},
                      Opening{"EntryOnTheNewest", ViewState::EntryDateSelection, 435},
                      Opening{"TrendOnTheFirst", ViewState::TrendDateSelection, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryCursor, OpensOnSlot200OfTheHistoryAsItIs) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    EXPECT_EQ(model.EntrySlot(), 200);
    EXPECT_EQ(model.EntryBaseCount(), 436);
    ExpectEntryCursorAgrees(model);
}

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
    model.SetTestedNumber(20);
    model.SetView(ViewState::Patterns);
    model.Start([] { return 777L; });
    EXPECT_EQ(model.CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(model.TestedNumber(), 1);
    EXPECT_EQ(model.DrawsToTest(), 0);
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
    model.SetSpan(Span::AllDraws);
    if (c.code) {
        model.SetDrawsToTest(*c.code);
    } else {
        model.OpenWithSpan();
    }
    EXPECT_EQ(model.DrawsToTest(), c.drawsToTest);
    EXPECT_EQ(model.SpanOrOpening(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Codes, SpanChangeTest,
                         ::testing::Values(SpanChange{"OpeningSpanIs200", std::nullopt, 1,
                                                      Span::Last200},
                                           SpanChange{"Code5Is10Draws", 5, 5, Span::Last10},
                                           SpanChange{"Code2Is100Draws", 2, 2, Span::Last100},
                                           SpanChange{"CodeZeroIsIgnored", 0, 6, Span::AllDraws},
                                           SpanChange{"CodeSevenIsIgnored", 7, 6, Span::AllDraws}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Span, NoneChosenShowsTheOpeningSpan) {
    const AnalyzerModel model = Started(436);
    EXPECT_EQ(model.DrawsToTest(), 0);
    EXPECT_EQ(model.SpanOrOpening(), Span::Last200);
}

// Answers a store, and gives `reloaded` as the history another program left.
class FakeStore : public DrawStore {
  public:
    explicit FakeStore(StoreStatus answer, std::optional<DrawHistory> reloaded = std::nullopt)
        : m_answer(answer), m_reloaded(std::move(reloaded)) {}

    StoreOutcome StoreDraw(DrawIndex index, const DrawRecord&, int drawCount) override {
        stored.push_back({index, drawCount});
        if (m_answer == StoreStatus::Stored) return {StoreStatus::Stored, ""};
        return {m_answer, "somebody else wrote"};
    }
    std::optional<DrawHistory> Reload(std::string& error) override {
        if (!m_reloaded) error = "the file is gone";
        return m_reloaded;
    }

    std::vector<std::pair<DrawIndex, int>> stored;

  private:
    StoreStatus m_answer;
    std::optional<DrawHistory> m_reloaded;
};

// The entry kind on `slot` of a 436-draw history, with a valid selection.
AnalyzerModel EnteringAt(int slot) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.SelectDraw(ViewState::EntryDateSelection, 436 - 201 + slot);
    model.OpenEntry();
    model.SetEntrySelection(EntrySelection{{9, 2, 30, 14, 7}});
    return model;
}

TEST(StoreSelection, ANewDrawBecomesTheNewestInSlot200) {
    AnalyzerModel model = EnteringAt(201);
    FakeStore store(StoreStatus::Stored);
    ASSERT_TRUE(model.StoreSelection(store).Ok());
    ASSERT_EQ(store.stored.size(), 1U);
    EXPECT_EQ(store.stored[0], (std::pair<DrawIndex, int>{436, 436}));
    EXPECT_EQ(model.History().DrawCount(), 437);
    EXPECT_EQ(model.History().Draw(436), (DrawRecord{{2, 7, 9, 14, 30}}));
    EXPECT_EQ(model.EntrySlot(), 200);
    EXPECT_EQ(model.EntryBaseCount(), 437);
    EXPECT_EQ(model.CalendarCursor(), 436);
    ExpectEntryCursorAgrees(model);
}

TEST(StoreSelection, ACorrectionStaysOnItsDraw) {
    AnalyzerModel model = EnteringAt(150);
    FakeStore store(StoreStatus::Stored);
    ASSERT_TRUE(model.StoreSelection(store).Ok());
    EXPECT_EQ(store.stored.at(0).first, 385);
    EXPECT_EQ(model.History().Draw(385), (DrawRecord{{2, 7, 9, 14, 30}}));
    EXPECT_EQ(model.Recent()[150], (DrawRecord{{2, 7, 9, 14, 30}}));
    EXPECT_EQ(model.EntrySlot(), 150);
    EXPECT_EQ(model.CalendarCursor(), 385);
}

TEST(StoreSelection, ARefusalChangesNothing) {
    AnalyzerModel model = EnteringAt(201);
    const DrawHistory before = model.History();
    FakeStore store(StoreStatus::Failed);
    EXPECT_EQ(model.StoreSelection(store).status, StoreStatus::Failed);
    EXPECT_EQ(model.History(), before);
    EXPECT_EQ(model.EntrySlot(), 201);
    EXPECT_EQ(model.CalendarCursor(), 436);
    EXPECT_EQ(model.Selection(), (EntrySelection{{2, 7, 9, 14, 30}}));
}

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
    EXPECT_EQ(model.Recent(), BuildRecentDraws(model.History()));
    EXPECT_EQ(model.EntryBaseCount(), c.reloadedCount);
    EXPECT_EQ(model.EntrySlot(), c.slotAfter);
    EXPECT_EQ(model.CalendarCursor(), c.drawAfter);
    ExpectEntryCursorAgrees(model);
    EXPECT_EQ(model.Selection(), (EntrySelection{{2, 7, 9, 14, 30}})) << "the numbers stay";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReloadTest,
    ::testing::Values(Reload{"ANewDrawStaysTheNextNewDraw", 201, 439, 201, 439},
                      Reload{"ACorrectionStaysOnItsDraw", 150, 440, 146, 385},
                      Reload{"ADrawThatLeftTheLast200GoesToTheOldest", 1, 500, 1, 300},
                      Reload{"ADrawPastAShortenedHistoryGoesToTheNewest", 200, 420, 200, 419},
                      Reload{"TheSameCountKeepsTheSlot", 17, 436, 17, 252}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReloadHistory, AFailedReadKeepsEverything) {
    AnalyzerModel model = EnteringAt(150);
    const DrawHistory before = model.History();
    FakeStore store(StoreStatus::Changed);
    const ReloadOutcome outcome = model.ReloadHistory(store);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "the file is gone");
    EXPECT_EQ(model.History(), before);
    EXPECT_EQ(model.EntrySlot(), 150);
    EXPECT_EQ(model.CalendarCursor(), 385);
}

TEST(EntryClick, IsAppliedOnce) {
    AnalyzerModel model = EnteringAt(201);
    EXPECT_EQ(model.EntryClick().x, 0) << "the view opens with no press";
    model.PressEntry(120, 200);
    const ClickPoint first = model.TakeEntryClick();
    EXPECT_EQ(first.x, 120);
    EXPECT_EQ(first.y, 200);
    EXPECT_EQ(model.TakeEntryClick().x, kNoEntryClick);
    model.PressEntry(90, 150);
    model.ForgetEntryClick();
    EXPECT_EQ(model.TakeEntryClick().x, kNoEntryClick);
}

TEST(EntrySelection, OpensOnTheNumbersOfItsSlot) {
    AnalyzerModel model = Started(436);
    model.OpenDateSelection(ViewState::EntryDateSelection);
    model.OpenEntry();
    EXPECT_EQ(model.Selection().slots, model.History().Draw(435).numbers);
    model.MoveDate(ViewState::EntryDateSelection, Ahead(1));
    model.OpenEntry();
    EXPECT_EQ(model.Selection(), EntrySelection{}) << "the next draw starts empty";
}

}  // namespace
}  // namespace kelvara
