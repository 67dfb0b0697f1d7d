#include "gui/window_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "gui/quit_after_first_paint.h"
#include "history/store/history_stamp.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"
#include "shell/second_start.h"

namespace kelvara::gui {
namespace {

// Reloads the history when another program (kelvara add, import or set from a shell) has
// changed its file: once a second, and at every activation of the window, the file and its
// write-ahead log are compared with what they were at the last reading, by identity, size and
// time of change, so that a file written, replaced whole or removed is seen, and the shared
// memory index that every reader touches is not. Two stat calls a second cost nothing that
// can be measured; the kernel's file watch (inotify) would tell at once, but closing its
// descriptor waits for the kernel to retire the watch, 2-17 ms measured, at every end of the
// program.
class HistoryWatch : public QObject {
  public:
    HistoryWatch(KV& kv, std::string file, const HistoryFileStamp& read)
        : m_kv(kv), m_file(std::move(file)), m_stamp(read) {
        connect(&m_timer, &QTimer::timeout, this, &HistoryWatch::Check);
        m_timer.setTimerType(Qt::CoarseTimer);
        m_timer.start(kIntervalMs);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) Check();
                });
    }

  private:
    static constexpr int kIntervalMs = 1000;

    void Check() {
        // Not again while a reload tells the user of its change (a message box runs the event
        // loop): the next check after it sees what came meanwhile.
        if (m_reloading) return;
        const HistoryFileStamp now = StampOfHistoryFile(m_file);
        if (now == m_stamp) return;
        // Taken before the reading: a change made meanwhile differs at the next check.
        m_stamp = now;
        m_reloading = true;
        m_kv.ReloadChangedHistory();
        m_reloading = false;
    }

    KV& m_kv;
    std::string m_file;
    HistoryFileStamp m_stamp;
    QTimer m_timer;
    bool m_reloading = false;
};

}  // namespace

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

    if (!request.loadError.empty()) {
        QMessageBox::warning(
            nullptr, "Kelvara Lottery Analyzer",
            QString::fromStdString(request.loadError + "\n\nThe built-in history is shown; the "
                                                       "file is left as it is."));
    }
    KV kv(application, std::move(*request.history), request.store);
    if (!kv.FontLoaded()) {
        std::fprintf(stderr, "kelvara: %s\n", kv.FontProblem().c_str());
        return 1;
    }
    if (!kv.Start()) return application.PendingExitCode().value_or(0);
    const auto secondStarts = ServeSecondStarts(application, request.historyFile);
    std::unique_ptr<HistoryWatch> watch;
    if (!request.historyFile.empty()) {
        watch = std::make_unique<HistoryWatch>(kv, request.historyFile, request.historyStamp);
    }
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        kv.MainWindow()->Window().ClientWidget()->installEventFilter(new QuitAfterFirstPaint(qApp));
    }
    return kv.Run();
}

}  // namespace kelvara::gui
