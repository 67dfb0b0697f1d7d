/*
 * Holds the fixed description of every window the program can show: caption, menu, owner, opening
 * button and push buttons. Button rows are built as constants first, and one table with a row per
 * ViewState then points at them through spans. One lookup indexes that table by state. The other
 * searches it for the row a main window button opens, which is how the shared OpenView handler
 * turns a command id into a state. Nothing here changes at run time.
 */
#include "shell/view_table.h"

#include <array>
#include <cassert>

#include "views/command_ids.h"

namespace kelvara {
namespace {

// Two columns lean towards each other by 20 per row, and the exit button fills the gap between
// them. In the second row the left button ends at 30 + 229 = 259 and the right one starts at 379,
// leaving exactly its width of 120; its height of 70 covers the first two rows.
constexpr ButtonPlace kMainButtons[] = {
    {kFrequencyAnalysesButton, "Frequency Analyses", 10, 260, 229, 35},
    {kRegressionAnalysesButton, "Regression Analyses", 30, 295, 229, 35},
    {kConjunctionAnalysesButton, "Conjunction Analyses", 50, 330, 229, 35},
    {kOverdueChartButton, "'OVERDUE' Chart", 70, 365, 229, 35},
    {kFrequencyChartButton, "Frequency Chart", 90, 400, 229, 35},
    {kPatternsButton, "Patterns", 399, 260, 229, 35},
    {kSkippingHabitButton, "Skipping Habit Table", 379, 295, 229, 35},
    {kArchivesButton, "Archives and Trend Analyses", 359, 330, 229, 35},
    {kEnterDataButton, "Enter New or Change Old Data", 339, 365, 229, 35},
    {kRandomGeneratorButton, "Random Generator", 319, 400, 229, 35},
    {kExitProgramButton, "Exit Program", 259, 260, 120, 70},
};

// The span buttons of the frequency analyzer and the conjunction view.
constexpr ButtonPlace kSpanViewButtons[] = {
    {kSpanButtons.IdOf(1), "200 Draws", 7, 395, 104, 40},
    {kSpanButtons.IdOf(2), "100 Draws", 111, 395, 104, 40},
    {kSpanButtons.IdOf(3), "50 Draws", 215, 395, 104, 40},
    {kSpanButtons.IdOf(4), "25 Draws", 319, 395, 104, 40},
    {kSpanButtons.IdOf(5), "10 Draws", 423, 395, 104, 40},
    {kExitViewButton, "Exit", 527, 395, 105, 40},
};

// The widths add up without gaps: 7 + 208 = 215, 215 + 208 = 423, and the last button is one wider
// so that the row ends at 632.
constexpr ButtonPlace kRegressionButtons[] = {
    {kNumberDownButton, "Number DOWN", 7, 395, 208, 40},
    {kNumberUpButton, "Number UP", 215, 395, 208, 40},
    {kExitViewButton, "Exit", 423, 395, 209, 40},
};

constexpr ButtonPlace kSingleExit[] = {{kExitViewButton, "Exit", 7, 395, 625, 40}};

// The chart and trend kinds of the date selection: the same buttons but for the caption of
// the one that opens the follow-up view.
constexpr std::array<ButtonPlace, 8> DateButtons(std::string_view open) {
    // The outer braces are the std::array, the inner ones its element list. Three rows of 40 on
    // the left and two of 60 on the right both run from 310 to 430.
    return {{
        {kOpenFollowUpButton, open, 318, 310, 310, 60},
        {kExitViewButton, "Exit", 318, 370, 310, 60},
        {kOneDrawBackButton, "1 Draw Back", 10, 310, 150, 40},
        {kEightDrawsBackButton, "8 Draws Back", 10, 350, 150, 40},
        {kFirstEnteredDrawButton, "First Entered Draw", 10, 390, 150, 40},
        {kOneDrawAheadButton, "1 Draw Ahead", 160, 310, 150, 40},
        {kEightDrawsAheadButton, "8 Draws Ahead", 160, 350, 150, 40},
        {kLastEnteredDrawButton, "Last Entered Draw", 160, 390, 150, 40},
    }};
}

// Kept at namespace scope because the view table stores only a span, which would dangle over a
// temporary array.
constexpr std::array<ButtonPlace, 8> kChartDateButtons = DateButtons("View Chart");
constexpr std::array<ButtonPlace, 8> kTrendDateButtons = DateButtons("View Graph");

// Without a "First Entered Draw" button, "Last Entered Draw" takes the width of both columns, 10
// to 310.
constexpr ButtonPlace kEntryDateButtons[] = {
    {kOpenFollowUpButton, "Enter/Change Data", 318, 310, 310, 60},
    {kExitViewButton, "Exit", 318, 370, 310, 60},
    {kOneDrawBackButton, "1 Draw Back", 10, 310, 150, 40},
    {kEightDrawsBackButton, "8 Draws Back", 10, 350, 150, 40},
    {kOneDrawAheadButton, "1 Draw Ahead", 160, 310, 150, 40},
    {kEightDrawsAheadButton, "8 Draws Ahead", 160, 350, 150, 40},
    {kLastEnteredDrawButton, "Last Entered Draw", 10, 390, 300, 40},
};

constexpr ButtonPlace kSkipTableButtons[] = {
    {kNumberDownButton, "Number DN", 7, 395, 208, 40},
    {kNumberUpButton, "Number UP", 215, 395, 208, 40},
    {kExitViewButton, "Exit", 423, 395, 209, 40},
};

constexpr ButtonPlace kRandomButtons[] = {
    {kGenerateButton, "Generate New Random Numbers", 7, 386, 410, 50},
    {kExitViewButton, "Exit", 417, 386, 215, 50},
};

// Follow-up views need this exit id: ExitSubView restores the date selection view beneath, while
// ExitView does nothing as long as a follow-up view is open.
constexpr ButtonPlace kFrequencyChartButtons[] = {{kExitSubViewButton, "Exit", 403, 396, 230, 40}};

constexpr ButtonPlace kTrendGraphButtons[] = {
    {kNumberDownButton, "Number DN", 7, 395, 208, 40},
    {kNumberUpButton, "Number UP", 215, 395, 208, 40},
    {kExitSubViewButton, "Exit", 423, 395, 209, 40},
};

// The save button shares id 1000 with a main window button; OpenView ignores it here because the
// current view is not MainOnly.
constexpr ButtonPlace kEntryButtons[] = {
    {kSaveNewDataButton, "Save New Data and Exit", 353, 140, 279, 80},
    {kExitSubViewButton, "Exit without Saving", 353, 356, 279, 80},
};

using V = ViewState;

// Rows must stand in the order of the ViewState values, since the value is the index: DrawEntry is
// 13 and comes last. The three follow-up views share one opening button, so only the owner tells
// them apart.
const std::array<ViewLayout, kViewStateCount> kViews = {{
    {V::MainOnly, "Kelvara Lottery Analyzer", "menum", V::MainOnly, 0, kMainButtons},
    {V::FrequencyAnalyzer, "Frequency Analyzer", "menu1", V::MainOnly, kFrequencyAnalysesButton,
     kSpanViewButtons},
    {V::RegressionChart, "Regression Analyzer", "menu2", V::MainOnly, kRegressionAnalysesButton,
     kRegressionButtons},
    {V::Conjunction, "Conjunction Analyzer", "menu3", V::MainOnly, kConjunctionAnalysesButton,
     kSpanViewButtons},
    {V::OverdueChart, "'OVERDUE' Chart", "menu4", V::MainOnly, kOverdueChartButton, kSingleExit},
    {V::ChartDateSelection, "Frequency Chart - Select Date", "menu5", V::MainOnly,
     kFrequencyChartButton, kChartDateButtons},
    {V::Patterns, "Patterns", "menu6", V::MainOnly, kPatternsButton, kSingleExit},
    {V::EntryDateSelection, "Enter New or Change Old Data - Select Date", "menu7", V::MainOnly,
     kEnterDataButton, kEntryDateButtons},
    {V::TrendDateSelection, "Archives - Trend Graph Select Date", "menu8", V::MainOnly,
     kArchivesButton, kTrendDateButtons},
    {V::SkipTable, "Skipping Habit Table", "menu9", V::MainOnly, kSkippingHabitButton,
     kSkipTableButtons},
    {V::RandomGenerator, "Random Numbers Generator", "menu0", V::MainOnly, kRandomGeneratorButton,
     kRandomButtons},
    {V::FrequencyChart, "Frequency Chart", "menu_1", V::ChartDateSelection, kOpenFollowUpButton,
     kFrequencyChartButtons},
    {V::TrendGraph, "Trend Graph", "menu_2", V::TrendDateSelection, kOpenFollowUpButton,
     kTrendGraphButtons},
    {V::DrawEntry, "Enter New Data", "menu_3", V::EntryDateSelection, kOpenFollowUpButton,
     kEntryButtons},
}};

}  // namespace

const ViewLayout& ViewLayoutOf(ViewState view) {
    // A value outside 0..13 makes at() throw std::out_of_range.
    const ViewLayout& layout = kViews.at(static_cast<std::size_t>(ToInt(view)));
    // Catches a row out of order in builds with asserts enabled.
    assert(layout.view == view);
    return layout;
}

ViewState ViewOpenedBy(int mainButtonId) {
    for (const ViewLayout& layout : kViews) {
        // The owner test leaves out follow-up views, and the last test the main window's own row,
        // which names itself as owner.
        if (layout.owner == ViewState::MainOnly && layout.openedBy == mainButtonId &&
            layout.view != ViewState::MainOnly) {
            return layout.view;
        }
    }
    assert(false && "not a main window button that opens a view");
    // Reached only when asserts are disabled; OpenView passes ids 1000..1009, and each has a row.
    return ViewState::MainOnly;
}

}  // namespace kelvara
