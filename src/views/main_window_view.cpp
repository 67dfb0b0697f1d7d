// The main window: the start-up state it sets when it is built, and its paint, the title
// picture at (211,35).
#include "analysis/random_set.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

void Create(ViewContext& context) {
    context.model.Start();
}

void Paint(ViewContext& context, platform::DeviceContext& dc) {
    DrawBitmap(dc, 211, 35, context.window.Bitmap());
}

}  // namespace

ViewRoutines MainWindowRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
