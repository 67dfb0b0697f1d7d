// The one window type of the program: the main window and every view. It builds its window
// from the table of states, paints through its view's routine and hands every command to
// its view and then to the shared command table. Knows nothing of what a view computes.
#pragma once

#include <QImage>
#include <string>

#include "model/analyzer_model.h"
#include "platform/window.h"
#include "views/view_routines.h"

namespace kelvara {

class KV;

class AnalyzerWindow final : public platform::WindowHandler, public ViewHost {
  public:
    // The view's constructor: sets ViewState, creates the buttons, loads the menu and runs
    // the view's own creation. KV shows it afterwards.
    AnalyzerWindow(KV& kv, ViewState view, AnalyzerWindow* owner);
    AnalyzerWindow(const AnalyzerWindow&) = delete;
    AnalyzerWindow& operator=(const AnalyzerWindow&) = delete;

    ViewState View() const override { return m_view; }
    AnalyzerWindow* Owner() const { return m_owner; }
    platform::Window& Window() override { return m_window; }
    // The title picture in the main window; empty in every view.
    const QImage& Bitmap() const override { return m_bitmap; }
    void SendCommand(int id) override;
    DrawStore* Store() override;
    void ReportStoreProblem(const std::string& message) override;
    // Through the tests' answerer when one is set, else a question box over the window.
    bool Ask(const std::string& question) override;
    // Tells the user that the history changed under the window: through the same hook as
    // ReportStoreProblem, else an information box over the window.
    void Inform(const std::string& message);

    void Paint(platform::DeviceContext& dc) override;
    // May close this window: nothing of it is touched after the command is handled.
    void Command(int id) override;
    void LeftButtonDown(int x, int y) override;
    // Escape does what the view's exit button does, F1 what its Help item does; the rest
    // goes to the view.
    bool KeyPressed(const platform::KeyPress& key) override;
    // A view does what its exit button does; the main window ends the program.
    void CloseRequested() override;

  private:
    ViewContext Context();

    KV& m_kv;
    ViewState m_view;
    AnalyzerWindow* m_owner;
    QImage m_bitmap;
    platform::Window m_window;
};

}  // namespace kelvara
