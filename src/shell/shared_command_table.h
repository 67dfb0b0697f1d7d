// The one table of command handlers that the main window and every view use: opening and
// closing views, the help and About dialogs, the selections, the date moves and the private
// redraw commands. A handler that makes no sense in a window is never triggered there, as
// that window has no such button or menu item. Knows nothing of what the views draw.
#pragma once

#include <span>

#include "views/command_ids.h"

namespace kelvara {

class AnalyzerWindow;
class KV;

struct CommandContext {
    KV& kv;
    // The window that received the command.
    AnalyzerWindow& window;
};

using CommandHandler = void (*)(CommandContext& context, int id);

struct CommandRow {
    CommandRange ids;
    CommandHandler handler;
};

std::span<const CommandRow> SharedCommandTable();

// Runs the row that holds id; ids of no row are ignored. The window may be closed by it.
void DispatchSharedCommand(CommandContext& context, int id);

// The help dialog a command opens ("About" for the About item); null for other commands.
const char* HelpDialogOf(int commandId);

}  // namespace kelvara
