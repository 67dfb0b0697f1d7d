// The two things the program does with Qt, the window and render, behind one entry point of
// a library that the command line loads only when it needs one of them: every other command
// starts and ends without loading Qt. Free of Qt itself, so the command line can include it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analysis/draw_entry.h"
#include "analysis/random_set.h"
#include "analysis/span.h"
#include "history/draw_history.h"
#include "history/draw_store.h"
#include "model/view_state.h"

namespace kelvara::gui {

// The window program on the stored history. What the program began on threads before it loaded
// the library (the history's reading, the machine's font configuration) goes on while Qt
// starts: finishReading waits for it and fills in history and loadError, called once the
// window's application exists and before its first text. loadError: the stored file failed
// its checks (the history is then the built-in one and the store refuses every change); the
// user is told. The store, when there is one, also tells whether another program changed the
// history since it was read, which the window asks to keep its views up to date.
struct WindowRequest {
    std::function<void(WindowRequest&)> finishReading;
    std::optional<DrawHistory> history;  // given once finishReading returns
    DrawStore* store = nullptr;
    std::string loadError;
    // The stored history's file (it need not exist yet), for telling a second start where the
    // window is open.
    std::string historyFile;
};

// One view drawn offscreen, every value already checked by the command line.
struct RenderRequest {
    ViewState view = ViewState::MainOnly;
    std::optional<DrawHistory> history;  // always given
    std::optional<int> number;
    std::optional<Span> span;
    // The draw chosen in the date selection view beneath (the view itself for a date view).
    std::optional<int> index;
    // The random generator's set, or the selection the entry view shows.
    std::optional<RandomSet> set;
};

// What the table starts with, so that the program knows it is its own library's, of its own
// layout: a foreign library that exports the same symbol, or one of another build, is refused.
inline constexpr std::uint32_t kGuiEntryMagic = 0x4B564755;  // "KVGU"
// Raised with every change of the table or of the requests.
inline constexpr std::uint32_t kGuiEntryVersion = 3;

struct GuiEntry {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t size;  // sizeof(GuiEntry) where the library was built
    // The exit code of the window program.
    int (*runWindow)(WindowRequest& request);
    // The picture as PNG bytes in png; empty when it was drawn, else what went wrong.
    std::string (*render)(RenderRequest& request, std::string& png);
};

// The name of the one symbol the library exports.
inline constexpr const char* kGuiEntrySymbol = "KelvaraGuiEntry";

}  // namespace kelvara::gui

extern "C" const kelvara::gui::GuiEntry* KelvaraGuiEntry();
