// Whether the window can be shown: Qt aborts when its platform cannot reach a display, so
// the reason is found here first, before any Qt object exists, by a plain connect to the X or
// Wayland socket. Knows nothing of the window itself.
#pragma once

#include <optional>
#include <string>

namespace kelvara::cli {

// Empty when the window can be shown (or another platform, such as offscreen, is Qt's to
// judge); else a message that names the display and what is wrong with it.
std::optional<std::string> DisplayProblem();

}  // namespace kelvara::cli
