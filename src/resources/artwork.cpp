/*
 * Decodes the embedded pictures and reads the font from Qt resource paths, anew on each call,
 * since nothing is cached here.
 */
#include "resources/artwork.h"

#include <QFile>
#include <QString>
#include <cassert>

namespace kelvara::resources {
namespace {

QImage Load(const QString& path) {
    QImage image(path);
    // In a build with NDEBUG the check is gone and a missing picture comes back as a null image.
    assert(!image.isNull() && "an embedded picture is missing");
    return image;
}

}  // namespace

QImage TitlePicture() {
    return Load(QStringLiteral(":/kelvara/bitmap_1.png"));
}

QImage ProgramIcon(int size) {
    assert(size == 32 || size == 48 || size == 64);
    // Size 48 gives ki_48.png.
    return Load(QStringLiteral(":/kelvara/ki_%1.png").arg(size));
}

QIcon ProgramIconSet() {
    QIcon icon;
    for (int size : {32, 48, 64}) icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
    return icon;
}

QByteArray DefaultFontData() {
    QFile file(QStringLiteral(":/kelvara/DejaVuSansCondensed-Bold.ttf"));
    const bool opened = file.open(QIODevice::ReadOnly);
    assert(opened && "the embedded font is missing");
    (void)opened;
    return file.readAll();
}

}  // namespace kelvara::resources
