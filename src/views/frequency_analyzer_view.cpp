// The frequency analyzer view: how many times each number was drawn over the chosen span.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.state.drawsToTest = 1;
}

void Paint(ViewContext&, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FillBox(dc, 1, 1, 637, 439, 3, palette::kRed);
}

}  // namespace

ViewRoutines FrequencyAnalyzerRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
