// The random generator view: a set of five random numbers in five boxes, each number drawn
// as large dot-matrix numerals.
#include <array>
#include <cstdint>
#include <utility>

#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;
using platform::Pen;
using platform::PenStyle;
using platform::Rgb;
using platform::ScopedPen;

// Which of the three cells (left, middle, right) a row code lights.
constexpr std::array<std::array<bool, 3>, 7> kRowCells = {{
    {false, false, true},
    {false, true, false},
    {false, true, true},
    {true, false, false},
    {true, false, true},
    {true, true, false},
    {true, true, true},
}};

// Each digit's row codes, top row first.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kDigitRows = {{
    {6, 4, 4, 4, 4, 4, 6},
    {1, 1, 1, 1, 1, 1, 1},
    {6, 4, 0, 1, 3, 3, 6},
    {6, 4, 0, 2, 0, 4, 6},
    {3, 4, 4, 6, 0, 0, 0},
    {6, 3, 3, 6, 0, 4, 6},
    {6, 4, 3, 3, 6, 4, 6},
    {6, 0, 0, 1, 1, 3, 3},
    {6, 4, 6, 1, 6, 4, 6},
    {6, 4, 6, 0, 0, 4, 6},
}};

struct BoxColours {
    Rgb outline;
    Rgb digits;
};

// Box j holds the j-th smallest number.
constexpr std::array<BoxColours, 5> kBoxColours = {{
    {palette::kYellow, palette::kBlue},
    {palette::kGreen, palette::kOrange},
    {palette::kCyan, palette::kMagenta},
    {palette::kMagenta, palette::kYellow},
    {palette::kRed, palette::kGreen},
}};

bool CellLit(int digit, int row, int column) {
    return kRowCells[kDigitRows[digit][row]][column];
}

// A lit cell: ten vertical lines with the selected pen, 20 pixels high around centreY.
void DrawCell(DeviceContext& dc, int left, int centreY) {
    for (int m = -3; m <= 6; ++m) {
        dc.MoveTo(left + m, centreY - 10);
        dc.LineTo(left + m, centreY + 10);
    }
}

void PaintBox(DeviceContext& dc, int j, int number) {
    const BoxColours& colours = kBoxColours[j];
    const int v = j % 2 == 0 ? 0 : 198;
    ScopedPen digitPen(dc, Pen{PenStyle::Solid, 1, colours.digits});
    // The light grey inside also wipes the previous numerals.
    FillBox(dc, 120 * j + 18, v + 10, 120 * j + 140, v + 180, 5, colours.outline);

    // A set only ever holds 1..35; a larger value keeps to the digits there are.
    const int tens = number >= 10 ? (number / 10) % 10 : 0;
    const int units = number % 10;
    for (int r = 0; r <= 6; ++r) {
        const int centreY = 19 * (r + 2) + v;
        for (int c = 0; c <= 2; ++c) {
            if (tens > 0 && CellLit(tens, r, c)) DrawCell(dc, 120 * j + 47 + 10 * c, centreY);
            if (CellLit(units, r, c)) DrawCell(dc, 120 * j + 90 + 10 * c, centreY);
        }
    }
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kMagenta);
    // The set is shown sorted and kept so.
    context.model.SortRandomSet();
    const RandomSet& set = context.model.Random();
    for (int j = 0; j < static_cast<int>(set.size()); ++j) PaintBox(dc, j, set[j]);
}

}  // namespace

ViewRoutines RandomGeneratorRoutines() {
    ViewRoutines routines;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
