// What each view adds to the window it lives in: what it sets when it opens, its paint, the
// private redraw command it answers, its mouse clicks and any command it handles before the
// shared table. One source per view fills in its routines. Knows nothing of menus or of how
// windows are opened and closed.
#pragma once

#include "platform/device_context.h"
#include "shell/analyzer_state.h"

namespace kelvara {

class AnalyzerWindow;
class KV;

struct ViewContext {
    KV& kv;
    AnalyzerState& state;
    AnalyzerWindow& window;
};

struct ViewRoutines {
    // Runs in the view's constructor, after ViewState is set: the globals the view resets.
    void (*create)(ViewContext&) = nullptr;
    void (*paint)(ViewContext&, platform::DeviceContext&) = nullptr;
    // The private redraw command (11115..11118) this view answers, 0 for none, and its
    // handler, which draws on a device context of its own.
    int redrawCommand = 0;
    void (*redraw)(ViewContext&) = nullptr;
    void (*leftButtonDown)(ViewContext&, int x, int y) = nullptr;
    // A command the view handles itself, before the shared table; true when it did.
    bool (*ownCommand)(ViewContext&, int id) = nullptr;
};

// The private redraw commands.
inline constexpr int CmCalendarRedraw = 11115;
inline constexpr int CmPatternsRedraw = 11116;
inline constexpr int CmSkipTableRedraw = 11117;
inline constexpr int CmEntryRedraw = 11118;

ViewRoutines MainWindowRoutines();
ViewRoutines FrequencyAnalyzerRoutines();
ViewRoutines RegressionChartRoutines();
ViewRoutines ConjunctionRoutines();
ViewRoutines OverdueChartRoutines();
ViewRoutines DateSelectionRoutines();
ViewRoutines PatternsRoutines();
ViewRoutines SkipTableRoutines();
ViewRoutines RandomGeneratorRoutines();
ViewRoutines FrequencyChartRoutines();
ViewRoutines TrendGraphRoutines();
ViewRoutines DrawEntryRoutines();

const ViewRoutines& RoutinesOf(ViewState view);

}  // namespace kelvara
