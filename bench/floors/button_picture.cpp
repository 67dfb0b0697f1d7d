// The floor of render (scripts/bench-commands): the least a Qt Widgets program does to draw a
// client area of the views' size (638 x 440) with six push buttons offscreen and write it
// as a PNG. With "durable" the picture is written as render writes its file: beside it,
// synced, renamed into place, the folder synced. Knows nothing of the program.
// Usage: button_picture FILE.png [durable]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

bool SyncFolderOf(const QString& file) {
    const QByteArray folder = QFileInfo(file).absolutePath().toLocal8Bit();
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

int main(int argc, char** argv) {
    const bool durable = argc == 3 && std::strcmp(argv[2], "durable") == 0;
    if (argc != 2 && !durable) {
        std::fprintf(stderr, "usage: button_picture FILE.png [durable]\n");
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
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (!durable) return picture.save(name, "PNG") ? 0 : 1;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) return 1;
    return SyncFolderOf(name) ? 0 : 1;
}
