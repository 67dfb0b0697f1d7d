#include "gui/window_program.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <memory>

#include "gui/quit_after_first_paint.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"

namespace kelvara::gui {
namespace {

// Reloads the history when another program (kelvara add, import or set from a shell) has
// changed its file: the file and its write-ahead log are watched, and their folder for the
// files coming and going (a file replaced whole is a new file); the window's activation is a
// second chance where the file system tells nothing. Changes come in bursts: one reload per
// turn of the event loop.
class HistoryWatch : public QObject {
  public:
    HistoryWatch(KV& kv, const QString& file) : m_kv(kv), m_file(file) {
        const QString folder = QFileInfo(file).absolutePath();
        if (QFileInfo::exists(folder)) m_watcher.addPath(folder);
        WatchFiles();
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &HistoryWatch::Schedule);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &HistoryWatch::Schedule);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) Schedule();
                });
    }

  private:
    void WatchFiles() {
        for (const QString& path : {m_file, m_file + QStringLiteral("-wal")}) {
            if (QFileInfo::exists(path) && !m_watcher.files().contains(path)) {
                m_watcher.addPath(path);
            }
        }
    }

    void Schedule() {
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            WatchFiles();
            m_kv.ReloadChangedHistory();
        });
    }

    KV& m_kv;
    QString m_file;
    QFileSystemWatcher m_watcher;
    bool m_pending = false;
};

}  // namespace

int RunWindowProgram(WindowRequest& request) {
    // A second copy ends at once, before any window exists, and leaves the first alone.
    const auto lock = platform::SingleInstanceLock::Acquire(kInstanceLockName);
    if (lock == nullptr) return 0;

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
    std::unique_ptr<HistoryWatch> watch;
    if (!request.historyFile.empty()) {
        watch = std::make_unique<HistoryWatch>(kv, QString::fromStdString(request.historyFile));
    }
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        kv.MainWindow()->Window().ClientWidget()->installEventFilter(new QuitAfterFirstPaint(qApp));
    }
    return kv.Run();
}

}  // namespace kelvara::gui
