// The application object: it owns the state, the main window and the open views, opens and
// closes view windows, and ends the program. Knows nothing of what the views draw.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/analyzer_model.h"
#include "platform/application.h"

namespace kelvara {

class AnalyzerWindow;
class DrawStore;

// The name of the single-instance lock of the window program.
inline constexpr const char* kInstanceLockName = "kelvara";

class KV {
  public:
    // Loads the default font and the program icon into the application. The store keeps
    // every change to the history (none: nothing can be stored); it outlives the object.
    KV(platform::Application& application, DrawHistory history, DrawStore* store = nullptr);
    ~KV();
    KV(const KV&) = delete;
    KV& operator=(const KV&) = delete;

    // Whether the platform took the default font; without it nothing may be drawn (a
    // platform such as minimal registers no application font).
    bool FontLoaded() const { return m_fontLoaded; }
    // The reason the font was not taken, for the user.
    std::string FontProblem() const;

    // Constructs and shows the main window. False when it could not be created.
    bool Start();
    // The message loop, until the main window is closed; the exit code.
    int Run();

    platform::Application& Application() { return m_application; }
    AnalyzerModel& Model() { return m_model; }
    const AnalyzerModel& Model() const { return m_model; }
    DrawStore* Store() const { return m_store; }

    // Null when not open.
    AnalyzerWindow* MainWindow() const { return m_main.get(); }
    AnalyzerWindow* TopView() const { return m_top.get(); }
    AnalyzerWindow* SubView() const { return m_sub.get(); }

    // Constructs the view with its owner and shows it; null when it could not be created
    // (the window is gone again; ViewState and menus are the caller's to put back).
    AnalyzerWindow* Open(ViewState view, AnalyzerWindow& owner);
    // Opens a view with the commands its buttons deliver: the main window's button, then, for
    // a follow-up view, the date selection view's open button (beforeFollowUp runs between,
    // on the date selection view just opened). The view, or null when a window could not be
    // created. With MainOnly, the main window.
    AnalyzerWindow* OpenThroughButtons(ViewState view,
                                       const std::function<void()>& beforeFollowUp = {});
    // Closes a view (and a follow-up view above it).
    void Close(AnalyzerWindow& view);
    // Closes every window and ends the message loop with exit code 0.
    void EndProgram();
    // Sends a command without a control to the main window: it reaches the active window.
    void SendCommand(int id);
    // Reads the stored history again; when another program changed it, the open windows show
    // it at once (a draw entry view keeps its selection and says what changed). True when it
    // changed.
    bool ReloadChangedHistory();
    // Tells the user that the stored history failed its checks (`loadError` names the file,
    // the row and what is wrong), so that the built-in history is shown and the file is kept
    // as it is: over the main window, through the same hook as a store problem.
    void ReportLoadProblem(const std::string& loadError);

    // Called with every command a window handles, before it is handled (for tests).
    using CommandTrace = std::function<void(const AnalyzerWindow& window, int id)>;
    void SetCommandTrace(CommandTrace trace) { m_trace = std::move(trace); }
    void TraceCommand(const AnalyzerWindow& window, int id) const;

    // Tells the user why a change was not kept, or that the history was read again; unset, a
    // message box over the window. Tests put a recorder here.
    using StoreProblemReporter = std::function<void(const std::string& message)>;
    void SetStoreProblemReporter(StoreProblemReporter reporter) {
        m_storeProblemReporter = std::move(reporter);
    }
    const StoreProblemReporter& StoreProblemHook() const { return m_storeProblemReporter; }
    // Answers the questions a window asks (Yes: true); unset, a question box over the window.
    // Tests put their answer here.
    using QuestionAnswerer = std::function<bool(const std::string& question)>;
    void SetQuestionAnswerer(QuestionAnswerer answerer) {
        m_questionAnswerer = std::move(answerer);
    }
    const QuestionAnswerer& QuestionHook() const { return m_questionAnswerer; }

  private:
    platform::Application& m_application;
    AnalyzerModel m_model;
    DrawStore* m_store;
    bool m_fontLoaded = false;
    std::unique_ptr<AnalyzerWindow> m_main;
    std::unique_ptr<AnalyzerWindow> m_top;
    std::unique_ptr<AnalyzerWindow> m_sub;
    CommandTrace m_trace;
    StoreProblemReporter m_storeProblemReporter;
    QuestionAnswerer m_questionAnswerer;
};

}  // namespace kelvara
