#include "gui/window_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <utility>

#include "gui/quit_after_first_paint.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/history_watch.h"
#include "shell/kv.h"
#include "shell/second_start.h"

namespace kelvara::gui {

int RunWindowProgram(WindowRequest& request) {
    // A second copy tells of the first (shell/second_start) and ends before any window exists.
    const auto lock = platform::SingleInstanceLock::Acquire(kInstanceLockName);

    // Without a session bus Qt's D-Bus users (accessibility, the desktop theme) have libdbus
    // try to launch one for the display, a process of its own at every start; the program
    // needs no bus, so where there is none it asks for none.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    int argc = 1;
    char name[] = "kelvara";
    char* argv[] = {name, nullptr};
    platform::Application application(argc, argv, "KV");
    request.finishReading(request);
    if (lock == nullptr) return TellOfRunningWindow(application, request.historyFile);

    KV kv(application, std::move(*request.history), request.store);
    if (!kv.FontLoaded()) {
        std::fprintf(stderr, "kelvara: %s\n", kv.FontProblem().c_str());
        return 1;
    }
    if (!kv.Start()) return application.PendingExitCode().value_or(0);
    const auto secondStarts = ServeSecondStarts(application, request.historyFile);
    // Started before the load problem is told: its box runs the event loop, and a file mended
    // meanwhile is read at once.
    HistoryWatch watch(kv);
    if (!request.loadError.empty()) kv.ReportLoadProblem(request.loadError);
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        kv.MainWindow()->Window().ClientWidget()->installEventFilter(new QuitAfterFirstPaint(qApp));
    }
    return kv.Run();
}

}  // namespace kelvara::gui
