// No command: the window, one copy at a time, on the stored history. A command: the command
// line.
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/command_line.h"
#include "cli/display_probe.h"
#include "cli/fd_output.h"
#include "cli/font_configuration.h"
#include "cli/gui_library.h"
#include "history/builtin_history.h"
#include "history/store/history_file.h"
#include "history/store/sqlite_draw_store.h"

namespace {

int RunWindow(const std::string& historyOption) {
    // What the window needs of the machine, each on a thread of its own while the window
    // library and Qt load and Qt starts, which need none of it: the display's check, the font
    // configuration, the history. The start then costs the longest of them, not their sum.
    std::future<std::optional<std::string>> probe = kelvara::cli::StartDisplayProbe();
    std::future<void> fonts = kelvara::cli::StartReadingFontConfiguration();
    // A stored file that fails its checks is kept for repair: the window runs on the
    // built-in history, tells the user, and the store refuses every change. Nothing touches
    // the store until the reading is done.
    kelvara::SqliteDrawStore store(kelvara::HistoryFilePath(historyOption));
    kelvara::gui::WindowRequest request;
    request.store = &store;
    request.historyFile = store.File().string();
    std::future<kelvara::HistoryLoad> reading = std::async(std::launch::async, [&store] {
        // What a file holds is reported, never thrown; this keeps anything else (no memory)
        // from ending the window in the library's start.
        try {
            return store.Load();
        } catch (const std::exception& e) {
            kelvara::HistoryLoad failed;
            failed.error = store.File().string() + ": cannot be read: " + e.what();
            return failed;
        }
    });
    request.finishReading = [&reading, &fonts](kelvara::gui::WindowRequest& finished) {
        kelvara::HistoryLoad load = reading.get();
        if (load.Ok()) {
            finished.history = std::move(*load.history);
        } else {
            std::cerr << "kelvara: " << load.error << '\n';
            finished.history = kelvara::BuiltInHistory();
            finished.loadError = load.error;
        }
        fonts.wait();
    };
    const kelvara::gui::GuiEntry* library = nullptr;
    std::string libraryProblem;
    try {
        library = &kelvara::cli::LoadGuiLibrary();
    } catch (const kelvara::cli::CommandFailure& e) {
        libraryProblem = e.what();
    }
    if (const std::optional<std::string> problem = probe.get()) {
        std::cerr << "kelvara: " << *problem << '\n';
        return 1;
    }
    if (library == nullptr) {
        std::cerr << "kelvara: " << libraryProblem << '\n';
        return 1;
    }
    return library->runWindow(request);
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a write fails with EFBIG, which is reported with its
    // reason and leaves no temporary file, instead of the signal ending the program mid-write.
    ::signal(SIGXFSZ, SIG_IGN);
    // Written through a buffer that keeps the reason of a failed write, for the message.
    kelvara::cli::FdOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return kelvara::cli::RunCommandLine(argc, argv, out, std::cerr, RunWindow);
}
