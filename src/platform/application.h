// The application object: the Qt application, the default font, the message loop, which of
// our windows is active, modal dialogs from templates, the report of a window or dialog that
// could not be created, and the single-instance lock. Knows nothing of lotteries.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/templates.h"

class QApplication;
class QLockFile;

namespace kelvara::platform {

class Window;

enum class ErrorAnswer { Continue, Stop };

class Application {
  public:
    Application(int& argc, char** argv, const std::string& name);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The font every window draws its text with (a TrueType file's bytes), without
    // antialiasing, at the given pixel size. False when the platform does not take it (its
    // font database registers no application font): nothing is changed then.
    [[nodiscard]] bool SetDefaultFont(const QByteArray& fontData, int pixelSize);

    // Runs the message loop until Quit; returns the exit code given to Quit. After a Quit
    // made before the loop runs, it returns that code at once.
    int Run();
    void Quit(int exitCode = 0);
    // The code of a Quit made while no loop ran (e.g. "No" when the main window failed).
    std::optional<int> PendingExitCode() const;

    // The window of ours that is active: the last one shown; when it closes, its owner (which
    // then asks the window manager for the focus).
    Window* ActiveWindow() const;

    // Builds the dialog from its template, owned by owner, and runs it modally; "OK" (id 1),
    // Escape and the close button end it. Returns the id of the button that ended it (2 for
    // Escape and the close button), or -1 when it could not be created.
    int RunDialog(Window& owner, const DialogTemplate& dialog);
    // Tests replace the runner, e.g. with one that records the dialog's name.
    using DialogRunner = std::function<int(Window& owner, const DialogTemplate& dialog)>;
    void SetDialogRunner(DialogRunner runner);

    // A warning with an OK button over the owner, run modally.
    void ShowWarning(Window& owner, const std::string& caption, const std::string& text);
    // A piece of information with an OK button, over no window of ours, run modally. Shown
    // only where a person can see it: not on a platform without a screen (offscreen,
    // minimal).
    void ShowNotice(const std::string& caption, const std::string& text);
    // The same as a piece of information rather than a warning.
    void ShowInformation(Window& owner, const std::string& caption, const std::string& text);
    // A question with the buttons Yes and No over the owner, run modally; No is the default
    // (Enter, Escape and the close button answer No). True for Yes.
    bool AskYesNo(Window& owner, const std::string& caption, const std::string& text);

    // When a window or dialog cannot be created: "Error code = %d. Continue?" with the
    // caption "Application Error" and the buttons Yes and No. Stop (No) ends the program
    // with that code; Continue (Yes) goes on without the window.
    using ErrorPrompt = std::function<ErrorAnswer(int errorCode)>;
    void SetErrorPrompt(ErrorPrompt prompt);
    // For tests: the next creation of a window or dialog fails with this code.
    void InjectCreationFailure(int errorCode);
    // Used by Window and RunDialog: nullopt when creation may go ahead, else the error code
    // after the prompt said Continue (a Stop ends the program).
    std::optional<int> CheckCreation();

    // Brings the program's windows to the front: minimized ones are shown again, and the
    // active window (or the modal dialog over it) is raised and asked for the focus.
    void BringToFront();
    // Where the windows show, in words: "display :0", "Wayland display wayland-0", or "the
    // offscreen platform".
    static std::string DisplayName();

    // Tracking of the active window, kept by Window.
    void WindowShown(Window& window);
    void WindowGone(Window& window);

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

// Held for the life of the window program, in the XDG runtime directory; a stale lock left
// by a crashed copy is taken over. Null when another copy holds it.
class SingleInstanceLock {
  public:
    static std::unique_ptr<SingleInstanceLock> Acquire(const std::string& name);
    ~SingleInstanceLock();

  private:
    explicit SingleInstanceLock(std::unique_ptr<QLockFile> lock);
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace kelvara::platform
