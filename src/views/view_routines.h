// What each view adds to the window it lives in: what it sets when it opens, its paint, the
// private redraw command it answers, its mouse clicks and any command it handles before the
// shared table; and the window it lives in, as the views see it. One source per view fills
// in its routines. Knows nothing of menus or of how windows are opened and closed: the shell
// above builds on this, never the other way round.
#pragma once

#include <QImage>
#include <string>

#include "model/analyzer_model.h"
#include "platform/device_context.h"
#include "platform/window.h"
#include "views/command_ids.h"

namespace kelvara {

class DrawStore;

// The window a view lives in, implemented by the shell's window type.
class ViewHost {
  public:
    // Which view this window shows; a view has its kind for its whole life.
    virtual ViewState View() const = 0;
    virtual platform::Window& Window() = 0;
    // The title picture in the main window; empty in every view.
    virtual const QImage& Bitmap() const = 0;
    // Sends a command without a control to the main window: it reaches the active window.
    virtual void SendCommand(int id) = 0;
    // Where a change to the history is kept; null when the program runs without one
    // (render), and then nothing can be stored.
    virtual DrawStore* Store() = 0;
    // Tells the user why a change to the history was not kept, or that it was read again.
    virtual void ReportStoreProblem(const std::string& message) = 0;
    // Asks the user a question that Yes or No answers (No by default); true for Yes.
    virtual bool Ask(const std::string& question) = 0;

  protected:
    ~ViewHost() = default;
};

struct ViewContext {
    AnalyzerModel& model;
    ViewHost& window;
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
    // The paint draws past PlotArea (a regression line steep enough to leave the chart): a
    // change of the tested number repaints the whole client area, so that no old line stays.
    bool drawsPastPlot = false;
    // A key typed in the view that the window does not answer for every view; true when used.
    bool (*keyPressed)(ViewContext&, const platform::KeyPress& key) = nullptr;
};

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

// What the draw entry view tells once the history was read again with its numbers still
// selected: what another program changed (each draw corrected or added with its numbers, the
// draws gone, or the file gone and the built-in history shown), how many draws the history
// holds, and the draw the numbers are now for; where that draw itself changed, that Save asks
// before it stores them over it.
std::string EntryReloadNotice(const AnalyzerModel& model, const ReloadOutcome& reload);

}  // namespace kelvara
