/*
 * Finds the window library, loads it and hands out its table of functions. LoadGuiLibrary tries
 * the places from Candidates in order and returns the first table that passes its checks; each
 * file that is there but fails adds its reason to one text, which the final CommandFailure
 * carries. The library is never closed after success, because the table and its functions live
 * inside it.
 */
#include "cli/gui_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_context.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryName = "libkelvara_gui.so";

// The program's own folder comes first, so a build tree uses its own library before an installed
// one. Where the link to the program cannot be read, only the built-in folder is left to try.
std::vector<fs::path> Candidates() {
    std::vector<fs::path> places;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(self.parent_path() / kLibraryName);
        places.push_back(self.parent_path() / ".." / "lib" / "kelvara" / kLibraryName);
    }
    places.push_back(fs::path(KELVARA_GUI_LIBRARY_DIR) / kLibraryName);
    return places;
}

}  // namespace

const gui::GuiEntry& LoadGuiLibrary() {
    static const gui::GuiEntry* entry = nullptr;
    if (entry != nullptr) return *entry;
    std::string reasons;
    for (const fs::path& place : Candidates()) {
        std::error_code error;
        // A place without the file adds no reason, so reasons still empty at the end means that no
        // candidate was found.
        if (!fs::exists(place, error)) continue;
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            reasons += std::string("; ") + dlerror();
            continue;
        }
        using EntryFunction = const gui::GuiEntry* (*)();
        const auto function = reinterpret_cast<EntryFunction>(dlsym(library, gui::kGuiEntrySymbol));
        if (function == nullptr) {
            reasons += "; " + place.string() + ": it has no entry point " + gui::kGuiEntrySymbol;
            continue;
        }
        // A library of another program or build under the same name: refused before any of
        // its table is called.
        const gui::GuiEntry* found = function();
        if (found == nullptr) {
            reasons += "; " + place.string() + ": its entry point returns no table";
            continue;
        }
        if (found->magic != gui::kGuiEntryMagic) {
            reasons += "; " + place.string() + ": not this program's window library";
            continue;
        }
        // Read only after magic has matched, since these fields mean nothing in another program's
        // table. The size check also catches a layout that changed while the version number stayed
        // the same.
        if (found->version != gui::kGuiEntryVersion || found->size != sizeof(gui::GuiEntry) ||
            found->runWindow == nullptr || found->render == nullptr) {
            reasons += "; " + place.string() + ": a window library of another version (" +
                       std::to_string(found->version) + "; this program needs " +
                       std::to_string(gui::kGuiEntryVersion) + ")";
            continue;
        }
        entry = found;
        return *entry;
    }
    throw CommandFailure(std::string("the window library ") + kLibraryName + " cannot be loaded" +
                         (reasons.empty() ? ": it is not installed" : reasons));
}

}  // namespace kelvara::cli
