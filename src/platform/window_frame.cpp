/*
 * Writes two properties on an X11 window: the frame it wants and the window it belongs above. Both
 * functions first ask Qt for its xcb connection and return without effect when there is none, as
 * on Wayland. Otherwise they replace the property whole and flush, because xcb only queues
 * requests and the server would see nothing until the queue is sent.
 */
#include "platform/window_frame.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

#include "platform/window.h"

namespace kelvara::platform {
namespace {

// The Motif window manager hints, as every X11 window manager reads them.
struct MotifHints {
    // Says which of the next fields count; inputMode and status go out as 0 with their flag bits
    // unset.
    std::uint32_t flags;
    std::uint32_t functions;
    std::uint32_t decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};

constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimize = 1u << 3;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorTitle = 1u << 3;
constexpr std::uint32_t kDecorMenu = 1u << 4;
constexpr std::uint32_t kDecorMinimize = 1u << 5;

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void RequestTransientFor(QWidget& top, QWidget& owner) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const auto window = static_cast<xcb_window_t>(top.winId());
    const auto ownerWindow = static_cast<xcb_window_t>(owner.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
    xcb_flush(connection);
}

void RequestFixedFrame(QWidget& top, WindowKind kind) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    // Waits for the server's answer. The 0 lets the server create the atom if it is new, and the
    // length leaves out the closing NUL. The reply is heap memory that this function must free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (atom == nullptr) return;
    const bool main = kind == WindowKind::Main;
    // A view gets functions 4 + 32 = 36 and decorations 2 + 8 = 10; the main window gets 44 and
    // 58.
    const MotifHints hints{
        kHintsFunctions | kHintsDecorations,
        kFunctionMove | kFunctionClose | (main ? kFunctionMinimize : 0u),
        kDecorBorder | kDecorTitle | (main ? kDecorMenu | kDecorMinimize : 0u),
        0,
        0,
    };
    // Five 32-bit items: 20 bytes / 4.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(top.winId()),
                        atom->atom, atom->atom, 32, sizeof hints / 4, &hints);
    xcb_flush(connection);
    std::free(atom);
}

}  // namespace kelvara::platform
