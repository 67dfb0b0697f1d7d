// The seventeen dialog templates of the program as data: the About box and the sixteen help
// dialogs, looked up by name without regard to case. Knows nothing of when they are shown.
#pragma once

#include <string_view>

#include "platform/templates.h"

namespace kelvara::resources {

// Null when there is no dialog of that name.
const platform::DialogTemplate* FindDialog(std::string_view name);

}  // namespace kelvara::resources
