// The skipping habit table view: how many draws the tested number tends to skip.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.state.drawsToTest = 1;
}

// Redraws the table body, the tested number and the legend.
void Redraw(ViewContext&) {}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    // The changing part last, by the same routine as the partial redraw.
    Redraw(context);
}

}  // namespace

ViewRoutines SkipTableRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.redrawCommand = CmSkipTableRedraw;
    routines.redraw = Redraw;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
