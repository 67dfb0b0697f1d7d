// The patterns view: the map of the last 200 draws with the indicated number.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.state.drawsToTest = 1;
}

// Redraws the indicated number and the map.
void Redraw(ViewContext&) {}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kViolet);
    // The changing part last, by the same routine as the partial redraw.
    Redraw(context);
}

}  // namespace

ViewRoutines PatternsRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.redrawCommand = CmPatternsRedraw;
    routines.redraw = Redraw;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
