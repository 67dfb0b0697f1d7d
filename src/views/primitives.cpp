/*
 * Draws lines, boxes and pictures through pens and brushes held in scoped locals, and turns
 * repaint requests into invalidated rectangles of a view's window.
 */
#include "views/primitives.h"

#include "views/palette.h"
#include "views/view_routines.h"

namespace kelvara {

using platform::Brush;
using platform::DeviceContext;
using platform::Pen;
using platform::PenStyle;
using platform::Rgb;
using platform::ScopedBrush;
using platform::ScopedPen;

void DrawLine(DeviceContext& dc, int x1, int y1, int x2, int y2, PenStyle style, int width,
              Rgb colour) {
    ScopedPen pen(dc, Pen{style, width, colour});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

void FrameBox(DeviceContext& dc, int x1, int y1, int x2, int y2, int width, Rgb colour) {
    ScopedPen pen(dc, Pen{PenStyle::Solid, width, colour});
    // Each side starts where the last ended, so the end point one LineTo leaves out is drawn by
    // the next.
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y1);
    dc.LineTo(x2, y2);
    dc.LineTo(x1, y2);
    dc.LineTo(x1, y1);
}

void FillBox(DeviceContext& dc, int left, int top, int right, int bottom, int width, Rgb colour) {
    ScopedPen pen(dc, Pen{PenStyle::Solid, width, colour});
    // The brush makes Rectangle overwrite the inside, which callers such as the skip table use to
    // erase old values.
    ScopedBrush brush(dc, Brush{palette::kLightGrey});
    dc.Rectangle(left, top, right, bottom);
}

void DrawBitmap(DeviceContext& dc, int x, int y, const QImage& bitmap) {
    dc.CopyImage(x, y, bitmap);
}

void InvalidatePlot(ViewHost& view) {
    view.Window().Invalidate(PlotArea);
}

void InvalidateClientArea(ViewHost& view) {
    // Starts at the client origin, so the outer frame is included too.
    view.Window().Invalidate(
        {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
}

}  // namespace kelvara
