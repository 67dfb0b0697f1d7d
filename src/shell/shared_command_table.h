// The one table of command handlers that the main window and every view use: opening and
// closing views, the help and About dialogs, the selections, the date moves and the private
// redraw commands. A handler that makes no sense in a window is never triggered there, as
// that window has no such button or menu item. Knows nothing of what the views draw.
#pragma once

#include <span>

namespace kelvara {

class AnalyzerWindow;
class KV;

inline constexpr int kExitProgramButton = 1010;
inline constexpr int kExitViewButton = 1013;
inline constexpr int kExitSubViewButton = 1017;
inline constexpr int kOpenFollowUpButton = 1020;
inline constexpr int kAboutCommand = 12;

struct CommandContext {
    KV& kv;
    // The window that received the command.
    AnalyzerWindow& window;
};

using CommandHandler = void (*)(CommandContext& context, int id);

struct CommandRow {
    int firstId;
    int lastId;
    CommandHandler handler;
};

std::span<const CommandRow> SharedCommandTable();

// Runs the row that holds id; ids of no row are ignored. The window may be closed by it.
void DispatchSharedCommand(CommandContext& context, int id);

// The help dialog a command opens ("About" for 12); null for other commands.
const char* HelpDialogOf(int commandId);

}  // namespace kelvara
