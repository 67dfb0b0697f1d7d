// The trend graph view: the tested number's trend from the chosen start date.
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

void Paint(ViewContext&, platform::DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FillBox(dc, 1, 1, 637, 439, 3, palette::kRed);
}

}  // namespace

ViewRoutines TrendGraphRoutines() {
    ViewRoutines routines;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
