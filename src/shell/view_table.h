// The table of states: for each ViewState the window that shows it (caption, menu, owner,
// the button of the window below that opens it) and its push buttons. Knows nothing of what
// the views draw.
#pragma once

#include <span>
#include <string_view>

#include "model/view_state.h"

namespace kelvara {

struct ButtonPlace {
    int id;
    std::string_view caption;
    int x;
    int y;
    int width;
    int height;
};

struct ViewLayout {
    ViewState view;
    std::string_view caption;
    std::string_view menu;
    // The state of the window that owns it and opens it (the main window for 1..10).
    ViewState owner;
    // The button of the owner that opens it (none for the main window: 0).
    int openedBy;
    std::span<const ButtonPlace> buttons;
};

const ViewLayout& ViewLayoutOf(ViewState view);

// The top-level view that a main window button 1000..1009 opens.
ViewState ViewOpenedBy(int mainButtonId);

}  // namespace kelvara
