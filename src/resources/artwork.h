// The pictures and the font the program carries: the title picture BITMAP_1, the program
// icon KI and the default font, embedded at build time. Knows nothing of where they are shown.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace kelvara::resources {

inline constexpr int kDefaultFontPixelSize = 12;

// 217 x 182, 16 colours.
QImage TitlePicture();
// The icon at 32, 48 or 64 pixels square, 16 colours.
QImage ProgramIcon(int size);
// Every size of the icon, for the windows and the desktop.
QIcon ProgramIconSet();
// The bytes of DejaVu Sans Condensed Bold: the layouts need its narrower letters.
QByteArray DefaultFontData();

}  // namespace kelvara::resources
