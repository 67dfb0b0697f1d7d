// No command: the window, one copy at a time, on the stored history. A command: the command
// line.
#include <signal.h>
#include <unistd.h>

#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/command_line.h"
#include "cli/display_probe.h"
#include "cli/fd_output.h"
#include "cli/gui_library.h"
#include "history/builtin_history.h"
#include "history/store/history_file.h"
#include "history/store/sqlite_draw_store.h"

namespace {

int RunWindow(const std::string& historyOption) {
    if (const std::optional<std::string> problem = kelvara::cli::DisplayProblem()) {
        std::cerr << "kelvara: " << *problem << '\n';
        return 1;
    }
    // A stored file that fails its checks is kept for repair: the window runs on the
    // built-in history, tells the user, and the store refuses every change.
    kelvara::SqliteDrawStore store(kelvara::HistoryFilePath(historyOption));
    // Read while the window library (and Qt) is loaded, which needs nothing of it: a long
    // history costs the start no more than the longer of the two. Nothing touches the store
    // until the reading is done.
    std::future<kelvara::HistoryLoad> reading =
        std::async(std::launch::async, [&store] { return store.Load(); });
    const kelvara::gui::GuiEntry* library = nullptr;
    std::string libraryProblem;
    try {
        library = &kelvara::cli::LoadGuiLibrary();
    } catch (const kelvara::cli::CommandFailure& e) {
        libraryProblem = e.what();
    }
    kelvara::HistoryLoad load = reading.get();
    kelvara::gui::WindowRequest request;
    if (load.Ok()) {
        request.history = std::move(*load.history);
    } else {
        std::cerr << "kelvara: " << load.error << '\n';
        request.history = kelvara::BuiltInHistory();
        request.loadError = load.error;
    }
    request.store = &store;
    request.historyFile = store.File().string();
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
