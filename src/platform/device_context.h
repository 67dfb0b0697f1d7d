// A device context: drawing verbs on a window's backing image (or any QImage), with a
// selected pen and brush, text and background colours, opaque text and a clip region.
// Knows nothing of what is drawn.
//
// Pixel rules (each pinned by a pixel test):
// - No antialiasing anywhere.
// - LineTo draws from the current position to (x,y) and leaves out the end point itself;
//   the current position then is (x,y). The pixels of the line are Bresenham's, stepping
//   along the longer axis. A pen of width 1 sets exactly those pixels; a wider pen of width
//   w sets the w x w square around each of them, w/2 pixels up and to the left of the pixel
//   and the rest down and to the right, so wide lines have square ends and the corners of a
//   box of four lines are full. The dotted pen (width 1 only; wider it draws solid) sets
//   every other pixel, starting with the first.
// - Rectangle(l,t,r,b) fills the interior x = l+1..r-2, y = t+1..b-2 with the brush and
//   then draws the outline with the pen along x = l..r-1, y = t..b-1 (right and bottom edges
//   excluded, as for width 1); a wider pen is centred on that outline as a line's is. The
//   current position is left alone.
// - TextOut draws at the text's top-left point. Opaque text first fills the text's cell
//   (its advance width x the font height) with the background colour. The font is the
//   application's font, never antialiased.
// - CopyImage copies the image pixel for pixel at its natural size, its top-left corner at
//   (x,y) (a plain source copy, no blending).
// - Everything is clipped to the clip region and to the image.
#pragma once

#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/geometry.h"

class QPainter;

namespace kelvara::platform {

enum class PenStyle { Solid = 0, Dotted = 2 };
enum class TextBackground { Opaque, Transparent };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Rgb colour{};
};

struct Brush {
    Rgb colour = kLightGrey;
};

class DeviceContext {
  public:
    // Draws on image; an empty clip means the whole image. onRelease runs when the context
    // goes away (a window updates its screen then). Several contexts may draw on one image
    // at the same time (a paint that calls a handler drawing on a context of its own).
    explicit DeviceContext(QImage& image, const QRegion& clip = QRegion(),
                           std::function<void()> onRelease = {});
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Selecting hands back the previous selection, to be put back when done.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Rgb SetTextColor(Rgb colour);
    Rgb SetBackgroundColor(Rgb colour);
    TextBackground SetTextBackground(TextBackground mode);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void TextOut(int x, int y, std::string_view text);
    void CopyImage(int x, int y, const QImage& image);

    // The default font's measures, for layouts and tests.
    int TextWidth(std::string_view text) const;
    int FontHeight() const;

    QImage& Image() { return m_image; }
    const QRegion& Clip() const { return m_clip; }

  private:
    // A painter for one primitive: clipped, no antialiasing.
    std::unique_ptr<QPainter> BeginPainter();
    void StrokeLine(QPainter& painter, int x0, int y0, int x1, int y1) const;

    QImage& m_image;
    QRegion m_clip;
    std::function<void()> m_onRelease;
    Pen m_pen;
    Brush m_brush;
    Rgb m_textColor{0, 0, 0};
    Rgb m_backgroundColor = kLightGrey;
    TextBackground m_textBackground = TextBackground::Opaque;
    int m_x = 0;
    int m_y = 0;
};

// Puts a pen (or brush) back when the scope ends: every primitive selects its own and
// restores the previous one.
class ScopedPen {
  public:
    ScopedPen(DeviceContext& dc, const Pen& pen) : m_dc(dc), m_previous(dc.SelectPen(pen)) {}
    ~ScopedPen() { m_dc.SelectPen(m_previous); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    DeviceContext& m_dc;
    Pen m_previous;
};

class ScopedBrush {
  public:
    ScopedBrush(DeviceContext& dc, const Brush& brush)
        : m_dc(dc), m_previous(dc.SelectBrush(brush)) {}
    ~ScopedBrush() { m_dc.SelectBrush(m_previous); }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;

  private:
    DeviceContext& m_dc;
    Brush m_previous;
};

}  // namespace kelvara::platform
