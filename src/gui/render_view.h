// render's Qt side: the view opened offscreen as the user opens it, painted and encoded.
// Knows nothing of the command line's options or of where the picture goes.
#pragma once

#include <string>

#include "gui/gui_entry.h"

namespace kelvara::gui {

// The view's client area as PNG bytes in png; empty when it was drawn, else what went wrong.
std::string RenderView(RenderRequest& request, std::string& png);

}  // namespace kelvara::gui
