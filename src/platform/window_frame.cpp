#include "platform/window_frame.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace kelvara::platform {
namespace {

constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kHintsInputMode = 1u << 2;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimize = 1u << 3;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorTitle = 1u << 3;
constexpr std::uint32_t kDecorMenu = 1u << 4;
constexpr std::uint32_t kDecorMinimize = 1u << 5;
constexpr std::int32_t kInputApplicationModal = 1;

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name, std::size_t length) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(length), name),
        nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

MotifHints MotifHintsOf(FrameKind kind) {
    switch (kind) {
        case FrameKind::Main:
            return {kHintsFunctions | kHintsDecorations,
                    kFunctionMove | kFunctionMinimize | kFunctionClose,
                    kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
        case FrameKind::View:
            // No system menu: nothing closes it but its own buttons.
            return {kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorBorder | kDecorTitle,
                    0, 0};
        case FrameKind::Dialog:
            break;
    }
    // The system menu of a dialog moves and closes it; the frame says it is modal.
    return {kHintsFunctions | kHintsDecorations | kHintsInputMode, kFunctionMove | kFunctionClose,
            kDecorBorder | kDecorTitle | kDecorMenu, kInputApplicationModal, 0};
}

void PlaceFrameAt(QWidget& top, int x, int y) {
    // Its size settled first: a resize of the widget after this gives the position to the
    // client area again. Then the native window, so that the position can be given as the
    // frame's: the window manager puts the frame's outer corner there (north-west gravity),
    // where a position of the client area (static gravity) leaves the caption above the
    // screen.
    if (QLayout* layout = top.layout()) layout->activate();
    top.winId();
    if (QWindow* window = top.windowHandle()) {
        window->setFramePosition(QPoint(x, y));
    } else {
        top.move(x, y);
    }
}

void RequestFrame(QWidget& top, FrameKind kind) {
    // Qt writes its own hints when it makes the native window: ours come after them.
    top.winId();
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    const xcb_atom_t atom = Atom(connection, kName, sizeof kName - 1);
    if (atom == XCB_ATOM_NONE) return;
    const MotifHints hints = MotifHintsOf(kind);
    const auto window = static_cast<xcb_window_t>(top.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, sizeof hints / 4,
                        &hints);
    if (kind != FrameKind::Main) {
        static constexpr char kType[] = "_NET_WM_WINDOW_TYPE";
        static constexpr char kToolbar[] = "_NET_WM_WINDOW_TYPE_TOOLBAR";
        static constexpr char kNormal[] = "_NET_WM_WINDOW_TYPE_NORMAL";
        static constexpr char kDialog[] = "_NET_WM_WINDOW_TYPE_DIALOG";
        const xcb_atom_t types[] = {Atom(connection, kToolbar, sizeof kToolbar - 1),
                                    kind == FrameKind::Dialog
                                        ? Atom(connection, kDialog, sizeof kDialog - 1)
                                        : Atom(connection, kNormal, sizeof kNormal - 1)};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                            Atom(connection, kType, sizeof kType - 1), XCB_ATOM_ATOM, 32, 2, types);
    }
    xcb_flush(connection);
}

void RequestTransientFor(QWidget& top, QWidget& owner) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const auto window = static_cast<xcb_window_t>(top.winId());
    const auto ownerWindow = static_cast<xcb_window_t>(owner.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
    xcb_flush(connection);
}

}  // namespace kelvara::platform
