// The window library (the window program and render, on Qt), loaded when a command needs
// it, so that the other commands never load Qt. Knows nothing of what the library draws.
#pragma once

#include "gui/gui_entry.h"

namespace kelvara::cli {

// The library beside the program (the build tree) or where it is installed. Throws
// CommandFailure, with the loader's reason, when it cannot be loaded.
const gui::GuiEntry& LoadGuiLibrary();

}  // namespace kelvara::cli
