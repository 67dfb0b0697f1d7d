#include "shell/view_table.h"

#include <array>
#include <cassert>

namespace kelvara {
namespace {

constexpr ButtonPlace kMainButtons[] = {
    {1000, "Frequency Analyses", 10, 260, 229, 35},
    {1001, "Regression Analyses", 30, 295, 229, 35},
    {1002, "Conjunction Analyses", 50, 330, 229, 35},
    {1003, "'OVERDUE' Chart", 70, 365, 229, 35},
    {1004, "Frequency Chart", 90, 400, 229, 35},
    {1005, "Patterns", 399, 260, 229, 35},
    {1008, "Skipping Habit Table", 379, 295, 229, 35},
    {1007, "Archives and Trend Analyses", 359, 330, 229, 35},
    {1006, "Enter New or Change Old Data", 339, 365, 229, 35},
    {1009, "Random Generator", 319, 400, 229, 35},
    {1010, "Exit Program", 259, 260, 120, 70},
};

// The span buttons of the frequency analyzer and the conjunction view.
constexpr ButtonPlace kSpanButtons[] = {
    {717, "200 Draws", 7, 395, 104, 40},  {718, "100 Draws", 111, 395, 104, 40},
    {719, "50 Draws", 215, 395, 104, 40}, {720, "25 Draws", 319, 395, 104, 40},
    {721, "10 Draws", 423, 395, 104, 40}, {1013, "Exit", 527, 395, 105, 40},
};

constexpr ButtonPlace kRegressionButtons[] = {
    {1015, "Number DOWN", 7, 395, 208, 40},
    {1016, "Number UP", 215, 395, 208, 40},
    {1013, "Exit", 423, 395, 209, 40},
};

constexpr ButtonPlace kSingleExit[] = {{1013, "Exit", 7, 395, 625, 40}};

constexpr ButtonPlace kChartDateButtons[] = {
    {1020, "View Chart", 318, 310, 310, 60},        {1013, "Exit", 318, 370, 310, 60},
    {1021, "1 Draw Back", 10, 310, 150, 40},        {1023, "8 Draws Back", 10, 350, 150, 40},
    {1025, "First Entered Draw", 10, 390, 150, 40}, {1022, "1 Draw Ahead", 160, 310, 150, 40},
    {1024, "8 Draws Ahead", 160, 350, 150, 40},     {1026, "Last Entered Draw", 160, 390, 150, 40},
};

constexpr ButtonPlace kTrendDateButtons[] = {
    {1020, "View Graph", 318, 310, 310, 60},        {1013, "Exit", 318, 370, 310, 60},
    {1021, "1 Draw Back", 10, 310, 150, 40},        {1023, "8 Draws Back", 10, 350, 150, 40},
    {1025, "First Entered Draw", 10, 390, 150, 40}, {1022, "1 Draw Ahead", 160, 310, 150, 40},
    {1024, "8 Draws Ahead", 160, 350, 150, 40},     {1026, "Last Entered Draw", 160, 390, 150, 40},
};

constexpr ButtonPlace kEntryDateButtons[] = {
    {1020, "Enter/Change Data", 318, 310, 310, 60}, {1013, "Exit", 318, 370, 310, 60},
    {1021, "1 Draw Back", 10, 310, 150, 40},        {1023, "8 Draws Back", 10, 350, 150, 40},
    {1022, "1 Draw Ahead", 160, 310, 150, 40},      {1024, "8 Draws Ahead", 160, 350, 150, 40},
    {1026, "Last Entered Draw", 10, 390, 300, 40},
};

constexpr ButtonPlace kSkipTableButtons[] = {
    {1015, "Number DN", 7, 395, 208, 40},
    {1016, "Number UP", 215, 395, 208, 40},
    {1013, "Exit", 423, 395, 209, 40},
};

constexpr ButtonPlace kRandomButtons[] = {
    {1019, "Generate New Random Numbers", 7, 386, 410, 50},
    {1013, "Exit", 417, 386, 215, 50},
};

constexpr ButtonPlace kFrequencyChartButtons[] = {{1017, "Exit", 403, 396, 230, 40}};

constexpr ButtonPlace kTrendGraphButtons[] = {
    {1015, "Number DN", 7, 395, 208, 40},
    {1016, "Number UP", 215, 395, 208, 40},
    {1017, "Exit", 423, 395, 209, 40},
};

constexpr ButtonPlace kEntryButtons[] = {
    {1000, "Save New Data and Exit", 353, 140, 279, 80},
    {1017, "Exit without Saving", 353, 356, 279, 80},
};

using V = ViewState;

const std::array<ViewLayout, kViewStateCount> kViews = {{
    {V::MainOnly, "Kelvara Lottery Analyzer", "menum", V::MainOnly, 0, kMainButtons},
    {V::FrequencyAnalyzer, "Frequency Analyzer", "menu1", V::MainOnly, 1000, kSpanButtons},
    {V::RegressionChart, "Regression Analyzer", "menu2", V::MainOnly, 1001, kRegressionButtons},
    {V::Conjunction, "Conjunction Analyzer", "menu3", V::MainOnly, 1002, kSpanButtons},
    {V::OverdueChart, "'OVERDUE' Chart", "menu4", V::MainOnly, 1003, kSingleExit},
    {V::ChartDateSelection, "Frequency Chart - Select Date", "menu5", V::MainOnly, 1004,
     kChartDateButtons},
    {V::Patterns, "Patterns", "menu6", V::MainOnly, 1005, kSingleExit},
    {V::EntryDateSelection, "Enter New or Change Old Data - Select Date", "menu7", V::MainOnly,
     1006, kEntryDateButtons},
    {V::TrendDateSelection, "Archives - Trend Graph Select Date", "menu8", V::MainOnly, 1007,
     kTrendDateButtons},
    {V::SkipTable, "Skipping Habit Table", "menu9", V::MainOnly, 1008, kSkipTableButtons},
    {V::RandomGenerator, "Random Numbers Generator", "menu0", V::MainOnly, 1009, kRandomButtons},
    {V::FrequencyChart, "Frequency Chart", "menu_1", V::ChartDateSelection, 1020,
     kFrequencyChartButtons},
    {V::TrendGraph, "Trend Graph", "menu_2", V::TrendDateSelection, 1020, kTrendGraphButtons},
    {V::DrawEntry, "Enter New Data", "menu_3", V::EntryDateSelection, 1020, kEntryButtons},
}};

}  // namespace

const ViewLayout& ViewLayoutOf(ViewState view) {
    const ViewLayout& layout = kViews.at(static_cast<std::size_t>(ToInt(view)));
    assert(layout.view == view);
    return layout;
}

ViewState ViewOpenedBy(int mainButtonId) {
    for (const ViewLayout& layout : kViews) {
        if (layout.owner == ViewState::MainOnly && layout.openedBy == mainButtonId &&
            layout.view != ViewState::MainOnly) {
            return layout.view;
        }
    }
    assert(false && "not a main window button that opens a view");
    return ViewState::MainOnly;
}

}  // namespace kelvara
