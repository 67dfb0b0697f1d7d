// Whether the window can be shown: Qt aborts when its platform cannot reach a display, so
// the reason is found here first, before any Qt object exists: for X a whole connection setup
// by libxcb on a thread of its own with a time limit, for Wayland a connect to its socket, for
// each platform of QT_QPA_PLATFORM's fallback list in turn. Knows nothing of the window itself.
#pragma once

#include <future>
#include <optional>
#include <string>

namespace kelvara::cli {

// Found on a thread of its own while the caller goes on (loads the window library); get()
// waits for it. Empty when the window can be shown (or another platform, such as offscreen, is
// Qt's to judge); else a message that names the display, the platform that failed and what is
// wrong. What the thread needs of the loader is loaded before it starts.
std::future<std::optional<std::string>> StartDisplayProbe();

}  // namespace kelvara::cli
