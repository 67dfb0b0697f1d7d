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
// - TextOutInField draws a text in a field, x .. fieldRight - 1 and the font height from y:
//   the whole field is filled with the background colour (opaque or not), then the text is
//   drawn in it at (x,y), cut at the field's end. What an earlier text left in the field is
//   gone, whatever the font's widths.
// - CopyImage copies the image pixel for pixel at its natural size, its top-left corner at
//   (x,y) (a plain source copy, no blending).
// - Everything is clipped to the clip region and to the image.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRegion>
#include <functional>
#include <memory>
#include <optional>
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

// Texts shaped once: their advance widths and glyphs in the default font. Shaping costs
// more than drawing, and a window's views draw the same numbers and labels paint after
// paint, so a window hands one to each of its contexts. Filled for one font: a change of
// the application's font empties it.
class ShapedTexts {
  public:
    struct Text {
        int advance = 0;
        QList<QGlyphRun> runs;  // relative to the text's top-left point
    };
    // The text in font, measured with metrics; shaped on its first use.
    const Text& Find(const QString& text, const QFont& font, const QFontMetrics& metrics,
                     QPaintDevice* device);

  private:
    // Enough for every text of a window many times over; past it, the cache starts anew.
    static constexpr qsizetype kMaxTexts = 4096;
    QFont m_font;
    bool m_filled = false;
    QHash<QString, Text> m_texts;
};

class DeviceContext {
  public:
    // Draws on image; an empty clip means the whole image. onRelease runs when the context
    // goes away (a window updates its screen then). Several contexts may draw on one image
    // at the same time (a paint that calls a handler drawing on a context of its own).
    // A context keeps one painter open on the image from its first verb to its end; while
    // it lives, whoever else paints the image with a QPainter of their own gets none (Qt
    // allows one painter per image), so draw through a context.
    // shapedTexts: texts shaped by earlier contexts (a window's); none: the context keeps
    // its own.
    explicit DeviceContext(QImage& image, const QRegion& clip = QRegion(),
                           std::function<void()> onRelease = {},
                           std::shared_ptr<ShapedTexts> shapedTexts = nullptr);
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
    void TextOutInField(int x, int y, std::string_view text, int fieldRight);
    void CopyImage(int x, int y, const QImage& image);

    // The default font's measures, for layouts and tests.
    int TextWidth(std::string_view text) const;
    int FontHeight() const;

    QImage& Image() { return m_image; }
    const QRegion& Clip() const { return m_clip; }

  private:
    class PainterScope;
    void StrokeLine(QPainter& painter, int x0, int y0, int x1, int y1) const;
    // The default font and its measures, looked up once per context.
    const QFontMetrics& Metrics() const;
    const ShapedTexts::Text& Shaped(std::string_view text) const;

    QImage& m_image;
    QRegion m_clip;
    std::function<void()> m_onRelease;
    // Begun at the first verb, ended when the context goes (see PainterScope).
    std::unique_ptr<QPainter> m_painter;
    mutable QFont m_font;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable std::shared_ptr<ShapedTexts> m_shapedTexts;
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
