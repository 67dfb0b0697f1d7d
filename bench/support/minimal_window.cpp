// The yardstick for the window's start: the least a Qt Widgets program does to show a window
// of the main window's size (638 x 459 with its menu bar) and paint it once, then end.
// scripts/bench-commands times it beside the program. Knows nothing of the program.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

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

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(638, 459);
    window.installEventFilter(new QuitAfterFirstPaint(&application));
    window.show();
    return QApplication::exec();
}
