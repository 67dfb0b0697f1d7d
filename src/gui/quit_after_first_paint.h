// For the start-up benchmark: ends the program once the widget it watches has been painted on
// the screen, so that a whole run measures the time to a window the user can see. Shared by
// the window program and the bare Qt window it is measured against. Knows nothing of the
// program's windows.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace kelvara::gui {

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

}  // namespace kelvara::gui
