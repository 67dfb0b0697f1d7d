// Menus and dialogs as data: the templates that resources hold by name and that the window
// layer builds into menu bars and modal dialogs. Knows nothing of what the items do.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace kelvara::platform {

// An item with a command id, or (id 0) a sub-popup with items of its own.
struct MenuItem {
    int commandId = 0;
    std::string text;
    std::vector<MenuItem> items;
};

struct MenuPopup {
    std::string title;
    std::vector<MenuItem> items;
};

// The popup titled "Help" stands at the right end of the bar; the others at the left in order.
struct MenuTemplate {
    std::string name;
    std::vector<MenuPopup> popups;
};

enum class DialogControlKind { Text, CenteredText, PushButton, BlackFrame, Icon };

// Position and size in dialog units: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height.
struct DialogControl {
    DialogControlKind kind = DialogControlKind::Text;
    int id = -1;
    std::string text;
    Rect box;      // left, top, right = left + width, bottom = top + height
    QImage image;  // for an icon: shown at its natural size
};

struct DialogTemplate {
    std::string name;  // looked up without regard to case
    std::string caption;
    Rect box;  // relative to the owner window, in dialog units
    std::vector<DialogControl> controls;
};

}  // namespace kelvara::platform
