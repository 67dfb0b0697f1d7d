// The views from the keyboard, keys sent as the user types them: Enter presses the focused
// button as Space does, Escape leaves a view as its exit button does, F1 opens the window's
// help, and in the draw entry view a typed number is picked or taken out as its click would.
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

#include "shell_fixture.h"
#include "views/command_ids.h"

namespace kelvara::test_support {
namespace {

// Sends key presses to the views and checks what the model, the open windows, the recorded help
// dialogs and the painted image show afterwards. A test opens a view through its buttons, sends
// keys to a chosen window and reads the result from the shell fixture's state. In the draw entry
// view digits gather until Space or Enter ends the number, so the order of the keys decides the
// outcome, and so can a focused button. The parameterized suites build on the helpers here and
// differ in their tables of cases.
class KeyboardTest : public ShellTest {
  protected:
    // An ASSERT in a helper ends the helper alone, so after a failure here the calling test still
    // runs on to its own checks.
    void FocusButton(AnalyzerWindow& window, int id) {
        QPushButton* button = window.Window().Button(id);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        // focusWidget() names the child that last took the focus within this window, even when the
        // window is not the active one, so the check does not depend on the desktop activating it.
        ASSERT_EQ(window.Window().Widget()->focusWidget(), button);
    }

    // The entry view on the next new draw, with no button focused: keys go to the window.
    AnalyzerWindow& OpenEmptyEntry() {
        AnalyzerWindow& entry = OpenEntry(201);
        // focusWidget() is null when no child has taken the focus, hence the test before clearing
        // it.
        if (QWidget* focus = entry.Window().Widget()->focusWidget()) focus->clearFocus();
        return entry;
    }

    // Sends the keys in order and paints once after the last one. It suits keys that leave the
    // window open; where a key may close the view, the tests call TypeKey alone.
    void Type(AnalyzerWindow& window, const std::vector<Qt::Key>& keys) {
        for (const Qt::Key key : keys) TypeKey(window, key);
        Painted(window);
    }

    // Reads the picked numbers in slot order, leaving out the empty slots, which hold 0. The slots
    // run in ascending order whatever the order of picking: 34 typed before 5 is expected back as
    // {5, 34}.
    std::vector<int> Selected() {
        std::vector<int> numbers;
        for (const int n : Model().Selection().slots) {
            if (n != 0) numbers.push_back(n);
        }
        return numbers;
    }
};

struct PressCase {
    const char* name;
    Qt::Key key;
};

class PressKeyTest : public KeyboardTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressKeyTest, TheFocusedButtonOpensItsView) {
    FocusButton(Main(), kFrequencyAnalysesButton);
    TypeKey(Main(), GetParam().key);
    EXPECT_EQ(Model().CurrentView(), ViewState::FrequencyAnalyzer);
}

// Qt gives the main Enter key and the one on the keypad different codes, Key_Return and Key_Enter,
// so a handler that knows one of them would fail the other case.
INSTANTIATE_TEST_SUITE_P(Keys, PressKeyTest,
                         ::testing::Values(PressCase{"Enter", Qt::Key_Return},
                                           PressCase{"KeypadEnter", Qt::Key_Enter},
                                           PressCase{"Space", Qt::Key_Space}),
                         [](const auto& info) { return std::string(info.param.name); });

// The view to open and the view that must be current after Escape: the main window alone for a
// view opened straight from it, the date selection for a view that follows one.
struct EscapeCase {
    const char* name;
    ViewState view;
    ViewState after;
};

class EscapeTest : public KeyboardTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, LeavesTheViewAsItsExitButtonDoes) {
    AnalyzerWindow& window = OpenByButtons(GetParam().view);
    TypeKey(window, Qt::Key_Escape);
    EXPECT_EQ(Model().CurrentView(), GetParam().after);
    // Leaving for the main window must close the top view and leave the main window's control
    // usable. Leaving a follow-up view must close the sub view, with its date selection as the
    // current view again.
    if (GetParam().after == ViewState::MainOnly) {
        EXPECT_EQ(m_kv->TopView(), nullptr);
        EXPECT_FALSE(IsGrayed(Main(), 109));
    } else {
        EXPECT_EQ(m_kv->SubView(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, EscapeTest,
    ::testing::Values(
        EscapeCase{"FrequencyAnalyzer", ViewState::FrequencyAnalyzer, ViewState::MainOnly},
        EscapeCase{"Patterns", ViewState::Patterns, ViewState::MainOnly},
        EscapeCase{"ChartDates", ViewState::ChartDateSelection, ViewState::MainOnly},
        EscapeCase{"FrequencyChart", ViewState::FrequencyChart, ViewState::ChartDateSelection},
        EscapeCase{"TrendGraph", ViewState::TrendGraph, ViewState::TrendDateSelection},
        EscapeCase{"DrawEntry", ViewState::DrawEntry, ViewState::EntryDateSelection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, EscapeInTheDateViewBeneathAFollowUpViewDoesNothing) {
    AnalyzerWindow& chart = OpenByButtons(ViewState::FrequencyChart);
    (void)chart;
    // The date view's window still exists beneath the chart, so a key can be sent to it directly.
    // It must not close itself or the chart above it.
    TypeKey(WindowOf(ViewState::ChartDateSelection), Qt::Key_Escape);
    EXPECT_EQ(Model().CurrentView(), ViewState::FrequencyChart);
    EXPECT_NE(m_kv->SubView(), nullptr);
}

TEST_F(KeyboardTest, EscapeInTheMainWindowKeepsTheProgramRunning) {
    // The main window has no view to leave, so Escape must neither change the state nor close the
    // window.
    TypeKey(Main(), Qt::Key_Escape);
    EXPECT_EQ(Model().CurrentView(), ViewState::MainOnly);
    EXPECT_NE(m_kv->MainWindow(), nullptr);
}

struct HelpKeyCase {
    const char* name;
    ViewState view;
    const char* dialog;
};

class HelpKeyTest : public KeyboardTest, public ::testing::WithParamInterface<HelpKeyCase> {};

TEST_P(HelpKeyTest, F1OpensTheHelpOfTheFrontWindow) {
    AnalyzerWindow& window = OpenByButtons(GetParam().view);
    TypeKey(window, Qt::Key_F1);
    // An ASSERT rather than an EXPECT, because the next lines read element 0, which an empty list
    // does not have.
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].name, GetParam().dialog);
    // The owner is compared by address: the dialog must belong to the very window that received
    // the key.
    EXPECT_EQ(m_dialogs[0].owner, &window.Window());
}

INSTANTIATE_TEST_SUITE_P(
    Views, HelpKeyTest,
    ::testing::Values(HelpKeyCase{"RegressionChart", ViewState::RegressionChart, "DIALOG_2"},
                      HelpKeyCase{"EntryDates", ViewState::EntryDateSelection, "DIALOG_7a"},
                      HelpKeyCase{"DrawEntry", ViewState::DrawEntry, "DIALOG_7b"},
                      HelpKeyCase{"TrendGraph", ViewState::TrendGraph, "DIALOG_8b"},
                      HelpKeyCase{"RandomGenerator", ViewState::RandomGenerator, "DIALOG_0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here F1 opens a menu instead of a dialog, so the dialog appears after two more keys: Down moves
// to the first item and Return chooses it.
TEST_F(KeyboardTest, F1InTheMainWindowOpensItsHelpMenuToChooseFrom) {
    TypeKey(Main(), Qt::Key_F1);
    QMenuBar* bar = Main().Window().MenuBar();
    ASSERT_NE(bar->activeAction(), nullptr);
    EXPECT_EQ(bar->activeAction()->text(), QString("Help"));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the Help popup is not open";
    // Its first item, "Frequency Analyzer Help".
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The open popup is given the keys directly, and sendEvent handles them before it returns.
        // It does not take ownership, so the event can live on the stack.
        QApplication::sendEvent(popup, &press);
    }
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].name, "DIALOG_1");
}

TEST_F(KeyboardTest, F1InTheDateViewBeneathAFollowUpViewOpensNoHelp) {
    OpenByButtons(ViewState::TrendGraph);
    TypeKey(WindowOf(ViewState::TrendDateSelection), Qt::Key_F1);
    EXPECT_TRUE(m_dialogs.empty());
}

struct MenuKeysCase {
    const char* name;
    ViewState view;
    std::vector<Qt::Key> keys;  // after Alt, to the Help item, then Enter
    const char* dialog;
};

class MenuKeysTest : public KeyboardTest, public ::testing::WithParamInterface<MenuKeysCase> {};

// After Alt the menu bar has an active entry but no popup yet. With the keys Right and Down, Right
// goes to the bar and moves to Help, then Down goes to the bar and opens the popup.
TEST_P(MenuKeysTest, AltThenTheArrowsReachTheHelpItem) {
    AnalyzerWindow& window = OpenByButtons(GetParam().view);
    TypeKey(window, Qt::Key_Alt);
    QMenuBar* bar = window.Window().MenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->activeAction(), nullptr) << "Alt reaches no menu";
    for (const Qt::Key key : GetParam().keys) {
        // Looked up again for each key, since the key before it may have opened a popup, which
        // then has to receive the next one in place of the bar.
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* target = popup != nullptr ? popup : bar;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(bar->activeAction()->text(), QString("Help"));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the Help popup is not open";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return is sent without a further Down, so the popup opened from the keyboard must already
    // have its item highlighted.
    QApplication::sendEvent(popup, &enter);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].name, GetParam().dialog);
}

// Where Help is the only menu, Alt lands on it and Down opens it. In the last case Left from the
// first menu must wrap round to Help at the far end.
INSTANTIATE_TEST_SUITE_P(Menus, MenuKeysTest,
                         ::testing::Values(MenuKeysCase{"HelpIsTheOnlyMenu",
                                                        ViewState::DrawEntry,
                                                        {Qt::Key_Down},
                                                        "DIALOG_7b"},
                                           MenuKeysCase{"HelpIsTheOnlyMenuOfADateView",
                                                        ViewState::EntryDateSelection,
                                                        {Qt::Key_Down},
                                                        "DIALOG_7a"},
                                           MenuKeysCase{"RightFromTheNumbers",
                                                        ViewState::RegressionChart,
                                                        {Qt::Key_Right, Qt::Key_Down},
                                                        "DIALOG_2"},
                                           MenuKeysCase{"LeftWrapsToHelp",
                                                        ViewState::TrendDateSelection,
                                                        {Qt::Key_Left, Qt::Key_Down},
                                                        "DIALOG_8a"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys as typed, with Space or Enter ending a number, and the numbers expected afterwards in
// ascending order, not in the order of typing.
struct TypedCase {
    const char* name;
    std::vector<Qt::Key> keys;
    std::vector<int> selected;
};

class TypedNumberTest : public KeyboardTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedNumberTest, PicksAsAClickWould) {
    AnalyzerWindow& entry = OpenEmptyEntry();
    Type(entry, GetParam().keys);
    EXPECT_EQ(Selected(), GetParam().selected);
}

// Typing a picked number again takes it out: 12, 4, 12 leaves {4}. Backspace goes by the order of
// picking, not by slot: after 30 and then 2 the slots hold 2, 30, and it is the 2 that goes. The
// range is 1 to 35, so 36 and 0 pick nothing. Digits are counted as typed, so 007 has three and is
// refused, while 09 has two and picks 9. A refused number must also be cleared, or the 7 typed
// after 123 would not be picked.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedNumberTest,
    ::testing::Values(
        TypedCase{"OneDigitThenSpace", {Qt::Key_7, Qt::Key_Space}, {7}},
        TypedCase{"TwoDigitsThenEnter", {Qt::Key_3, Qt::Key_5, Qt::Key_Return}, {35}},
        TypedCase{"LeadingZero", {Qt::Key_0, Qt::Key_9, Qt::Key_Space}, {9}},
        TypedCase{"TypedAgainTakesOut",
                  {Qt::Key_1, Qt::Key_2, Qt::Key_Space, Qt::Key_4, Qt::Key_Space, Qt::Key_1,
                   Qt::Key_2, Qt::Key_Space},
                  {4}},
        TypedCase{
            "BackspaceTakesOutTheLastPicked",
            {Qt::Key_3, Qt::Key_0, Qt::Key_Space, Qt::Key_2, Qt::Key_Space, Qt::Key_Backspace},
            {30}},
        TypedCase{"OutOfRangePicksNothing",
                  {Qt::Key_3, Qt::Key_6, Qt::Key_Space, Qt::Key_0, Qt::Key_Space},
                  {}},
        // More than two digits are no number: nothing is picked or taken out,
        // neither by their first two digits nor by their last.
        TypedCase{"ThreeDigitsPickNothing", {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Space}, {}},
        TypedCase{"ThreeDigitsEndingInAPickedNumberTakeNothingOut",
                  {Qt::Key_3, Qt::Key_Space, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Space},
                  {3}},
        TypedCase{"ThreeDigitsOfWhichTwoArePickedTakeNothingOut",
                  {Qt::Key_3, Qt::Key_4, Qt::Key_Space, Qt::Key_5, Qt::Key_Space, Qt::Key_3,
                   Qt::Key_4, Qt::Key_5, Qt::Key_Return},
                  {5, 34}},
        TypedCase{"LeadingZerosMakeNoShorterNumber",
                  {Qt::Key_0, Qt::Key_0, Qt::Key_7, Qt::Key_Space, Qt::Key_0, Qt::Key_0, Qt::Key_3,
                   Qt::Key_5, Qt::Key_Space},
                  {}},
        TypedCase{"TheNextNumberAfterThreeDigitsIsPicked",
                  {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Space, Qt::Key_7, Qt::Key_Space},
                  {7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, TypedNumbersFillTheBoxesAndMarkTheCellsAsClicksDo) {
    AnalyzerWindow& entry = OpenEmptyEntry();
    Type(entry,
         {Qt::Key_1, Qt::Key_Space, Qt::Key_3, Qt::Key_5, Qt::Key_Return, Qt::Key_9, Qt::Key_Space,
          Qt::Key_2, Qt::Key_2, Qt::Key_Space, Qt::Key_1, Qt::Key_7, Qt::Key_Space});
    // A deep copy, because the picture is compared after this view has been left and another one
    // painted.
    const QImage typed = Painted(entry).copy();
    EXPECT_EQ(Selected(), (std::vector<int>{1, 9, 17, 22, 35}));
    // The same numbers clicked in a fresh view give the same picture.
    Click(entry, kExitSubViewButton);
    // The new view must start without the earlier picks. A click on a picked number takes it out,
    // so leftovers would make the clicks below undo them.
    AnalyzerWindow& again = OpenEmptyEntry();
    // 1, 35, 9, 22 and 17: column (n - 1) div 7 and row (n - 1) mod 7 of the 41 x 39 grid.
    for (const auto& [x, y] :
         {std::pair{80, 150}, {240, 400}, {120, 190}, {207, 150}, {161, 228}}) {
        // For 17, column 16 div 7 = 2 and row 16 mod 7 = 2, so its cell lies two columns right of
        // and two rows below that of 1: 80 + 2 * 41 = 162 and 150 + 2 * 39 = 228, which the click
        // at (161, 228) hits.
        LeftClickAt(again, x, y);
    }
    EXPECT_EQ(Selected(), (std::vector<int>{1, 9, 17, 22, 35}));
    // Equal selections do not prove equal drawing, so the whole images are compared, which covers
    // the boxes and the marked cells.
    EXPECT_EQ(Painted(again), typed);
}

// With 3 and 12 picked, 123 begins with one picked number and ends with the other, and 345 begins
// with 3. Reading either by part of its digits would change the selection, and a digit left on the
// screen would change the image.
TEST_F(KeyboardTest, ANumberOfThreeDigitsChangesNothingOnTheScreen) {
    AnalyzerWindow& entry = OpenEmptyEntry();
    Type(entry, {Qt::Key_3, Qt::Key_Space, Qt::Key_1, Qt::Key_2, Qt::Key_Space});
    const QImage before = Painted(entry).copy();
    Type(entry, {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Space, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                 Qt::Key_Return});
    EXPECT_EQ(Selected(), (std::vector<int>{3, 12}));
    EXPECT_EQ(Painted(entry), before);
}

// With no pick to undo, Backspace falls back to the last filled slot, which holds the highest of
// the five stored numbers.
TEST_F(KeyboardTest, BackspaceTakesOutAStoredNumberWhenNothingWasPicked) {
    OpenByButtons(ViewState::DrawEntry);
    AnalyzerWindow& entry = WindowOf(ViewState::DrawEntry);
    if (QWidget* focus = entry.Window().Widget()->focusWidget()) focus->clearFocus();
    const std::vector<int> stored = Selected();
    // Stops the test unless five numbers are stored, because stored.end() - 1 below is not valid
    // on an empty vector.
    ASSERT_EQ(stored.size(), 5u);
    Type(entry, {Qt::Key_Backspace});
    EXPECT_EQ(Selected(), std::vector<int>(stored.begin(), stored.end() - 1));
}

// Space has two meanings in this view: it ends a typed number if there is one and otherwise
// presses the focused button, which here leaves for the date selection.
TEST_F(KeyboardTest, SpaceWithNoNumberTypedStillPressesTheFocusedButton) {
    AnalyzerWindow& entry = OpenEmptyEntry();
    FocusButton(entry, kExitSubViewButton);
    TypeKey(entry, Qt::Key_Space);
    EXPECT_EQ(Model().CurrentView(), ViewState::EntryDateSelection);
}

// The counterpart of the test above: one digit typed beforehand makes Space pick 2, and the view
// must stay open although its exit button has the focus.
TEST_F(KeyboardTest, ANumberTypedOnAFocusedButtonIsPickedAndTheButtonNotPressed) {
    AnalyzerWindow& entry = OpenEmptyEntry();
    FocusButton(entry, kExitSubViewButton);
    Type(entry, {Qt::Key_2, Qt::Key_Space});
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

}  // namespace
}  // namespace kelvara::test_support
