// Moving the selected draw in the three date selection views, with its bounds, through
// their buttons and "Go Back" / "Go Forward" menus.
#include <vector>

#include "shell/view_table.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

// Opens a date selection view from the main window, plays a row's gestures on it and compares the
// model's cursor with the expected draw. Each gesture must also end in a redraw message for that
// view, whether or not the selection moved. Repeat and Then build the longer gesture lists, and
// the last two tests follow the selection through closing, reopening and a follow-up view.
struct MoveCase {
    const char* name;
    ViewState kind;
    std::vector<int> gestures;  // buttons 1021..1026, menu items 301..404
    DrawIndex cursor;
    int slot;  // checked in the entry kind only
    friend void PrintTo(const MoveCase& row, std::ostream* os) { *os << row.name; }
};

// Appends the repeats after `before`, so the inner call is played first. Repeat(1021, 7,
// Repeat(1023, 23)) goes from slot 200 back 23 times 8 to 16, then 7 single steps to 9. `times`
// must not be negative, as the cast would make it huge.
std::vector<int> Repeat(int gesture, int times, std::vector<int> before = {}) {
    before.insert(before.end(), static_cast<std::size_t>(times), gesture);
    return before;
}

std::vector<int> Then(std::vector<int> first, const std::vector<int>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ShellTest has no parameter of its own, so the interface adds it here and plain tests can still
// use the shell fixture directly.
class DateSelectionTest : public ShellTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(DateSelectionTest, MovesTheSelectionWithinItsBounds) {
    const MoveCase& c = GetParam();
    Click(Main(), ViewLayoutOf(c.kind).openedBy);
    AnalyzerWindow& view = WindowOf(c.kind);
    for (int gesture : c.gestures) {
        // Emptied before each gesture, so the last message checked below cannot come from an
        // earlier one.
        m_received.clear();
        // Menu ids lie below 1000 and button ids above, which decides how the gesture is played.
        if (gesture < 1000) {
            Choose(view, gesture);
        } else {
            Click(view, gesture);
        }
        // Every move ends with the calendar's redraw, also when a bound held it.
        ASSERT_FALSE(m_received.empty());
        EXPECT_EQ(m_received.back().id, CmCalendarRedraw) << gesture;
        EXPECT_EQ(m_received.back().window, c.kind) << gesture;
    }
    EXPECT_EQ(Model().CalendarCursor(), c.cursor);
    if (c.kind == ViewState::EntryDateSelection) {
        EXPECT_EQ(Model().EntrySlot(), c.slot);
        EXPECT_EQ(Model().EntryBaseCount(), 436);
        // Ties slot to draw: with 436 draws, slot 200 is draw 435, slot 201 the next draw, 436,
        // and slot 1 draw 236. A step beyond a bound stops on it: eight back from slot 5 gives 1,
        // eight ahead from 197 gives 201.
        EXPECT_EQ(Model().CalendarCursor(), Model().EntryBaseCount() - 201 + Model().EntrySlot());
    }
}

constexpr ViewState kChart = ViewState::ChartDateSelection;
constexpr ViewState kTrend = ViewState::TrendDateSelection;
constexpr ViewState kEntry = ViewState::EntryDateSelection;

// The built-in history has 436 draws: 0..435.
INSTANTIATE_TEST_SUITE_P(
    Moves, DateSelectionTest,
    ::testing::Values(
        MoveCase{"ChartOpensOnTheNewestDraw", kChart, {}, 435, 0},
        MoveCase{"ChartOneAheadOfTheNewestStays", kChart, {1022}, 435, 0},
        MoveCase{"ChartOneBack", kChart, {1021}, 434, 0},
        MoveCase{"ChartFirstEnteredDraw", kChart, {1025}, 0, 0},
        MoveCase{"ChartLastEnteredDraw", kChart, {1025, 1026}, 435, 0},
        MoveCase{"ChartGoBack100", kChart, {301}, 335, 0},
        MoveCase{"ChartGoBack200Then500", kChart, {302, 303}, 0, 0},
        MoveCase{"ChartGoBack1000", kChart, {304}, 0, 0},
        MoveCase{"ChartGoForward200FromFirst", kChart, {1025, 402}, 200, 0},
        MoveCase{"ChartEightBackFromFive", kChart, Then(Repeat(1022, 5, {1025}), {1023}), 0, 0},
        MoveCase{"TrendOpensOnTheFirstDraw", kTrend, {}, 0, 0},
        MoveCase{
            "TrendBackMovesStayAtTheFirstDraw", kTrend, {1021, 1023, 301, 302, 303, 304}, 0, 0},
        MoveCase{"TrendEightAheadFrom430", kTrend, Then(Repeat(1021, 5, {1026}), {1024}), 435, 0},
        MoveCase{"TrendGoForward100From430", kTrend, Then(Repeat(1021, 5, {1026}), {401}), 435, 0},
        MoveCase{"TrendGoForward1000", kTrend, {404}, 435, 0},
        MoveCase{"EntryOpensOnTheNewestDraw", kEntry, {}, 435, 200},
        MoveCase{"EntryOneAheadIsTheNextDraw", kEntry, {1022}, 436, 201},
        MoveCase{"EntryNotPastTheNextDraw", kEntry, {1022, 1022}, 436, 201},
        MoveCase{"EntryLastEnteredIsTheNewestNotTheNext", kEntry, {1022, 1026}, 435, 200},
        MoveCase{"EntryEightBackFromSlot9", kEntry, Then(Repeat(1021, 7, Repeat(1023, 23)), {1023}),
                 236, 1},
        MoveCase{"EntryEightBackFromSlot5", kEntry,
                 Then(Repeat(1021, 11, Repeat(1023, 23)), {1023}), 236, 1},
        MoveCase{"EntryOneBackAtSlot1Stays", kEntry, Then(Repeat(1023, 30), {1021}), 236, 1},
        MoveCase{"EntryEightAheadFromSlot193", kEntry, Then(Repeat(1021, 7), {1024}), 436, 201},
        MoveCase{"EntryEightAheadFromSlot197", kEntry, Then(Repeat(1021, 3), {1024}), 436, 201}),
    [](const auto& info) { return std::string(info.param.name); });

// Moves to draw 0 before leaving, so a remembered selection would show as 0 instead of the newest
// draw, 435.
TEST_F(ShellTest, TheSelectionIsNotRememberedFromOneOpeningToTheNext) {
    Click(Main(), 1004);
    Click(WindowOf(ViewState::ChartDateSelection), 1025);
    Click(WindowOf(ViewState::ChartDateSelection), 1013);
    Click(Main(), 1004);
    EXPECT_EQ(Model().CalendarCursor(), 435);
}

// The trend view opens on draw 0 and one step of eight ahead selects 8. The clicks in the graph
// must leave that 8 alone, and the last one must end in the date selection again.
TEST_F(ShellTest, TheFollowUpViewLeavesTheSelectionAsItFoundIt) {
    Click(Main(), 1007);
    Click(WindowOf(ViewState::TrendDateSelection), 1024);
    Click(WindowOf(ViewState::TrendDateSelection), 1020);
    AnalyzerWindow& graph = WindowOf(ViewState::TrendGraph);
    EXPECT_EQ(Model().CalendarCursor(), 8);
    Click(graph, 1016);
    Click(graph, 1017);
    EXPECT_EQ(Model().CalendarCursor(), 8);
    EXPECT_EQ(Model().CurrentView(), ViewState::TrendDateSelection);
}

}  // namespace
}  // namespace kelvara::test_support
