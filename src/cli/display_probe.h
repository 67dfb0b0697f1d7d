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
//
// An X server counts as there when its connection setup succeeds, its setup reply holds what
// Xlib needs (Qt opens the display through Xlib, which refuses a reply that libxcb takes), and
// it answers one request; a server that does not within 5 seconds is named with that limit.
// The tests' hook: KELVARA_TEST_DISPLAY_WAIT_MS, a number of milliseconds below 5000, makes
// that limit shorter, so that a test of a server that never answers does not wait 5 seconds.
// Nothing else reads it, and no value makes the limit longer.
std::future<std::optional<std::string>> StartDisplayProbe();

}  // namespace kelvara::cli
