#include "shell/shared_command_table.h"

#include <array>
#include <initializer_list>

#include "analysis/random_set.h"
#include "platform/application.h"
#include "resources/dialogs.h"
#include "shell/analyzer_window.h"
#include "shell/date_selection_view.h"
#include "shell/kv.h"
#include "shell/primitives.h"
#include "shell/view_table.h"

namespace kelvara {
namespace {

using platform::MenuItemState;

constexpr std::array<int, 11> kMainDialogItems = {12,  109, 110, 111, 112, 113,
                                                  114, 115, 116, 117, 118};
constexpr std::array<int, 8> kDateMoveItems = {301, 302, 303, 304, 401, 402, 403, 404};

// Items a menu does not hold are left alone ("menu7" has no date moves).
template <typename Ids>
void SetItems(AnalyzerWindow& window, const Ids& ids, MenuItemState state) {
    for (int id : ids) {
        if (window.Window().MenuAction(id) != nullptr) window.Window().SetMenuItemState(id, state);
    }
}

void SetItem(AnalyzerWindow& window, int id, MenuItemState state) {
    SetItems(window, std::initializer_list<int>{id}, state);
}

ViewState CurrentView(const CommandContext& context) {
    return context.kv.State().viewState;
}

// Main buttons 1000..1009: only with no view open.
void OpenView(CommandContext& context, int id) {
    if (CurrentView(context) != ViewState::MainOnly) return;
    AnalyzerWindow& main = context.window;
    SetItems(main, kMainDialogItems, MenuItemState::Grayed);
    if (context.kv.Open(ViewOpenedBy(id), main) == nullptr) {
        // The view could not be created and the user went on: back to the main window.
        SetItems(main, kMainDialogItems, MenuItemState::Enabled);
        context.kv.State().viewState = ViewState::MainOnly;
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
    AnalyzerWindow* owner = id == kAboutCommand ? context.kv.MainWindow() : &context.window;
    if (dialog != nullptr && owner != nullptr) {
        context.kv.Application().RunDialog(owner->Window(), *dialog);
    }
}

// "Exit" of views 1..10; nothing while a follow-up view is open.
void ExitView(CommandContext& context, int) {
    if (ToInt(CurrentView(context)) > 10) return;
    AnalyzerWindow& view = context.window;
    if (!IsTopLevelView(view.View())) return;
    if (AnalyzerWindow* main = context.kv.MainWindow()) {
        SetItems(*main, kMainDialogItems, MenuItemState::Enabled);
    }
    context.kv.State().viewState = ViewState::MainOnly;
    context.kv.Close(view);
}

// Back to the date selection view beneath: its items enabled again, its state restored.
void ReturnToDateSelection(KV& kv, AnalyzerWindow& dateView) {
    AnalyzerState& state = kv.State();
    SetItems(dateView, kDateMoveItems, MenuItemState::Enabled);
    switch (state.viewState) {
        case ViewState::FrequencyChart:
            state.viewState = ViewState::ChartDateSelection;
            SetItem(dateView, 1131, MenuItemState::Enabled);
            break;
        case ViewState::TrendGraph:
            state.viewState = ViewState::TrendDateSelection;
            SetItem(dateView, 1161, MenuItemState::Enabled);
            break;
        case ViewState::DrawEntry:
            state.viewState = ViewState::EntryDateSelection;
            SetItem(dateView, 1151, MenuItemState::Enabled);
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

// Button 1020 of the date selection views.
void OpenFollowUp(CommandContext& context, int) {
    if (ToInt(CurrentView(context)) >= 11) return;
    AnalyzerWindow& dateView = context.window;
    ViewState followUp;
    switch (dateView.View()) {
        case ViewState::ChartDateSelection:
            SetItem(dateView, 1131, MenuItemState::Grayed);
            SetItems(dateView, kDateMoveItems, MenuItemState::Grayed);
            followUp = ViewState::FrequencyChart;
            break;
        case ViewState::EntryDateSelection:
            SetItem(dateView, 1151, MenuItemState::Grayed);
            followUp = ViewState::DrawEntry;
            break;
        case ViewState::TrendDateSelection:
            SetItem(dateView, 1161, MenuItemState::Grayed);
            SetItems(dateView, kDateMoveItems, MenuItemState::Grayed);
            followUp = ViewState::TrendGraph;
            break;
        default:
            return;
    }
    if (context.kv.Open(followUp, dateView) == nullptr) {
        ReturnToDateSelection(context.kv, dateView);
    }
}

// 1021..1026, 301..304, 401..404: nothing while the follow-up view is in front.
void MoveDate(CommandContext& context, int id) {
    if (ToInt(CurrentView(context)) >= 11) return;
    if (!IsDateSelectionView(context.window.View())) return;
    MoveSelection(context.kv.State(), context.window.View(), id);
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
    } else {
        InvalidatePlot(context.window);
    }
}

void SetTestedNumber(CommandContext& context, int id) {
    context.kv.State().testedNumber = id - 600;
    Redraw(context, false);
}

void SetDrawsToTestFromMenu(CommandContext& context, int id) {
    context.kv.State().drawsToTest = id - 100;
    Redraw(context, false);
}

void SetDrawsToTestFromButton(CommandContext& context, int id) {
    context.kv.State().drawsToTest = id - 716;
    InvalidatePlot(context.window);
}

void StepTestedNumber(CommandContext& context, int id) {
    int& number = context.kv.State().testedNumber;
    if (id == 1015) {
        number = number <= 1 ? 35 : number - 1;
    } else {
        number = number >= 35 ? 1 : number + 1;
    }
    Redraw(context, true);
}

void NewRandomSet(CommandContext& context, int) {
    // The repaint waits in the queue, so it shows the new set.
    InvalidatePlot(context.window);
    GenerateRandomSet(context.kv.State().randomSet);
}

void PrivateRedraw(CommandContext& context, int id) {
    const ViewRoutines& routines = RoutinesOf(context.window.View());
    if (routines.redrawCommand == id && routines.redraw != nullptr) {
        ViewContext viewContext{context.kv, context.kv.State(), context.window};
        routines.redraw(viewContext);
    }
}

// Window destruction needs no row: the title picture goes with the window object.
constexpr CommandRow kTable[] = {
    {1000, 1009, OpenView},
    {kExitProgramButton, kExitProgramButton, ExitProgram},
    {kAboutCommand, kAboutCommand, RunHelp},
    {109, 118, RunHelp},
    {1131, 1132, RunHelp},
    {1151, 1152, RunHelp},
    {1161, 1162, RunHelp},
    {kExitViewButton, kExitViewButton, ExitView},
    {kExitSubViewButton, kExitSubViewButton, ExitSubView},
    {kOpenFollowUpButton, kOpenFollowUpButton, OpenFollowUp},
    {1021, 1026, MoveDate},
    {301, 304, MoveDate},
    {401, 404, MoveDate},
    {601, 635, SetTestedNumber},
    {101, 106, SetDrawsToTestFromMenu},
    {717, 721, SetDrawsToTestFromButton},
    {1015, 1016, StepTestedNumber},
    {1019, 1019, NewRandomSet},
    {CmCalendarRedraw, CmEntryRedraw, PrivateRedraw},
};

struct HelpRow {
    int commandId;
    const char* dialog;
};

constexpr HelpRow kHelpDialogs[] = {
    {12, "About"},     {109, "DIALOG_1"},   {110, "DIALOG_2"},   {111, "DIALOG_3"},
    {112, "DIALOG_4"}, {113, "DIALOG_5"},   {1131, "DIALOG_5a"}, {1132, "DIALOG_5b"},
    {114, "DIALOG_6"}, {115, "DIALOG_7"},   {1151, "DIALOG_7a"}, {1152, "DIALOG_7b"},
    {116, "DIALOG_8"}, {1161, "DIALOG_8a"}, {1162, "DIALOG_8b"}, {117, "DIALOG_9"},
    {118, "DIALOG_0"},
};

}  // namespace

std::span<const CommandRow> SharedCommandTable() {
    return kTable;
}

void DispatchSharedCommand(CommandContext& context, int id) {
    for (const CommandRow& row : kTable) {
        if (id >= row.firstId && id <= row.lastId) {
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
