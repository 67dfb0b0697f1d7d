// The floor of render (scripts/bench-commands): the least a Qt Widgets program does to draw a
// client area of the views' size (638 x 440) with six push buttons offscreen and write it
// as a PNG. Knows nothing of the program. Usage: button_picture FILE.png
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: button_picture FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QWidget area;
    area.setFixedSize(638, 440);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(QString("Button %1").arg(i + 1), &area);
        button->setGeometry(8 + 104 * i, 400, 96, 32);
    }
    const QImage picture = area.grab().toImage();
    return picture.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
