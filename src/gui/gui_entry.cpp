// The library's one exported symbol.
#include "gui/gui_entry.h"

#include "gui/render_view.h"
#include "gui/window_program.h"

extern "C" __attribute__((visibility("default"))) const kelvara::gui::GuiEntry* KelvaraGuiEntry() {
    // The table is static, so the pointer stays valid after the call; its values follow the order
    // of GuiEntry's fields, magic first.
    static const kelvara::gui::GuiEntry entry{
        kelvara::gui::kGuiEntryMagic, kelvara::gui::kGuiEntryVersion,
        sizeof(kelvara::gui::GuiEntry), kelvara::gui::RunWindowProgram, kelvara::gui::RenderView};
    return &entry;
}
