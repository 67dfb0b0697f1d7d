// A dialog built from its template: dialog units turned into pixels from the dialog font,
// word-wrapped static texts, centred texts, black frames, icons and push buttons. Knows
// nothing of what the dialog says.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/templates.h"

namespace kelvara::platform {

class Window;

// Pixels of dialog units: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height.
struct DialogUnits {
    int averageCharWidth = 0;
    int charHeight = 0;
    int X(int units) const { return (units * averageCharWidth + 2) / 4; }
    int Y(int units) const { return (units * charHeight + 4) / 8; }
};
// From the application's font.
DialogUnits DialogFontUnits();
// The units of one dialog: the font's, with the horizontal unit widened a pixel of average
// width at a time (up to twice the font's) until every static text fits its box wrapped and
// the caption fits above it whole, beside the window menu's icon and the close button.
// Our font is wider than the one the templates were laid out for; this keeps every text
// whole and every control at its relative place.
DialogUnits DialogUnitsFor(const DialogTemplate& dialog);

// Where a dialog of this size goes that wants its top-left corner (screen pixels) at
// wanted: there, or moved left and up as far as needed to keep it and its frame inside
// the 640 x 480 screen the program is laid out for.
QPoint DialogPosition(const Window& owner, QPoint wanted, QSize size);

// The dialog, owned by owner and placed relative to its client area (inside the screen
// the program is laid out for, see DialogPosition); not yet shown. A push
// button ends it with its id ("OK" is 1); Escape and the close button end it with 2.
std::unique_ptr<QDialog> BuildDialog(Window& owner, const DialogTemplate& dialog);

}  // namespace kelvara::platform
