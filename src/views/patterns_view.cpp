// The patterns view: the map of the last 200 draws with the indicated number.
#include <string>

#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;
using platform::PenStyle;

constexpr int kDrawnNumbers = 35;

// The column of RecentDraws slot 1..200.
constexpr int SlotX(int slot) {
    return 3 * slot + 17;
}
// The top of number n's marks; they are six pixels high.
constexpr int MarkTop(int number) {
    return 9 * number + 28;
}

// Always three characters, so that a one-digit number covers an earlier two-digit one.
std::string IndicatedNumberText(int number) {
    const std::string digits = std::to_string(number);
    return digits.size() == 1 ? " " + digits + " " : digits + " ";
}

// The indicated number and the map. Every mark is drawn again in its current colour, so the
// marks of the previously indicated number turn purple without erasing anything.
void DrawIndicatedAndMap(const AnalyzerModel& model, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    dc.SetTextColor(palette::kYellow);
    dc.TextOut(604, 10, IndicatedNumberText(model.TestedNumber()));
    for (int slot = 1; slot <= RecentDraws::kNewestSlot; ++slot) {
        for (const int number : model.Recent()[slot].numbers) {
            // A record without numbers (never stored in the last 200) leaves no mark.
            if (number < 1 || number > kDrawnNumbers) continue;
            const platform::Rgb colour =
                number == model.TestedNumber() ? palette::kYellow : palette::kPurple;
            // A rectangle one pixel wide: only its outline, a vertical mark.
            FillBox(dc, SlotX(slot), MarkTop(number), SlotX(slot) + 1, MarkTop(number) + 6, 1,
                    colour);
        }
    }
}

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.model.OpenWithSpan();
}

// Redraws the indicated number and the map, outside the paint.
void Redraw(ViewContext& context) {
    const auto dc = context.window.Window().GetDC();
    DrawIndicatedAndMap(context.model, *dc);
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kViolet);
    // One tick per draw under the map.
    for (int slot = 1; slot <= RecentDraws::kNewestSlot; ++slot) {
        DrawLine(dc, SlotX(slot), 353, SlotX(slot), 359, PenStyle::Solid, 1, palette::kDarkRed);
    }
    dc.SetTextColor(palette::kNavy);
    dc.TextOut(19, 368, "<-200 Draws Back");
    dc.TextOut(557, 368, "Present->");
    dc.SetTextColor(palette::kBlue);
    dc.TextOut(270, 368, "Past 200 Draws");
    dc.SetTextColor(palette::kDarkRed);
    dc.TextOut(480, 10, "Indicated Number:");
    // The changing part last, by the same routine as the partial redraw.
    DrawIndicatedAndMap(context.model, dc);
}

// A click on a number's row, its marks or the three pixels above them, indicates it.
void PatternsClick(ViewContext& context, int, int y) {
    if (y <= 33 || y >= 349) return;
    context.model.SetTestedNumber((y - 34) / 9 + 1);
    context.window.SendCommand(CmPatternsRedraw);
}

}  // namespace

ViewRoutines PatternsRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.redrawCommand = CmPatternsRedraw;
    routines.redraw = Redraw;
    routines.paint = Paint;
    routines.leftButtonDown = PatternsClick;
    return routines;
}

}  // namespace kelvara
