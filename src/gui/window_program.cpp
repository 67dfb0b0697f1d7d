#include "gui/window_program.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>

#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"

namespace kelvara::gui {
namespace {

// For the start-up benchmark: ends the program once the main window has been painted on
// the screen, so that a whole run measures the time to a window the user can see.
class QuitAfterFirstPaint : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_done = false;
};

}  // namespace

int RunWindowProgram(WindowRequest& request) {
    // A second copy ends at once, before any window exists, and leaves the first alone.
    const auto lock = platform::SingleInstanceLock::Acquire(kInstanceLockName);
    if (lock == nullptr) return 0;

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
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        kv.MainWindow()->Window().ClientWidget()->installEventFilter(new QuitAfterFirstPaint(qApp));
    }
    return kv.Run();
}

}  // namespace kelvara::gui
