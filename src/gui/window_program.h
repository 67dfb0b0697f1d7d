// The window program: one copy at a time, on the history the command line loaded. Knows
// nothing of how the history was found.
#pragma once

#include "gui/gui_entry.h"

namespace kelvara::gui {

int RunWindowProgram(WindowRequest& request);

}  // namespace kelvara::gui
