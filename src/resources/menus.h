// The fourteen menus of the program as data, looked up by name ("menum", "menu0".."menu9",
// "menu_1".."menu_3"). Knows nothing of what the commands do.
#pragma once

#include <string_view>

#include "platform/templates.h"

namespace kelvara::resources {

// Null when there is no menu of that name (names match exactly).
const platform::MenuTemplate* FindMenu(std::string_view name);

}  // namespace kelvara::resources
