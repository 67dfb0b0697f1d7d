// The date selection views: the three kinds (frequency chart, draw entry, trend graph), the
// selection each opens with, and the moves of the selected draw with their bounds.
// Knows nothing of the views they open.
#pragma once

#include "views/analyzer_state.h"
#include "views/command_ids.h"

namespace kelvara {

constexpr bool IsDateSelectionView(ViewState view) {
    return view == ViewState::ChartDateSelection || view == ViewState::EntryDateSelection ||
           view == ViewState::TrendDateSelection;
}

// The selection at opening: the newest draw (chart and entry kinds) or the first (graph).
void OpenSelection(AnalyzerState& state, ViewState kind);

// The date moves: kDateMoveButtons, kGoBackItems and kGoForwardItems. The chart and graph kinds
// keep CalendarCursor within the history; the entry kind keeps EntrySlot within 1..201 and moves
// CalendarCursor with it.
void MoveSelection(AnalyzerState& state, ViewState kind, int command);

}  // namespace kelvara
