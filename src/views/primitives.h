// The drawing verbs every view paints with, over a device context, and the repaint request
// of a view's plot area. Each selects its own pen and brush and puts the previous ones back.
// Knows nothing of what a view shows.
//
// Pixels (the device context's rules):
// - DrawLine: from (x1,y1) to (x2,y2), the end point left out.
// - FrameBox: four solid lines (x1,y1)->(x2,y1)->(x2,y2)->(x1,y2)->(x1,y1); the inside is
//   not touched.
// - FillBox: the window system's rectangle (right and bottom edges excluded) with a light
//   grey inside and its outline in the colour.
// - DrawBitmap: the picture at its natural size, its top-left corner at (x,y).
#pragma once

#include <QImage>

#include "platform/device_context.h"
#include "platform/geometry.h"

namespace kelvara {

class ViewHost;

// The part of a view that InvalidatePlot repaints: the client area inside the outer frame,
// above the row of buttons of the chart views.
inline constexpr platform::Rect PlotArea{3, 3, 637, 394};

void DrawLine(platform::DeviceContext& dc, int x1, int y1, int x2, int y2, platform::PenStyle style,
              int width, platform::Rgb colour);
void FrameBox(platform::DeviceContext& dc, int x1, int y1, int x2, int y2, int width,
              platform::Rgb colour);
void FillBox(platform::DeviceContext& dc, int left, int top, int right, int bottom, int width,
             platform::Rgb colour);
void DrawBitmap(platform::DeviceContext& dc, int x, int y, const QImage& bitmap);

// Marks PlotArea of the view's window for a repaint, without erasing it.
void InvalidatePlot(ViewHost& view);
// Marks the whole client area, for a view whose paint reaches past PlotArea.
void InvalidateClientArea(ViewHost& view);

}  // namespace kelvara
