// The frame a window asks the window manager for, on X11: Qt asks for a sizing border and a
// resize function on every window, also one of fixed size; this asks for none. The main
// window gets its caption, system menu, minimize box and close; a view only its caption and
// close. Knows nothing of what the window shows; does nothing on other platforms.
#pragma once

class QWidget;

namespace kelvara::platform {

enum class WindowKind;

// After the window is shown (it has its native window then).
void RequestFixedFrame(QWidget& top, WindowKind kind);

}  // namespace kelvara::platform
