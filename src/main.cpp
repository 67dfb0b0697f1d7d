// No command: the window, one copy at a time, on the stored history. A command: the command
// line.
#include <QMessageBox>
#include <QString>
#include <QtGlobal>
#include <iostream>

#include "cli/command_line.h"
#include "history/builtin_history.h"
#include "history/store/history_file.h"
#include "history/store/sqlite_draw_store.h"
#include "platform/application.h"
#include "shell/kv.h"

namespace {

// Qt would abort without a screen to show the window on; say so instead.
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunWindow(const std::string& historyOption) {
    if (!HasDisplay()) {
        std::cerr << "kelvara: no display to show the window on (DISPLAY is not set); "
                     "the commands work without one, see kelvara --help\n";
        return 1;
    }
    // A second copy ends at once, before any window exists, and leaves the first alone.
    const auto lock = kelvara::platform::SingleInstanceLock::Acquire(kelvara::kInstanceLockName);
    if (lock == nullptr) return 0;

    int argc = 1;
    char name[] = "kelvara";
    char* argv[] = {name, nullptr};
    kelvara::platform::Application application(argc, argv, "KV");

    // A stored file that fails its checks is kept for repair: the window runs on the
    // built-in history and the store refuses every change.
    kelvara::SqliteDrawStore store(kelvara::HistoryFilePath(historyOption));
    kelvara::HistoryLoad load = store.Load();
    if (!load.Ok()) {
        std::cerr << "kelvara: " << load.error << '\n';
        QMessageBox::warning(
            nullptr, "Kelvara Lottery Analyzer",
            QString::fromStdString(load.error + "\n\nThe built-in history is "
                                                "shown; the file is left as it is."));
    }
    kelvara::KV kv(application, load.Ok() ? std::move(*load.history) : kelvara::BuiltInHistory(),
                   &store);
    if (!kv.Start()) return application.PendingExitCode().value_or(0);
    return kv.Run();
}

}  // namespace

int main(int argc, char** argv) {
    return kelvara::cli::RunCommandLine(argc, argv, std::cout, std::cerr, RunWindow);
}
