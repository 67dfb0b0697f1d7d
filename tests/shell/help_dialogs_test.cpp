// The help and About dialogs: each command opens its named dialog from the window whose
// menu holds it, and the templates carry their texts.
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/template_dialog.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

// Checks the help and About dialogs at three levels: the menu command that opens one, the widget
// built from its template, and the template data itself, with the menu templates checked
// alongside. A table row drives the command test, which opens the row's window, chooses the
// command and compares the recorded dialog with the row. The widget tests look a template up by
// name, build it over the main window and compare pixels with the template's dialog units,
// converted by that template's own factors. The last tests read templates only and need no window.
// Dialog names are written out in several lists, so a new dialog has to be added to each list that
// should cover it.
struct HelpCase {
    const char* name;
    ViewState window;  // whose menu holds the item
    int command;
    const char* dialog;
    const char* caption;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages, in place of the struct's raw bytes.
    friend void PrintTo(const HelpCase& row, std::ostream* os) { *os << row.name; }
};

class HelpDialogTest : public ShellTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpDialogTest, OpensItsDialogOwnedByTheWindowAndLeavesTheStateAlone) {
    const HelpCase& c = GetParam();
    AnalyzerWindow& window = c.window == ViewState::MainOnly ? Main() : OpenByButtons(c.window);
    // Taken after the window is opened, because opening a view changes the state too; only the
    // effect of the command is to be measured.
    const ViewState before = Model().CurrentView();
    Choose(window, c.command);
    // An assertion that ends the test, since the lines below read entry 0. It also fails when one
    // command opens two dialogs.
    ASSERT_EQ(m_dialogs.size(), 1U);
    EXPECT_EQ(m_dialogs[0].name, c.dialog);
    EXPECT_EQ(m_dialogs[0].caption, c.caption);
    // Compared by address: an item such as 109 is in the main menu and in the frequency
    // analyzer's, and each must own the dialog it opened.
    EXPECT_EQ(m_dialogs[0].owner, &window.Window());
    EXPECT_EQ(Model().CurrentView(), before);
}

// The main window's items 109 to 117 open DIALOG_1 to DIALOG_9 and 118 opens DIALOG_0, while a
// view's own help may have a longer id and a variant dialog, as 1131 opens DIALOG_5a. Captions are
// compared exactly, so the blank at the end of "About " counts. The row names become test names
// and therefore have to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryHelpItem, HelpDialogTest,
    ::testing::Values(
        HelpCase{"About", ViewState::MainOnly, 12, "About", "About "},
        HelpCase{"Main109", ViewState::MainOnly, 109, "DIALOG_1", "Frequency Analyses Help"},
        HelpCase{"Main110", ViewState::MainOnly, 110, "DIALOG_2", "Regression Analyses Help"},
        HelpCase{"Main111", ViewState::MainOnly, 111, "DIALOG_3", "Conjunction Analyses Help"},
        HelpCase{"Main112", ViewState::MainOnly, 112, "DIALOG_4", "'OVERDUE' Chart Analyses Help"},
        HelpCase{"Main113", ViewState::MainOnly, 113, "DIALOG_5", "Frequency Chart Help"},
        HelpCase{"Main114", ViewState::MainOnly, 114, "DIALOG_6", "'PATTERNS' Analyses Help"},
        HelpCase{"Main115", ViewState::MainOnly, 115, "DIALOG_7",
                 "Enter New or Change Old Data Help"},
        HelpCase{"Main116", ViewState::MainOnly, 116, "DIALOG_8", "Archives and Trend Graph Help"},
        HelpCase{"Main117", ViewState::MainOnly, 117, "DIALOG_9", "Skipping Habit Table Help"},
        HelpCase{"Main118", ViewState::MainOnly, 118, "DIALOG_0", "Random Number Generator Help"},
        HelpCase{"FrequencyAnalyzer109", ViewState::FrequencyAnalyzer, 109, "DIALOG_1",
                 "Frequency Analyses Help"},
        HelpCase{"RegressionChart110", ViewState::RegressionChart, 110, "DIALOG_2",
                 "Regression Analyses Help"},
        HelpCase{"Conjunction111", ViewState::Conjunction, 111, "DIALOG_3",
                 "Conjunction Analyses Help"},
        HelpCase{"OverdueChart112", ViewState::OverdueChart, 112, "DIALOG_4",
                 "'OVERDUE' Chart Analyses Help"},
        HelpCase{"ChartDate1131", ViewState::ChartDateSelection, 1131, "DIALOG_5a",
                 "Frequency Chart - Select Date Help"},
        HelpCase{"FrequencyChart1132", ViewState::FrequencyChart, 1132, "DIALOG_5b",
                 "Frequency Chart Help"},
        HelpCase{"Patterns114", ViewState::Patterns, 114, "DIALOG_6", "'PATTERNS' Analyses Help"},
        HelpCase{"EntryDate1151", ViewState::EntryDateSelection, 1151, "DIALOG_7a",
                 "Enter New or Change Old Data - Select Date Help"},
        HelpCase{"DrawEntry1152", ViewState::DrawEntry, 1152, "DIALOG_7b",
                 "Enter New or Change Old Data Help"},
        HelpCase{"TrendDate1161", ViewState::TrendDateSelection, 1161, "DIALOG_8a",
                 "Archives and Trend Graph - Select Date Help"},
        HelpCase{"TrendGraph1162", ViewState::TrendGraph, 1162, "DIALOG_8b", "Trend Graph Help"},
        HelpCase{"SkipTable117", ViewState::SkipTable, 117, "DIALOG_9",
                 "Skipping Habit Table Help"},
        HelpCase{"RandomGenerator118", ViewState::RandomGenerator, 118, "DIALOG_0",
                 "Random Number Generator Help"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every dialog as the program builds it from the main window: on the screen of 640 x 480
// pixels it is laid out for, at its template's place unless that would cross the screen's
// edge, with its controls where the template puts them.
class DialogOnScreenTest : public ShellTest, public ::testing::WithParamInterface<const char*> {};

// How far the window manager's frame (as around the main window) stands out to the right
// and below a window: a dialog's frame has to fit on the screen too.
QMargins FrameAround(const QWidget& widget) {
    const QRect frame = widget.frameGeometry();
    const QRect inner = widget.geometry();
    // Each margin is a distance between matching edges, so that QRect's inclusive right and bottom
    // cancel out: a frame from x 10 around an inner area from x 14 gives a left margin of 4.
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

TEST_P(DialogOnScreenTest, StaysInsideTheScreenWithItsLayoutKept) {
    const platform::DialogTemplate* dialog = resources::FindDialog(GetParam());
    ASSERT_NE(dialog, nullptr);
    platform::Window& owner = Main().Window();
    // The factors belong to this template, so they are fetched for each dialog and not shared
    // between dialogs.
    const platform::DialogUnits u = platform::DialogUnitsFor(*dialog);
    const auto built = platform::BuildDialog(owner, *dialog);
    const QRect placed = built->geometry();
    const QMargins frame = FrameAround(*owner.Widget());
    // The dialog's rectangle widened by the main window's margins, which stand in for the dialog's
    // own frame.
    const QRect framed = placed.marginsAdded(frame);
    EXPECT_EQ(placed.size(), QSize(u.X(dialog->box.Width()), u.Y(dialog->box.Height())));
    EXPECT_GE(framed.left(), 0);
    EXPECT_GE(framed.top(), 0);
    // QRect::right() is left + width - 1, so a rectangle filling the 640 pixels from 0 ends at
    // 639; the bottom limit of 479 follows from 480 in the same way.
    EXPECT_LE(framed.right(), 639);
    EXPECT_LE(framed.bottom(), 479);
    // A template's place counts from the owner's client area, not from the screen, so the client
    // origin is mapped to screen coordinates before the converted offset is added.
    const QPoint wanted = owner.ClientWidget()->mapToGlobal(QPoint(0, 0)) +
                          QPoint(u.X(dialog->box.left), u.Y(dialog->box.top));
    // Shifts the framed rectangle back to the place the template asked for, to learn whether it
    // would have fitted there. If the dialog was wanted at x 400 and stands at 380, a framed right
    // edge of 639 goes back to 659, which is past the limit, so the other branch applies.
    if (framed.translated(wanted - placed.topLeft()).right() <= 639) {
        EXPECT_EQ(placed.topLeft(), wanted) << "a dialog that fits stays where it was put";
    } else {
        // Equality, not a limit: a dialog pushed further left than the edge requires fails here.
        // The vertical place must not change with it.
        EXPECT_EQ(framed.right(), 639) << "moved left no more than needed";
        EXPECT_EQ(placed.top(), wanted.y());
    }
    // The controls keep their template places inside it.
    const platform::DialogControl& ok = dialog->controls.back();
    // The last control of the template and the widget named button_1 are taken to be the same
    // button, which is why OK has to stay last in its template. The template tests below check
    // that the last control has id 1.
    const auto* button = built->findChild<QPushButton*>(QStringLiteral("button_1"));
    ASSERT_NE(button, nullptr);
    // A child's geometry is relative to its parent, so the dialog's own place on the screen does
    // not enter into it.
    EXPECT_EQ(button->geometry(),
              QRect(u.X(ok.box.left), u.Y(ok.box.top), u.X(ok.box.Width()), u.Y(ok.box.Height())));
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogOnScreenTest,
                         ::testing::Values("About", "DIALOG_1", "DIALOG_2", "DIALOG_3", "DIALOG_4",
                                           "DIALOG_5", "DIALOG_5a", "DIALOG_5b", "DIALOG_6",
                                           "DIALOG_7", "DIALOG_7a", "DIALOG_7b", "DIALOG_8",
                                           "DIALOG_8a", "DIALOG_8b", "DIALOG_9", "DIALOG_0"));

// The two widest help dialogs, the regression help (274 units wide at 22) and the draw entry
// help (280 wide at 19), moved right until they cross the screen's edge at their places (in
// the condensed default font they fit where they stand).
TEST_F(ShellTest, TheWidestHelpDialogsMoveLeftToTheScreensEdge) {
    for (const char* name : {"DIALOG_2", "DIALOG_7b"}) {
        const platform::DialogTemplate* found = resources::FindDialog(name);
        ASSERT_NE(found, nullptr);
        // A copy, because the template found is shared and const. The pointer below refers to this
        // copy, so the shifts made in the loop reach BuildDialog.
        platform::DialogTemplate moved = *found;
        const platform::DialogTemplate* dialog = &moved;
        const platform::DialogUnits u = platform::DialogUnitsFor(*dialog);
        // Both edges move by the same 10 units, so the width stays as it was and only the place
        // changes. With a unit 2 pixels wide, the regression help would end at 44 + 548 = 592,
        // then 612, 632 and 652, and the loop would stop with its left edge at 52.
        while (u.X(moved.box.left) + u.X(moved.box.Width()) <= 640) {
            moved.box.left += 10;
            moved.box.right += 10;
        }
        const auto built = platform::BuildDialog(Main().Window(), *dialog);
        EXPECT_EQ(built->geometry().marginsAdded(FrameAround(*Main().Window().Widget())).right(),
                  639)
            << name;
        // Shows that the dialog really was moved. The owner's client offset is left out of the
        // right-hand side, which makes the check stricter whenever that offset is positive.
        EXPECT_LT(built->x(), u.X(dialog->box.left)) << name;
    }
}

// Dialogs stand on the program's light grey, not on Qt's lighter default, and draw their
// push buttons in the same classic style as the windows.
TEST_F(ShellTest, DialogsAreLightGreyWithClassicButtons) {
    for (const char* name : {"About", "DIALOG_1", "DIALOG_9"}) {
        const platform::DialogTemplate* dialog = resources::FindDialog(name);
        ASSERT_NE(dialog, nullptr);
        const auto built = platform::BuildDialog(Main().Window(), *dialog);
        EXPECT_EQ(built->palette().color(QPalette::Window), QColor(192, 192, 192)) << name;
        // The palette only says which colour is intended; the rendered image shows what is
        // painted, children included.
        const QImage image = built->grab().toImage();
        // Its top-left corner lies in no control's box; the bottom-left neither.
        EXPECT_EQ(image.pixelColor(1, 1), QColor(192, 192, 192)) << name;
        // Rows run from 0 to height - 1, so this is one pixel in from the bottom edge, as (1, 1)
        // is from the top.
        EXPECT_EQ(image.pixelColor(1, image.height() - 2), QColor(192, 192, 192)) << name;
        // A label can carry a palette of its own, so the dialog's colour alone does not prove that
        // its texts stand on the same grey.
        for (const QLabel* label : built->findChildren<QLabel*>()) {
            EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 192, 192)) << name;
        }
        const auto* ok = built->findChild<QPushButton*>(QStringLiteral("button_1"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->style()->name().toLower(), QStringLiteral("windows")) << name;
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    }
}

// Counts plain Text controls only. CenteredText is a separate kind and adds nothing, as with the
// two texts of the About box.
int CountTexts(const platform::DialogTemplate& dialog) {
    return static_cast<int>(std::count_if(
        dialog.controls.begin(), dialog.controls.end(),
        [](const auto& control) { return control.kind == platform::DialogControlKind::Text; }));
}

TEST(DialogTemplateTest, FrequencyChartHelpOfTheMainWindowAndOfTheChartDiffer) {
    const platform::DialogTemplate* main = resources::FindDialog("DIALOG_5");
    const platform::DialogTemplate* chart = resources::FindDialog("DIALOG_5b");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(chart, nullptr);
    // The captions are equal, so a caption cannot tell these two apart; the number of texts does,
    // two against one.
    EXPECT_EQ(main->caption, chart->caption);
    EXPECT_EQ(CountTexts(*main), 2);
    EXPECT_EQ(CountTexts(*chart), 1);
}

TEST(DialogTemplateTest, NamesMatchWithoutRegardToCase) {
    // Pointers are compared: both spellings must lead to the same template object, not just to
    // equal contents.
    EXPECT_EQ(resources::FindDialog("dialog_5A"), resources::FindDialog("DIALOG_5a"));
    EXPECT_EQ(resources::FindDialog("ABOUT"), resources::FindDialog("About"));
    // DIALOG_1 exists and is a prefix of this name, so a lookup that compared only the beginning
    // would wrongly find it.
    EXPECT_EQ(resources::FindDialog("DIALOG_10"), nullptr);
}

TEST(DialogTemplateTest, EveryHelpDialogEndsWithItsOkButton) {
    for (const char* name :
         {"DIALOG_1", "DIALOG_2", "DIALOG_3", "DIALOG_4", "DIALOG_5", "DIALOG_5a", "DIALOG_5b",
          "DIALOG_6", "DIALOG_7", "DIALOG_7a", "DIALOG_7b", "DIALOG_8", "DIALOG_8a", "DIALOG_8b",
          "DIALOG_9", "DIALOG_0"}) {
        const platform::DialogTemplate* dialog = resources::FindDialog(name);
        ASSERT_NE(dialog, nullptr) << name;
        // Calling back() on an empty vector is undefined, so the test stops here first.
        ASSERT_FALSE(dialog->controls.empty()) << name;
        const platform::DialogControl& ok = dialog->controls.back();
        EXPECT_EQ(ok.kind, platform::DialogControlKind::PushButton) << name;
        EXPECT_EQ(ok.id, 1) << name;
        EXPECT_EQ(ok.text, "OK") << name;
        // Dialog units, not pixels; the size on the screen depends on the template's factors.
        EXPECT_EQ(ok.box.Width(), 40) << name;
        EXPECT_EQ(ok.box.Height(), 18) << name;
    }
}

TEST(DialogTemplateTest, AboutBoxHasItsFrameCentredTextsAndIcon) {
    const platform::DialogTemplate* about = resources::FindDialog("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, "About ");
    // These are edges in dialog units, not a place and a size, which is why the test that shifts a
    // dialog has to move left and right together.
    EXPECT_EQ(about->box, (platform::Rect{85, 14, 234, 159}));
    // Ends the test on any other count, since the checks below index controls 0 to 4 and rely on
    // their order.
    ASSERT_EQ(about->controls.size(), 5U);
    EXPECT_EQ(about->controls[0].kind, platform::DialogControlKind::BlackFrame);
    EXPECT_EQ(about->controls[0].box, (platform::Rect{7, 8, 141, 114}));
    EXPECT_EQ(about->controls[1].kind, platform::DialogControlKind::CenteredText);
    EXPECT_EQ(about->controls[1].id, 102);
    EXPECT_EQ(about->controls[1].text, "Kelvara Lottery Analyzer");
    EXPECT_EQ(about->controls[2].kind, platform::DialogControlKind::Icon);
    // The size of the decoded picture in pixels, unlike the boxes, which are in dialog units.
    EXPECT_EQ(about->controls[2].image.size(), QSize(32, 32));
    EXPECT_EQ(about->controls[3].kind, platform::DialogControlKind::CenteredText);
    EXPECT_EQ(about->controls[3].id, 103);
    EXPECT_EQ(about->controls[3].text, "for MS-Windows 3.0 and Up");
    EXPECT_EQ(about->controls[4].id, 1);
}

TEST(MenuTemplateTest, KeepsTheBlanksOfItsTexts) {
    const platform::MenuTemplate* menu9 = resources::FindMenu("menu9");
    ASSERT_NE(menu9, nullptr);
    const auto& numbers = menu9->popups[0];
    // Five rows of seven make the 35 numbers: the entry at row r and place p, both from 0, is
    // number 7 * r + p + 1.
    ASSERT_EQ(numbers.items.size(), 5U);
    EXPECT_EQ(numbers.items[0].text, "   1    2    3    4    5    6    7");
    EXPECT_EQ(numbers.items[1].text, "   8    9  10  11  12  13  14");
    EXPECT_EQ(numbers.items[4].text, " 29  30  31  32  33  34  35");
    EXPECT_EQ(numbers.items[0].items[0].text, "1");
    // The blanks differ from entry to entry: "1" has none, "  8" has two and "10" has none.
    // Trimming or padding them all alike would break one of these checks.
    EXPECT_EQ(numbers.items[1].items[0].text, "  8");
    EXPECT_EQ(numbers.items[1].items[2].text, "10");
    // Row 4, place 6 is number 7 * 4 + 6 + 1 = 35, the last of the grid.
    EXPECT_EQ(numbers.items[4].items[6].commandId, 635);
    EXPECT_EQ(menu9->popups[1].items[2].text, "Past   50 Draws");
    EXPECT_EQ(resources::FindMenu("menu5")->popups[0].items[0].text, "  100 Draws");
    EXPECT_EQ(resources::FindMenu("menu8")->popups[1].items[3].text, "1000 Draws");
    EXPECT_EQ(resources::FindMenu("menu8")->popups[1].items[3].commandId, 404);
    EXPECT_EQ(resources::FindMenu("MENU9"), nullptr) << "menu names match exactly";
}

TEST(MenuTemplateTest, AllFourteenMenusExist) {
    for (const char* name : {"menum", "menu0", "menu1", "menu2", "menu3", "menu4", "menu5", "menu6",
                             "menu7", "menu8", "menu9", "menu_1", "menu_2", "menu_3"}) {
        const platform::MenuTemplate* menu = resources::FindMenu(name);
        ASSERT_NE(menu, nullptr) << name;
        // Checks the position as well as the title: a popup added after Help makes this fail.
        EXPECT_EQ(menu->popups.back().title, "Help") << name;
    }
}

}  // namespace
}  // namespace kelvara::test_support
