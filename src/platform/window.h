// A top-level window of the program: a fixed 638 x 440 client area below its menu bar, a
// backing image that holds everything drawn, push buttons, a menu built from a template, the
// paint cycle with its dirty region, and routing of the commands it receives.
// Knows nothing of lotteries or of what the commands mean.
#pragma once

#include <memory>
#include <string>

#include "platform/device_context.h"
#include "platform/geometry.h"
#include "platform/templates.h"

class QAction;
class QMenuBar;
class QPushButton;
class QWidget;

namespace kelvara::platform {

class Application;

// Main: caption, system menu and minimize box. View: caption only. Neither has a sizing
// frame or a maximize box: the size is fixed.
enum class WindowKind { Main, View };
enum class MenuItemState { Enabled, Grayed };

// The keys a window answers, as the user typed them: Help is F1, Enter either Return key.
enum class Key { Escape, Help, Backspace, Enter, Space, Digit };
struct KeyPress {
    Key key;
    int digit = 0;  // 0..9 for Key::Digit
};

// What the layers above supply for a window.
class WindowHandler {
  public:
    virtual ~WindowHandler() = default;
    // Redraws the dirty part; dc is clipped to it. The whole client area on first show.
    virtual void Paint(DeviceContext& dc) = 0;
    // A button click, a menu command, or a command sent by the program.
    virtual void Command(int id) = 0;
    virtual void LeftButtonDown(int /*x*/, int /*y*/) {}
    // A key typed in the window or one of its buttons; true when it was used. A key left
    // unused does what it does by itself: Space and Enter press the focused button.
    virtual bool KeyPressed(const KeyPress& /*key*/) { return false; }
    // The window manager asks to close the window (its close button).
    virtual void CloseRequested() = 0;
};

class Window {
  public:
    static constexpr int kClientWidth = 638;
    static constexpr int kClientHeight = 440;
    // The screen the program is laid out for: windows fill it, dialogs stay inside it.
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    // owner: the window it stays above and is destroyed with (none for the main window).
    Window(Application& application, Window* owner, std::string caption, WindowKind kind,
           WindowHandler& handler);
    // May run inside one of the window's own handlers: the Qt widgets go away at the next
    // turn of the event loop and deliver nothing more. Owned windows go with it.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A push button child of the client area, never a default button; a click delivers
    // the id to the handler's Command.
    void AddButton(int id, const std::string& caption, int x, int y, int width, int height);
    void SetMenu(const MenuTemplate& menu);
    void SetMenuItemState(int commandId, MenuItemState state);
    MenuItemState GetMenuItemState(int commandId) const;
    // Opens the "Help" popup of the menu bar for the keyboard (the arrows move in it).
    void OpenHelpMenu();

    // Creates and shows the window at screen position (0,0); it becomes the active window.
    // False when it could not be created: the user was asked, and either goes on without
    // it or the program is ending with the error code (Application::Quit). On first show
    // the whole client area is painted when the message loop comes to it.
    bool Show();
    bool IsShown() const;

    // Adds the area to the dirty region and posts one repaint.
    void Invalidate(const Rect& area);
    // Runs a pending repaint now (the message loop does it too).
    void PaintPending();
    // A device context for drawing outside the paint cycle; the screen is updated when it
    // goes away.
    std::unique_ptr<DeviceContext> GetDC();

    // Delivers the command to the active window of ours, or the nearest one above it in its
    // owner chain, else to this window. Synchronous.
    void SendCommand(int id);
    // Delivers the command to this window's own handler.
    void DeliverCommand(int id);

    // The window system's warning sound, for a key that was typed to no use.
    static void Beep();

    Window* Owner() const;
    const std::string& Caption() const;
    QImage& BackingImage();

    // For tests and for the layers that drive Qt directly.
    QWidget* Widget() const;
    QWidget* ClientWidget() const;
    QPushButton* Button(int id) const;
    QAction* MenuAction(int commandId) const;
    QMenuBar* MenuBar() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kelvara::platform
