// The state the whole program shares: which view is open, the selections that carry a
// choice from a command to a paint, the history and the random set. One object, owned by the
// application and handed to every handler and paint by reference. Knows nothing of windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/draw_entry.h"
#include "analysis/random_set.h"
#include "history/draw_history.h"
#include "history/draw_record.h"

namespace kelvara {

// Which view is open; at most one top-level view (1..10) and one follow-up view (11..13).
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

// The conjunction view's remembered click when none is pending.
inline constexpr int kNoConjunctionClick = 1000;

struct AnalyzerState {
    explicit AnalyzerState(DrawHistory drawHistory) : history(std::move(drawHistory)) {}

    ViewState viewState = ViewState::MainOnly;
    // 1..35, kept from view to view.
    int testedNumber = 1;
    // 0 until a view sets it; 1..5 the spans of 200, 100, 50, 25, 10 draws; 6 every draw.
    int drawsToTest = 0;
    // The draw chosen in a date selection view.
    DrawIndex calendarCursor = 0;
    // Entry kind of the date selection: RecentDraws slot 1..201 of the chosen draw, and the
    // draw count when the view opened (calendarCursor = entryBaseCount - 201 + entrySlot).
    int entrySlot = RecentDraws::kNewestSlot;
    int entryBaseCount = 0;
    // The conjunction view: x of the last accepted click, which its paint turns into the
    // tested number; kNoConjunctionClick when no click is pending.
    int conjunctionClickX = kNoConjunctionClick;
    DrawHistory history;
    RecentDraws recentDraws{};
    RandomSet randomSet{};

    // The draw entry view: the numbers being picked, and the last left-button press, which
    // its partial redraw applies once (x = kNoEntryClick: nothing to apply).
    EntrySelection entrySelection{};
    int entryClickX = 0;
    int entryClickY = 0;
    // The number being typed in the draw entry view (its digits so far, 0 when none), and the
    // numbers picked in the order they were picked, so that Backspace takes out the last.
    int entryTypedNumber = 0;
    int entryTypedDigits = 0;
    std::vector<int> entryPickOrder;
    // Tells the user why a change was not kept, or that the history was read again. Null: a
    // message box over the view. Tests put a recorder here.
    std::function<void(const std::string& message)> reportStoreProblem;
};

// The x the draw entry paint gives the last click, so that its redraw picks no number.
inline constexpr int kNoEntryClick = 1000;

}  // namespace kelvara
