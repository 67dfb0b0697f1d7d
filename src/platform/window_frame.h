// The frame a window asks the window manager for, on X11, and where it stands. Qt asks for a
// sizing border, a maximize box and a resize function on every window, also one of fixed
// size, and gives the position of a window to its client area, which leaves the caption
// above the screen; this asks for the frame the window is meant to have, with its outer
// corner where asked. Knows nothing of what the window shows; the placement works on every
// platform, the hints do nothing off X11.
#pragma once

#include <cstdint>

class QWidget;

namespace kelvara::platform {

// Main: caption, system menu and minimize box. View: caption only. Dialog: caption, system
// menu and a modal frame. None has a sizing frame or a maximize box.
enum class FrameKind { Main, View, Dialog };

// The Motif window manager hints of a frame, as every X11 window manager reads them.
struct MotifHints {
    std::uint32_t flags;
    std::uint32_t functions;
    std::uint32_t decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};
MotifHints MotifHintsOf(FrameKind kind);

// Before the window is shown: its frame's outer corner goes to (x,y) of the screen (north-west
// gravity), once its size is settled.
void PlaceFrameAt(QWidget& top, int x, int y);

// Before the window is shown (it gets its native window here): the frame of the kind. A
// dialog also says that it is one, modal (_NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_STATE_MODAL).
void RequestFrame(QWidget& top, FrameKind kind);

// After the window is shown: it is transient for its owner (WM_TRANSIENT_FOR), so the window
// manager keeps it above the owner. Qt says so only for dialogs and tool windows, and takes
// the property away from other windows when it shows them.
void RequestTransientFor(QWidget& top, QWidget& owner);

}  // namespace kelvara::platform
