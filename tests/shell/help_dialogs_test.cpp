// The help and About dialogs: each command opens its named dialog from the window whose
// menu holds it, and the templates carry their texts.
#include <algorithm>

#include "resources/dialogs.h"
#include "resources/menus.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

struct HelpCase {
    const char* name;
    ViewState window;  // whose menu holds the item
    int command;
    const char* dialog;
    const char* caption;
    friend void PrintTo(const HelpCase& row, std::ostream* os) { *os << row.name; }
};

class HelpDialogTest : public ShellTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpDialogTest, OpensItsDialogOwnedByTheWindowAndLeavesTheStateAlone) {
    const HelpCase& c = GetParam();
    AnalyzerWindow& window = c.window == ViewState::MainOnly ? Main() : OpenByButtons(c.window);
    const ViewState before = State().viewState;
    Choose(window, c.command);
    ASSERT_EQ(m_dialogs.size(), 1U);
    EXPECT_EQ(m_dialogs[0].name, c.dialog);
    EXPECT_EQ(m_dialogs[0].caption, c.caption);
    EXPECT_EQ(m_dialogs[0].owner, &window.Window());
    EXPECT_EQ(State().viewState, before);
}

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
    EXPECT_EQ(main->caption, chart->caption);
    EXPECT_EQ(CountTexts(*main), 2);
    EXPECT_EQ(CountTexts(*chart), 1);
}

TEST(DialogTemplateTest, NamesMatchWithoutRegardToCase) {
    EXPECT_EQ(resources::FindDialog("dialog_5A"), resources::FindDialog("DIALOG_5a"));
    EXPECT_EQ(resources::FindDialog("ABOUT"), resources::FindDialog("About"));
    EXPECT_EQ(resources::FindDialog("DIALOG_10"), nullptr);
}

TEST(DialogTemplateTest, EveryHelpDialogEndsWithItsOkButton) {
    for (const char* name :
         {"DIALOG_1", "DIALOG_2", "DIALOG_3", "DIALOG_4", "DIALOG_5", "DIALOG_5a", "DIALOG_5b",
          "DIALOG_6", "DIALOG_7", "DIALOG_7a", "DIALOG_7b", "DIALOG_8", "DIALOG_8a", "DIALOG_8b",
          "DIALOG_9", "DIALOG_0"}) {
        const platform::DialogTemplate* dialog = resources::FindDialog(name);
        ASSERT_NE(dialog, nullptr) << name;
        ASSERT_FALSE(dialog->controls.empty()) << name;
        const platform::DialogControl& ok = dialog->controls.back();
        EXPECT_EQ(ok.kind, platform::DialogControlKind::PushButton) << name;
        EXPECT_EQ(ok.id, 1) << name;
        EXPECT_EQ(ok.text, "OK") << name;
        EXPECT_EQ(ok.box.Width(), 40) << name;
        EXPECT_EQ(ok.box.Height(), 18) << name;
    }
}

TEST(DialogTemplateTest, AboutBoxHasItsFrameCentredTextsAndIcon) {
    const platform::DialogTemplate* about = resources::FindDialog("About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, "About ");
    EXPECT_EQ(about->box, (platform::Rect{85, 14, 234, 159}));
    ASSERT_EQ(about->controls.size(), 5U);
    EXPECT_EQ(about->controls[0].kind, platform::DialogControlKind::BlackFrame);
    EXPECT_EQ(about->controls[0].box, (platform::Rect{7, 8, 141, 114}));
    EXPECT_EQ(about->controls[1].kind, platform::DialogControlKind::CenteredText);
    EXPECT_EQ(about->controls[1].id, 102);
    EXPECT_EQ(about->controls[1].text, "Kelvara Lottery Analyzer");
    EXPECT_EQ(about->controls[2].kind, platform::DialogControlKind::Icon);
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
    ASSERT_EQ(numbers.items.size(), 5U);
    EXPECT_EQ(numbers.items[0].text, "   1    2    3    4    5    6    7");
    EXPECT_EQ(numbers.items[1].text, "   8    9  10  11  12  13  14");
    EXPECT_EQ(numbers.items[4].text, " 29  30  31  32  33  34  35");
    EXPECT_EQ(numbers.items[0].items[0].text, "1");
    EXPECT_EQ(numbers.items[1].items[0].text, "  8");
    EXPECT_EQ(numbers.items[1].items[2].text, "10");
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
        EXPECT_EQ(menu->popups.back().title, "Help") << name;
    }
}

}  // namespace
}  // namespace kelvara::test_support
