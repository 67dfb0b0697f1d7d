// The frame a window asks the window manager for, on X11: Qt asks for a sizing border and a
// resize function on every window, also one of fixed size; this asks for none, and keeps a
// view above its owner. The main
// window gets its caption, system menu, minimize box and close; a view only its caption and
// close. Knows nothing of what the window shows; does nothing on other platforms.
#pragma once

class QWidget;

namespace kelvara::platform {

enum class WindowKind;

// After the window is shown (it has its native window then).
void RequestFixedFrame(QWidget& top, WindowKind kind);

// After the window is shown: it is transient for its owner (WM_TRANSIENT_FOR), so the window
// manager keeps it above the owner. Qt says so only for dialogs and tool windows.
void RequestTransientFor(QWidget& top, QWidget& owner);

}  // namespace kelvara::platform
