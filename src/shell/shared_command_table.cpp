#include "shell/shared_command_table.h"

#include "platform/application.h"
#include "resources/dialogs.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"
#include "shell/view_table.h"
#include "views/date_selection_view.h"
#include "views/primitives.h"

namespace kelvara {
namespace {

using platform::MenuItemState;

// Items a menu does not hold are left alone ("menu7" has no date moves).
void SetItem(AnalyzerWindow& window, int id, MenuItemState state) {
    if (window.Window().MenuAction(id) != nullptr) window.Window().SetMenuItemState(id, state);
}

void SetItems(AnalyzerWindow& window, const CommandRange& ids, MenuItemState state) {
    for (int id = ids.first; id <= ids.last; ++id) SetItem(window, id, state);
}

// The main window's About and help items, grayed while a view is open.
void SetMainDialogItems(AnalyzerWindow& main, MenuItemState state) {
    SetItem(main, kAboutItem, state);
    SetItems(main, kViewHelpItems, state);
}

// "Go Back" and "Go Forward", grayed while a follow-up view is open.
void SetDateMoveItems(AnalyzerWindow& dateView, MenuItemState state) {
    SetItems(dateView, kGoBackItems, state);
    SetItems(dateView, kGoForwardItems, state);
}

ViewState CurrentView(const CommandContext& context) {
    return context.kv.Model().CurrentView();
}

// The main window's view buttons: only with no view open.
void OpenView(CommandContext& context, int id) {
    if (CurrentView(context) != ViewState::MainOnly) return;
    AnalyzerWindow& main = context.window;
    SetMainDialogItems(main, MenuItemState::Grayed);
    if (context.kv.Open(ViewOpenedBy(id), main) == nullptr) {
        // The view could not be created and the user went on: back to the main window.
        SetMainDialogItems(main, MenuItemState::Enabled);
        context.kv.Model().SetView(ViewState::MainOnly);
    }
}

void ExitProgram(CommandContext& context, int) {
    if (CurrentView(context) == ViewState::MainOnly) context.kv.EndProgram();
}

void RunHelp(CommandContext& context, int id) {
    const char* name = HelpDialogOf(id);
    if (name == nullptr) return;
    const platform::DialogTemplate* dialog = resources::FindDialog(name);
    // The About box belongs to the main window; a help dialog to the window that asked.
    AnalyzerWindow* owner = id == kAboutItem ? context.kv.MainWindow() : &context.window;
    if (dialog != nullptr && owner != nullptr) {
        context.kv.Application().RunDialog(owner->Window(), *dialog);
    }
}

// "Exit" of views 1..10; nothing while a follow-up view is open.
void ExitView(CommandContext& context, int) {
    if (IsFollowUpView(CurrentView(context))) return;
    AnalyzerWindow& view = context.window;
    if (!IsTopLevelView(view.View())) return;
    if (AnalyzerWindow* main = context.kv.MainWindow()) {
        SetMainDialogItems(*main, MenuItemState::Enabled);
    }
    context.kv.Model().SetView(ViewState::MainOnly);
    context.kv.Close(view);
}

// Back to the date selection view beneath: its items enabled again, its state restored.
void ReturnToDateSelection(KV& kv, AnalyzerWindow& dateView) {
    AnalyzerModel& model = kv.Model();
    SetDateMoveItems(dateView, MenuItemState::Enabled);
    switch (model.CurrentView()) {
        case ViewState::FrequencyChart:
            model.SetView(ViewState::ChartDateSelection);
            SetItem(dateView, kChartDateHelpItem, MenuItemState::Enabled);
            break;
        case ViewState::TrendGraph:
            model.SetView(ViewState::TrendDateSelection);
            SetItem(dateView, kTrendDateHelpItem, MenuItemState::Enabled);
            break;
        case ViewState::DrawEntry:
            model.SetView(ViewState::EntryDateSelection);
            SetItem(dateView, kEntryDateHelpItem, MenuItemState::Enabled);
            break;
        default:
            break;
    }
}

// "Exit" of views 11..13.
void ExitSubView(CommandContext& context, int) {
    AnalyzerWindow& view = context.window;
    AnalyzerWindow* owner = view.Owner();
    if (!IsFollowUpView(view.View()) || owner == nullptr) return;
    ReturnToDateSelection(context.kv, *owner);
    context.kv.Close(view);
}

// "View Chart", "Enter/Change Data" and "View Graph" of the date selection views.
void OpenFollowUp(CommandContext& context, int) {
    if (IsFollowUpView(CurrentView(context))) return;
    AnalyzerWindow& dateView = context.window;
    ViewState followUp;
    switch (dateView.View()) {
        case ViewState::ChartDateSelection:
            SetItem(dateView, kChartDateHelpItem, MenuItemState::Grayed);
            SetDateMoveItems(dateView, MenuItemState::Grayed);
            followUp = ViewState::FrequencyChart;
            break;
        case ViewState::EntryDateSelection:
            SetItem(dateView, kEntryDateHelpItem, MenuItemState::Grayed);
            followUp = ViewState::DrawEntry;
            break;
        case ViewState::TrendDateSelection:
            SetItem(dateView, kTrendDateHelpItem, MenuItemState::Grayed);
            SetDateMoveItems(dateView, MenuItemState::Grayed);
            followUp = ViewState::TrendGraph;
            break;
        default:
            return;
    }
    if (context.kv.Open(followUp, dateView) == nullptr) {
        ReturnToDateSelection(context.kv, dateView);
    }
}

// The date moves: nothing while the follow-up view is in front.
void MoveDate(CommandContext& context, int id) {
    if (IsFollowUpView(CurrentView(context))) return;
    if (!IsDateSelectionView(context.window.View())) return;
    MoveSelection(context.kv.Model(), context.window.View(), id);
    context.kv.SendCommand(CmCalendarRedraw);
}

// After a change of a selection: the skipping table and the patterns redraw their changing
// part only; the other views repaint their plot.
void Redraw(CommandContext& context, bool patternsPartial) {
    const ViewState view = CurrentView(context);
    if (view == ViewState::SkipTable) {
        context.kv.SendCommand(CmSkipTableRedraw);
    } else if (patternsPartial && view == ViewState::Patterns) {
        context.kv.SendCommand(CmPatternsRedraw);
    } else if (RoutinesOf(context.window.View()).drawsPastPlot) {
        InvalidateClientArea(context.window);
    } else {
        InvalidatePlot(context.window);
    }
}

void SetTestedNumber(CommandContext& context, int id) {
    context.kv.Model().SetTestedNumber(kNumberToTestItems.ValueOf(id));
    Redraw(context, false);
}

void SetDrawsToTestFromMenu(CommandContext& context, int id) {
    context.kv.Model().SetDrawsToTest(kDrawsToTestItems.ValueOf(id));
    Redraw(context, false);
}

void SetDrawsToTestFromButton(CommandContext& context, int id) {
    context.kv.Model().SetDrawsToTest(kSpanButtons.ValueOf(id));
    InvalidatePlot(context.window);
}

void StepTestedNumber(CommandContext& context, int id) {
    context.kv.Model().StepTestedNumber(id == kNumberDownButton ? -1 : +1);
    Redraw(context, true);
}

void NewRandomSet(CommandContext& context, int) {
    // The repaint waits in the queue, so it shows the new set.
    InvalidatePlot(context.window);
    context.kv.Model().NewRandomSet();
}

void PrivateRedraw(CommandContext& context, int id) {
    const ViewRoutines& routines = RoutinesOf(context.window.View());
    if (routines.redrawCommand == id && routines.redraw != nullptr) {
        ViewContext viewContext{context.kv.Model(), context.window};
        routines.redraw(viewContext);
    }
}

// Window destruction needs no row: the title picture goes with the window object.
constexpr CommandRange Single(int id) {
    return {id, id};
}

constexpr CommandRow kTable[] = {
    {kOpenViewButtons, OpenView},
    {Single(kExitProgramButton), ExitProgram},
    {Single(kAboutItem), RunHelp},
    {kViewHelpItems, RunHelp},
    {{kChartDateHelpItem, kChartHelpItem}, RunHelp},
    {{kEntryDateHelpItem, kEntryHelpItem}, RunHelp},
    {{kTrendDateHelpItem, kTrendHelpItem}, RunHelp},
    {Single(kExitViewButton), ExitView},
    {Single(kExitSubViewButton), ExitSubView},
    {Single(kOpenFollowUpButton), OpenFollowUp},
    {kDateMoveButtons, MoveDate},
    {kGoBackItems, MoveDate},
    {kGoForwardItems, MoveDate},
    {kNumberToTestItems, SetTestedNumber},
    {kDrawsToTestItems, SetDrawsToTestFromMenu},
    {kSpanButtons, SetDrawsToTestFromButton},
    {{kNumberDownButton, kNumberUpButton}, StepTestedNumber},
    {Single(kGenerateButton), NewRandomSet},
    {kPrivateRedraws, PrivateRedraw},
};

struct HelpRow {
    int commandId;
    const char* dialog;
};

// The view help items 109..118 in order, then those of the date views and their follow-ups.
constexpr HelpRow kHelpDialogs[] = {
    {kAboutItem, "About"},
    {kViewHelpItems.IdOf(1), "DIALOG_1"},
    {kViewHelpItems.IdOf(2), "DIALOG_2"},
    {kViewHelpItems.IdOf(3), "DIALOG_3"},
    {kViewHelpItems.IdOf(4), "DIALOG_4"},
    {kViewHelpItems.IdOf(5), "DIALOG_5"},
    {kChartDateHelpItem, "DIALOG_5a"},
    {kChartHelpItem, "DIALOG_5b"},
    {kViewHelpItems.IdOf(6), "DIALOG_6"},
    {kViewHelpItems.IdOf(7), "DIALOG_7"},
    {kEntryDateHelpItem, "DIALOG_7a"},
    {kEntryHelpItem, "DIALOG_7b"},
    {kViewHelpItems.IdOf(8), "DIALOG_8"},
    {kTrendDateHelpItem, "DIALOG_8a"},
    {kTrendHelpItem, "DIALOG_8b"},
    {kViewHelpItems.IdOf(9), "DIALOG_9"},
    {kViewHelpItems.IdOf(10), "DIALOG_0"},
};

}  // namespace

std::span<const CommandRow> SharedCommandTable() {
    return kTable;
}

void DispatchSharedCommand(CommandContext& context, int id) {
    for (const CommandRow& row : kTable) {
        if (row.ids.Holds(id)) {
            row.handler(context, id);
            return;
        }
    }
}

const char* HelpDialogOf(int commandId) {
    for (const HelpRow& row : kHelpDialogs) {
        if (row.commandId == commandId) return row.dialog;
    }
    return nullptr;
}

}  // namespace kelvara
