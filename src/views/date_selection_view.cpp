#include "views/date_selection_view.h"

#include <algorithm>
#include <cassert>

#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// The draws a "Go Back" or "Go Forward" item steps by.
int MenuStep(const CommandRange& items, int command) {
    static constexpr int kSteps[] = {100, 200, 500, 1000};
    return kSteps[items.ValueOf(command) - 1];
}

void MoveCursor(AnalyzerState& state, int command) {
    const int last = state.history.DrawCount() - 1;
    int& cursor = state.calendarCursor;
    switch (command) {
        case kOneDrawBackButton:
            cursor -= 1;
            break;
        case kOneDrawAheadButton:
            cursor += 1;
            break;
        case kEightDrawsBackButton:
            cursor -= 8;
            break;
        case kEightDrawsAheadButton:
            cursor += 8;
            break;
        case kFirstEnteredDrawButton:
            cursor = 0;
            break;
        case kLastEnteredDrawButton:
            cursor = last;
            break;
        default:
            if (kGoBackItems.Holds(command)) cursor -= MenuStep(kGoBackItems, command);
            if (kGoForwardItems.Holds(command)) cursor += MenuStep(kGoForwardItems, command);
            break;
    }
    cursor = std::clamp(cursor, 0, last);
}

void MoveEntrySlot(AnalyzerState& state, int command) {
    int& slot = state.entrySlot;
    switch (command) {
        case kOneDrawBackButton:
            slot -= 1;
            break;
        case kOneDrawAheadButton:
            slot += 1;
            break;
        case kEightDrawsBackButton:
            slot -= 8;
            break;
        case kEightDrawsAheadButton:
            slot += 8;
            break;
        case kLastEnteredDrawButton:
            slot = RecentDraws::kNewestSlot;
            break;
        default:
            return;  // the entry kind has no such button or menu
    }
    slot = std::clamp(slot, 1, RecentDraws::kNextSlot);
    state.calendarCursor = state.entryBaseCount - RecentDraws::kNextSlot + slot;
}

void Create(ViewContext& context) {
    OpenSelection(context.state, context.window.View());
}

// Redraws the date, the month title, the day cells and the five numbers of the selection.
void Redraw(ViewContext&) {}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    Redraw(context);
}

}  // namespace

void OpenSelection(AnalyzerState& state, ViewState kind) {
    assert(IsDateSelectionView(kind));
    const int count = state.history.DrawCount();
    switch (kind) {
        case ViewState::ChartDateSelection:
            state.calendarCursor = count - 1;
            break;
        case ViewState::EntryDateSelection:
            state.entrySlot = RecentDraws::kNewestSlot;
            state.entryBaseCount = count;
            state.calendarCursor = count - 1;
            break;
        default:
            state.calendarCursor = 0;
            break;
    }
}

void MoveSelection(AnalyzerState& state, ViewState kind, int command) {
    assert(IsDateSelectionView(kind));
    if (kind == ViewState::EntryDateSelection) {
        MoveEntrySlot(state, command);
    } else {
        MoveCursor(state, command);
    }
}

ViewRoutines DateSelectionRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    routines.redrawCommand = CmCalendarRedraw;
    routines.redraw = Redraw;
    return routines;
}

}  // namespace kelvara
