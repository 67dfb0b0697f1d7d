// The random generator view: a set of five random numbers in five boxes.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

void Paint(ViewContext&, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kMagenta);
}

}  // namespace

ViewRoutines RandomGeneratorRoutines() {
    ViewRoutines routines;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
