// The machine's font configuration (fontconfig), which Qt reads at the window's first text:
// some 9 ms of parsing its files and mapping its caches, the longest single step of the
// window's start. Read on a thread of its own while the window library loads, it is there by
// the time Qt asks. Knows nothing of Qt or of the window.
#pragma once

#include <future>

namespace kelvara::cli {

// Begins the reading; wait() before Qt's first text, so that Qt finds it read and does not read
// it beside the thread. Ready at once where fontconfig is not there: Qt then goes its own way.
std::future<void> StartReadingFontConfiguration();

}  // namespace kelvara::cli
