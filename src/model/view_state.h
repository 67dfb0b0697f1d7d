// Which view is open, as the program keeps it and as the command line names views. Knows
// nothing of windows or of what a view draws.
#pragma once

#include <cstdint>

namespace kelvara {

// At most one top-level view (1..10) and one follow-up view (11..13) are open.
enum class ViewState : std::int16_t {
    MainOnly = 0,
    FrequencyAnalyzer = 1,
    RegressionChart = 2,
    Conjunction = 3,
    OverdueChart = 4,
    ChartDateSelection = 5,
    Patterns = 6,
    EntryDateSelection = 7,
    TrendDateSelection = 8,
    SkipTable = 9,
    RandomGenerator = 10,
    FrequencyChart = 11,
    TrendGraph = 12,
    DrawEntry = 13,
};

inline constexpr int kViewStateCount = 14;

constexpr int ToInt(ViewState view) {
    return static_cast<int>(view);
}
constexpr bool IsTopLevelView(ViewState view) {
    return ToInt(view) >= 1 && ToInt(view) <= 10;
}
constexpr bool IsFollowUpView(ViewState view) {
    return ToInt(view) >= 11;
}
constexpr bool IsDateSelectionView(ViewState view) {
    return view == ViewState::ChartDateSelection || view == ViewState::EntryDateSelection ||
           view == ViewState::TrendDateSelection;
}

}  // namespace kelvara
