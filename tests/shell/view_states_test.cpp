// The view states through the user's gestures: opening and closing views, the buttons that
// must do nothing, the menu items grayed and enabled again, and the selections that survive.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <array>

#include "shell/shared_command_table.h"
#include "shell/view_table.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

// Menu items of the main window that are gray exactly while a top-level view is open. Item 12
// alone stands for them in the follow-up tests.
constexpr std::array<int, 11> kMainDialogItems = {12,  109, 110, 111, 112, 113,
                                                  114, 115, 116, 117, 118};
// 1000 to 1009 open the views listed in EveryTopView; 1010 opens none of them.
constexpr std::array<int, 11> kMainButtons = {1000, 1001, 1002, 1003, 1004, 1005,
                                              1006, 1007, 1008, 1009, 1010};

// The name becomes the last part of the test's name, so it must be unique and made of letters and
// digits. PrintTo makes gtest show it in place of the raw bytes.
struct TopViewCase {
    const char* name;
    int mainButton;
    ViewState view;
    friend void PrintTo(const TopViewCase& row, std::ostream* os) { *os << row.name; }
};

class TopViewTest : public ShellTest, public ::testing::WithParamInterface<TopViewCase> {};

// Takes the view through one full cycle. The items are checked both gray and enabled again, so a
// menu that stays in one state fails either way.
TEST_P(TopViewTest, OpensGraysTheMainItemsAndItsExitRestoresThem) {
    const TopViewCase& c = GetParam();
    Click(Main(), c.mainButton);
    EXPECT_EQ(Model().CurrentView(), c.view);
    AnalyzerWindow& view = WindowOf(c.view);
    EXPECT_EQ(view.Owner(), &Main());
    EXPECT_TRUE(view.Window().IsShown());
    for (int item : kMainDialogItems) EXPECT_TRUE(IsGrayed(Main(), item)) << item;

    // The view closes with this click, so the reference is not used below; the checks go through
    // the model and m_kv.
    Click(view, kExitViewButton);
    EXPECT_EQ(Model().CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(m_kv->TopView(), nullptr);
    for (int item : kMainDialogItems) EXPECT_FALSE(IsGrayed(Main(), item)) << item;
}

TEST_P(TopViewTest, MainButtonsDoNothingWhileItIsOpen) {
    const TopViewCase& c = GetParam();
    Click(Main(), c.mainButton);
    // Kept as a pointer, so that a click which replaces the window by another of the same view is
    // noticed. The loop also presses the button that opened this view.
    AnalyzerWindow* view = &WindowOf(c.view);
    for (int button : kMainButtons) {
        Click(Main(), button);
        EXPECT_EQ(Model().CurrentView(), c.view) << button;
        EXPECT_EQ(m_kv->TopView(), view) << button;
        // ASSERT, not EXPECT: the next round calls Main(), which dereferences this pointer.
        ASSERT_NE(m_kv->MainWindow(), nullptr) << "Exit Program ended the program";
    }
}

TEST_P(TopViewTest, WindowManagerCloseActsAsExit) {
    const TopViewCase& c = GetParam();
    Click(Main(), c.mainButton);
    WindowOf(c.view).Window().Widget()->close();
    // Runs what the close has posted to the event queue before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Model().CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(m_kv->TopView(), nullptr);
    for (int item : kMainDialogItems) EXPECT_FALSE(IsGrayed(Main(), item)) << item;
}

// Ten cases by three tests give thirty tests, with names such as
// EveryTopView/TopViewTest.WindowManagerCloseActsAsExit/SkipTable.
INSTANTIATE_TEST_SUITE_P(
    EveryTopView, TopViewTest,
    ::testing::Values(TopViewCase{"FrequencyAnalyzer", 1000, ViewState::FrequencyAnalyzer},
                      TopViewCase{"RegressionChart", 1001, ViewState::RegressionChart},
                      TopViewCase{"Conjunction", 1002, ViewState::Conjunction},
                      TopViewCase{"OverdueChart", 1003, ViewState::OverdueChart},
                      TopViewCase{"ChartDateSelection", 1004, ViewState::ChartDateSelection},
                      TopViewCase{"Patterns", 1005, ViewState::Patterns},
                      TopViewCase{"EntryDateSelection", 1006, ViewState::EntryDateSelection},
                      TopViewCase{"TrendDateSelection", 1007, ViewState::TrendDateSelection},
                      TopViewCase{"SkipTable", 1008, ViewState::SkipTable},
                      TopViewCase{"RandomGenerator", 1009, ViewState::RandomGenerator}),
    [](const auto& info) { return std::string(info.param.name); });

struct FollowUpCase {
    const char* name;
    ViewState dateView;
    ViewState followUp;
    std::vector<int> grayedItems;  // in the date view's menu while the follow-up is open
    friend void PrintTo(const FollowUpCase& row, std::ostream* os) { *os << row.name; }
};

class FollowUpTest : public ShellTest, public ::testing::WithParamInterface<FollowUpCase> {};

// Three windows are open here, each owned by the one below: main window, date view, follow-up. The
// exit takes away the top one alone, and the date view must be the same window as before, not one
// opened anew.
TEST_P(FollowUpTest, OpensAboveTheDateViewAndItsExitReturnsToIt) {
    const FollowUpCase& c = GetParam();
    AnalyzerWindow& followUp = OpenByButtons(c.followUp);
    AnalyzerWindow& dateView = WindowOf(c.dateView);
    EXPECT_EQ(Model().CurrentView(), c.followUp);
    EXPECT_EQ(followUp.Owner(), &dateView);
    for (int item : c.grayedItems) EXPECT_TRUE(IsGrayed(dateView, item)) << item;

    Click(followUp, kExitSubViewButton);
    EXPECT_EQ(Model().CurrentView(), c.dateView);
    EXPECT_EQ(m_kv->SubView(), nullptr);
    EXPECT_EQ(m_kv->TopView(), &dateView);
    for (int item : c.grayedItems) EXPECT_FALSE(IsGrayed(dateView, item)) << item;
    // The main window's items stay grayed: a top-level view is still open.
    EXPECT_TRUE(IsGrayed(Main(), 12));
}

TEST_P(FollowUpTest, TheDateViewIgnoresItsButtonsWhileTheFollowUpIsOpen) {
    const FollowUpCase& c = GetParam();
    AnalyzerWindow* followUp = &OpenByButtons(c.followUp);
    AnalyzerWindow& dateView = WindowOf(c.dateView);
    // Read after the follow-up has opened, so that the comparison covers the clicks below and not
    // the opening.
    const DrawIndex cursor = Model().CalendarCursor();
    const int slot = Model().EntrySlot();
    // One list serves the three date views. A button that a view lacks is skipped, since Click
    // would report it as a failure.
    for (int button : {1013, 1020, 1021, 1022, 1023, 1024, 1025, 1026}) {
        if (dateView.Window().Button(button) == nullptr) continue;
        Click(dateView, button);
        EXPECT_EQ(Model().CurrentView(), c.followUp) << button;
        EXPECT_EQ(m_kv->SubView(), followUp) << button;
        EXPECT_EQ(m_kv->TopView(), &dateView) << button;
        EXPECT_EQ(Model().CalendarCursor(), cursor) << button;
        EXPECT_EQ(Model().EntrySlot(), slot) << button;
    }
}

TEST_P(FollowUpTest, WindowManagerCloseActsAsExit) {
    const FollowUpCase& c = GetParam();
    OpenByButtons(c.followUp).Window().Widget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Model().CurrentView(), c.dateView);
    EXPECT_EQ(m_kv->SubView(), nullptr);
    // The date view is looked up again here, so the test also fails when the close took it away
    // with its follow-up.
    for (int item : c.grayedItems) EXPECT_FALSE(IsGrayed(WindowOf(c.dateView), item)) << item;
}

// The two lists differ in their first item, 1131 against 1161; the other eight are common to both
// date views.
const std::vector<int> kChartItems = {1131, 301, 302, 303, 304, 401, 402, 403, 404};
const std::vector<int> kTrendItems = {1161, 301, 302, 303, 304, 401, 402, 403, 404};

INSTANTIATE_TEST_SUITE_P(
    EveryFollowUpView, FollowUpTest,
    ::testing::Values(
        FollowUpCase{"FrequencyChart", ViewState::ChartDateSelection, ViewState::FrequencyChart,
                     kChartItems},
        FollowUpCase{"TrendGraph", ViewState::TrendDateSelection, ViewState::TrendGraph,
                     kTrendItems},
        FollowUpCase{"DrawEntry", ViewState::EntryDateSelection, ViewState::DrawEntry, {1151}}),
    [](const auto& info) { return std::string(info.param.name); });

// The newest slot must hold the last draw of the history, at index DrawCount() - 1, and the slot
// after it an empty record. The random numbers differ from run to run, so they are checked for
// validity and not for value.
TEST_F(ShellTest, StartsInStateZeroWithTestedNumberOneAndNoSpan) {
    EXPECT_EQ(Model().CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(Model().TestedNumber(), 1);
    EXPECT_EQ(Model().DrawsToTest(), 0);
    EXPECT_EQ(Model().Recent()[RecentDraws::kNextSlot], DrawRecord{});
    EXPECT_EQ(Model().Recent()[RecentDraws::kNewestSlot],
              Model().History().Draw(Model().History().DrawCount() - 1));
    EXPECT_TRUE(IsValidDraw(DrawRecord{Model().Random()}));
}

TEST_F(ShellTest, ExitProgramEndsTheProgramInStateZero) {
    Click(Main(), kExitProgramButton);
    EXPECT_EQ(m_kv->MainWindow(), nullptr);
    // The exit came before the loop was started, so the program has to remember it; otherwise Run
    // would wait with no window left to end it.
    EXPECT_EQ(m_kv->Run(), 0) << "the message loop ends at once, with code 0";
}

TEST_F(ShellTest, ExitProgramEndsTheMessageLoopWithCodeZero) {
    // The click waits in the event queue until Run handles events, so here the exit comes from
    // inside the running loop.
    QTimer::singleShot(0, [this] { Click(Main(), kExitProgramButton); });
    EXPECT_EQ(m_kv->Run(), 0);
    EXPECT_EQ(m_kv->MainWindow(), nullptr);
}

TEST_F(ShellTest, ClosingTheMainWindowEndsTheProgramWithCodeZeroAlsoWithViewsOpen) {
    // The chart brings its date view with it, so closing the main window has two more windows to
    // take down.
    OpenByButtons(ViewState::FrequencyChart);
    QTimer::singleShot(0, [this] { Main().Window().Widget()->close(); });
    EXPECT_EQ(m_kv->Run(), 0);
    EXPECT_EQ(m_kv->MainWindow(), nullptr);
    EXPECT_EQ(m_kv->TopView(), nullptr);
    EXPECT_EQ(m_kv->SubView(), nullptr);
}

// The number goes 1, 2, 3 with two presses of 1016, and later views start from what the last one
// left. Menu item 600 + n picks n: 635 gives 35 and 608 gives 8. Each view is closed before the
// next is opened, because the main buttons do nothing under an open view.
TEST_F(ShellTest, TestedNumberIsKeptFromViewToView) {
    Click(Main(), 1001);
    Click(WindowOf(ViewState::RegressionChart), 1016);
    Click(WindowOf(ViewState::RegressionChart), 1016);
    EXPECT_EQ(Model().TestedNumber(), 3);
    Click(WindowOf(ViewState::RegressionChart), kExitViewButton);

    Click(Main(), 1008);
    EXPECT_EQ(Model().TestedNumber(), 3);
    Choose(WindowOf(ViewState::SkipTable), 635);
    EXPECT_EQ(Model().TestedNumber(), 35);
    Click(WindowOf(ViewState::SkipTable), 1016);
    EXPECT_EQ(Model().TestedNumber(), 1) << "Number UP wraps 35 to 1";
    Click(WindowOf(ViewState::SkipTable), 1015);
    EXPECT_EQ(Model().TestedNumber(), 35) << "Number DN wraps 1 to 35";
    Click(WindowOf(ViewState::SkipTable), kExitViewButton);

    AnalyzerWindow& trend = OpenByButtons(ViewState::TrendGraph);
    EXPECT_EQ(Model().TestedNumber(), 35);
    Choose(trend, 608);
    EXPECT_EQ(Model().TestedNumber(), 8);
}

// The value is a code for a span, not a number of draws: 1 stands for 200 draws and 5 for 10. The
// skip table's item 106 sets code 6.
TEST_F(ShellTest, DrawsToTestIsZeroUntilAViewSetsIt) {
    Click(Main(), 1009);
    EXPECT_EQ(Model().DrawsToTest(), 0) << "the random generator leaves it alone";
    Click(WindowOf(ViewState::RandomGenerator), kExitViewButton);
    OpenByButtons(ViewState::FrequencyChart);
    EXPECT_EQ(Model().DrawsToTest(), 0) << "the date views and the chart leave it alone";
    // The chart is closed first, as the date view ignores its buttons while a follow-up is open
    // above it.
    Click(WindowOf(ViewState::FrequencyChart), kExitSubViewButton);
    Click(WindowOf(ViewState::ChartDateSelection), kExitViewButton);

    Click(Main(), 1000);
    EXPECT_EQ(Model().DrawsToTest(), 1);
    Click(WindowOf(ViewState::FrequencyAnalyzer), 721);
    EXPECT_EQ(Model().DrawsToTest(), 5) << "10 Draws";
    Click(WindowOf(ViewState::FrequencyAnalyzer), kExitViewButton);
    EXPECT_EQ(Model().DrawsToTest(), 5) << "kept after the view closes";

    // Opening the skip table puts the kept 5 back to 1, unlike the tested number, which passes
    // from view to view.
    Click(Main(), 1008);
    EXPECT_EQ(Model().DrawsToTest(), 1) << "the skipping table opens on 200 draws";
    Choose(WindowOf(ViewState::SkipTable), 106);
    EXPECT_EQ(Model().DrawsToTest(), 6);
}

TEST_F(ShellTest, SkipTableRedrawsItsTableThroughThePrivateCommand) {
    AnalyzerWindow& table = OpenByButtons(ViewState::SkipTable);
    for (int gesture : {1016, 1015, 620, 103}) {
        // Emptied for each gesture, so that the last entry belongs to this gesture. The redraw
        // must come last, after any command the gesture itself sends.
        m_received.clear();
        // In this list the ids from 1000 up are buttons and the smaller ones menu items. Other
        // views have menu items above 1000, such as 1131, so the split does not hold for ids in
        // general.
        if (gesture >= 1000) {
            Click(table, gesture);
        } else {
            Choose(table, gesture);
        }
        ASSERT_FALSE(m_received.empty());
        EXPECT_EQ(m_received.back().id, CmSkipTableRedraw) << gesture;
        EXPECT_EQ(m_received.back().window, ViewState::SkipTable) << gesture;
    }
}

// With the focus on a child button, the command must still go to the view's window, and once:
// hence the exact size of the list, emptied after the opening.
TEST_F(ShellTest, APrivateCommandReachesTheViewWhenOneOfItsButtonsHasTheFocus) {
    AnalyzerWindow& patterns = OpenByButtons(ViewState::Patterns);
    patterns.Window().Button(kExitViewButton)->setFocus();
    m_received.clear();
    m_kv->SendCommand(CmPatternsRedraw);
    ASSERT_EQ(m_received.size(), 1U);
    EXPECT_EQ(m_received[0].window, ViewState::Patterns);
    EXPECT_EQ(m_received[0].id, CmPatternsRedraw);
}

// The date view is open as well, so the recorded window shows that the command went to the view on
// top and not to its owner.
TEST_F(ShellTest, APrivateCommandReachesTheFollowUpViewAboveTheDateView) {
    AnalyzerWindow& entry = OpenByButtons(ViewState::DrawEntry);
    entry.Window().Button(kExitSubViewButton)->setFocus();
    m_received.clear();
    m_kv->SendCommand(CmEntryRedraw);
    ASSERT_EQ(m_received.size(), 1U);
    EXPECT_EQ(m_received[0].window, ViewState::DrawEntry);
}

TEST_F(ShellTest, AViewThatCannotBeCreatedLeavesTheMainWindowAsItWas) {
    // Answers the error prompt without a user. The application is shared by all tests and SetUp
    // does not touch this prompt, so the test clears it itself.
    TestApplication().SetErrorPrompt([](int) { return platform::ErrorAnswer::Continue; });
    TestApplication().InjectCreationFailure(7);
    Click(Main(), 1000);
    TestApplication().SetErrorPrompt(nullptr);
    EXPECT_EQ(Model().CurrentView(), ViewState::MainOnly);
    EXPECT_EQ(m_kv->TopView(), nullptr);
    for (int item : kMainDialogItems) EXPECT_FALSE(IsGrayed(Main(), item)) << item;
    // A second view is opened to show that the failure left nothing behind that blocks the main
    // buttons.
    Click(Main(), 1001);
    EXPECT_EQ(Model().CurrentView(), ViewState::RegressionChart) << "the next view still opens";
}

TEST_F(ShellTest, AFollowUpViewThatCannotBeCreatedLeavesTheDateViewAsItWas) {
    Click(Main(), 1004);
    AnalyzerWindow& dateView = WindowOf(ViewState::ChartDateSelection);
    TestApplication().SetErrorPrompt([](int) { return platform::ErrorAnswer::Continue; });
    // Set up after the date view is open, so that the creation that fails is the chart's and not
    // the date view's.
    TestApplication().InjectCreationFailure(7);
    Click(dateView, kOpenFollowUpButton);
    TestApplication().SetErrorPrompt(nullptr);
    EXPECT_EQ(Model().CurrentView(), ViewState::ChartDateSelection);
    EXPECT_EQ(m_kv->SubView(), nullptr);
    for (int item : kChartItems) EXPECT_FALSE(IsGrayed(dateView, item)) << item;
}

}  // namespace
}  // namespace kelvara::test_support
