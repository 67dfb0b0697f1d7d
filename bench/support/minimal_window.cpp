// The yardstick for the window's start: the least a Qt Widgets program does to show a window
// of the main window's size (638 x 459 with its menu bar) and paint it once, then end.
// scripts/bench-commands times it beside the program. Knows nothing of the program.
#include <QApplication>
#include <QWidget>

#include "gui/quit_after_first_paint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(638, 459);
    window.installEventFilter(new kelvara::gui::QuitAfterFirstPaint(&application));
    window.show();
    return QApplication::exec();
}
