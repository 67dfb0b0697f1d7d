// The draw entry view: the numbers of a new draw, or of one of the last 200, picked with the mouse.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// Applies the last click and redraws the entry boxes and the validity message.
void Redraw(ViewContext&) {}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    // The changing part last, by the same routine as the partial redraw.
    Redraw(context);
}

}  // namespace

ViewRoutines DrawEntryRoutines() {
    ViewRoutines routines;
    routines.redrawCommand = CmEntryRedraw;
    routines.redraw = Redraw;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
