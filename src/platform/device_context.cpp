/*
 * Draws lines, boxes, texts and image copies into a QImage, working out a line's pixels itself and
 * handing them over as points or filled rectangles. Pen, brush, colours and current position live
 * in the context rather than in the painter, so a verb passes on what it needs. Drawing goes
 * through a PainterScope, which yields the context's own painter or, while the image is being
 * painted elsewhere, the one already open there. Texts pass through a cache of glyph runs that
 * contexts can share, and measuring fills the same cache.
 */
#include "platform/device_context.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kelvara::platform {
namespace {

QColor ToQColor(Rgb colour) {
    return QColor(colour.r, colour.g, colour.b);
}

// The size is passed along because a string_view need not end in a null byte.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The application's font, never antialiased, so every machine draws the same pixels.
QFont DrawingFont() {
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Bresenham's pixels from (x0,y0) towards (x1,y1), the end point left out.
std::vector<QPoint> LinePixels(int x0, int y0, int x1, int y1) {
    std::vector<QPoint> pixels;
    // From (0,0) to (4,2), dx = 4, dy = 2 and error starts at 2; the pixels are (0,0), (1,0),
    // (2,1), (3,1), and the walk stops on (4,2) without adding it. Equal end points give no steps
    // and an empty list.
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const int steps = dx > dy ? dx : dy;
    pixels.reserve(static_cast<std::size_t>(steps));
    int x = x0;
    int y = y0;
    int error = dx - dy;
    for (int i = 0; i < steps; ++i) {
        pixels.emplace_back(x, y);
        // Both tests use the error as it was before either correction, so one pass can step in x
        // and y together, which makes the diagonal moves.
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
    return pixels;
}

}  // namespace

// The result refers to an entry inside the hash: the next Find may clear or regrow the table, so
// use it before looking up another text.
const ShapedTexts::Text& ShapedTexts::Find(const QString& text, const QFont& font,
                                           const QFontMetrics& metrics, QPaintDevice* device) {
    // The key is the text alone, so glyphs of two fonts must not be held together. The size is
    // tested before the lookup: with 4096 texts held, even a text already present empties the
    // cache and is shaped again.
    if (!m_filled || m_font != font || m_texts.size() >= kMaxTexts) {
        m_texts.clear();
        m_font = font;
        m_filled = true;
    }
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd()) return *found;
    Text shaped;
    // The same measure as QPainter's own text drawing uses for its advance.
    shaped.advance = metrics.horizontalAdvance(text);
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The glyphs stand on the baseline at the font's ascent below the top-left point, where
    // QPainter::drawText(point) puts them when given the point at the baseline.
    const QPointF shift(0, metrics.ascent() - line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions) position += shift;
        run.setPositions(positions);
        shaped.runs.push_back(run);
    }
    return *m_texts.insert(text, std::move(shaped));
}

DeviceContext::DeviceContext(QImage& image, const QRegion& clip, std::function<void()> onRelease,
                             std::shared_ptr<ShapedTexts> shapedTexts)
    : m_image(image),
      m_clip(clip),
      m_onRelease(std::move(onRelease)),
      m_shapedTexts(std::move(shapedTexts)) {}

// The callback runs even if nothing was drawn, or if the verbs only borrowed a painter and
// m_painter was never made.
DeviceContext::~DeviceContext() {
    // The image is whole before anyone is told it changed.
    if (m_painter) m_painter->end();
    m_painter.reset();
    if (m_onRelease) m_onRelease();
}

Pen DeviceContext::SelectPen(const Pen& pen) {
    return std::exchange(m_pen, pen);
}
Brush DeviceContext::SelectBrush(const Brush& brush) {
    return std::exchange(m_brush, brush);
}
Rgb DeviceContext::SetTextColor(Rgb colour) {
    return std::exchange(m_textColor, colour);
}
Rgb DeviceContext::SetBackgroundColor(Rgb colour) {
    return std::exchange(m_backgroundColor, colour);
}
TextBackground DeviceContext::SetTextBackground(TextBackground mode) {
    return std::exchange(m_textBackground, mode);
}

// The painter for one verb. Beginning a painter costs more than most verbs, so a context
// begins one on first use and keeps it for its life. Only one painter can draw on an image:
// while another context's (or anyone's) is open on it, this verb borrows that one, with its
// own clip, and leaves it as it found it.
class DeviceContext::PainterScope {
  public:
    explicit PainterScope(DeviceContext& dc) {
        // Decided anew for each verb: a context that borrowed before begins its own painter once
        // the other one has ended, and from then on keeps it.
        if (!dc.m_painter && dc.m_image.paintingActive()) {
            m_borrowed = dc.m_image.paintEngine()->painter();
        }
        if (m_borrowed != nullptr) {
            m_borrowed->save();
            // A borrowed painter carries its lender's clip and modes, so it is prepared each time.
            // The context's own is prepared once, so a verb that changes its clip or composition
            // mode must put them back.
            Prepare(*m_borrowed, dc.m_clip);
            return;
        }
        if (!dc.m_painter) {
            dc.m_painter = std::make_unique<QPainter>(&dc.m_image);
            Prepare(*dc.m_painter, dc.m_clip);
        }
        m_own = dc.m_painter.get();
    }
    ~PainterScope() {
        if (m_borrowed != nullptr) m_borrowed->restore();
    }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

    QPainter& operator*() const { return m_borrowed != nullptr ? *m_borrowed : *m_own; }
    QPainter* operator->() const { return &**this; }
    bool Borrowed() const { return m_borrowed != nullptr; }

  private:
    // Clipped, no antialiasing, plain source-over drawing.
    static void Prepare(QPainter& painter, const QRegion& clip) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // An empty region lifts clipping altogether; it does not mean that nothing may be drawn.
        if (clip.isEmpty()) {
            painter.setClipping(false);
        } else {
            painter.setClipRegion(clip);
        }
    }

    QPainter* m_own = nullptr;
    QPainter* m_borrowed = nullptr;
};

const QFontMetrics& DeviceContext::Metrics() const {
    if (!m_metrics) {
        // Font and metrics are set together and then kept, so a change of the application's font
        // reaches only contexts that have not measured yet.
        m_font = DrawingFont();
        m_metrics.emplace(m_font, &m_image);
    }
    return *m_metrics;
}

const ShapedTexts::Text& DeviceContext::Shaped(std::string_view text) const {
    if (!m_shapedTexts) m_shapedTexts = std::make_shared<ShapedTexts>();
    // This call must come before m_font is used below, since it is what fills it in.
    const QFontMetrics& metrics = Metrics();
    return m_shapedTexts->Find(ToQString(text), m_font, metrics, &m_image);
}

void DeviceContext::StrokeLine(QPainter& painter, int x0, int y0, int x1, int y1) const {
    const std::vector<QPoint> pixels = LinePixels(x0, y0, x1, y1);
    if (pixels.empty()) return;
    const QColor colour = ToQColor(m_pen.colour);
    const int width = m_pen.width < 1 ? 1 : m_pen.width;
    if (m_pen.style == PenStyle::Dotted && width == 1) {
        // Every other pixel, all in one call: a guide line is hundreds of dots.
        std::vector<QPoint> dots;
        dots.reserve(pixels.size() / 2 + 1);
        for (std::size_t i = 0; i < pixels.size(); i += 2) dots.push_back(pixels[i]);
        painter.setPen(QPen(colour, 1));
        painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
        return;
    }
    // Runs of pixels along the longer axis become one rectangle each, widened by the pen.
    const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // Width 3 reaches one pixel to either side; width 2 reaches one up and left and none down and
    // right, so a pixel at 5 covers 4..5.
    const int before = width / 2;
    auto fillRun = [&](QPoint first, QPoint last) {
        // A line drawn leftwards or upwards has its first pixel beyond its last, so the corners
        // are sorted.
        const QRect run(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                        QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y())));
        painter.fillRect(run.adjusted(-before, -before, width - 1 - before, width - 1 - before),
                         colour);
    };
    QPoint first = pixels.front();
    QPoint last = first;
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const QPoint p = pixels[i];
        const bool sameRun = alongX ? p.y() == last.y() : p.x() == last.x();
        if (!sameRun) {
            fillRun(first, last);
            first = p;
        }
        last = p;
    }
    fillRun(first, last);
}

void DeviceContext::MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

// In a chain of calls each end point is drawn as the next line's start; the last one stays
// undrawn.
void DeviceContext::LineTo(int x, int y) {
    const PainterScope painter(*this);
    StrokeLine(*painter, m_x, m_y, x, y);
    m_x = x;
    m_y = y;
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;
    const PainterScope painter(*this);
    if (right - left > 2 && bottom - top > 2) {
        painter->fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)),
                          ToQColor(m_brush.colour));
    }
    const int r = right - 1;
    const int b = bottom - 1;
    // The sides run round the box, each leaving its end corner to the next. Rectangle(0,0,4,3) has
    // r = 3 and b = 2: sides of 3, 2, 3 and 2 pixels plus a 2 x 1 interior make all 12. StrokeLine
    // is called directly so that the current position stays put.
    StrokeLine(*painter, left, top, r, top);
    StrokeLine(*painter, r, top, r, b);
    StrokeLine(*painter, r, b, left, b);
    StrokeLine(*painter, left, b, left, top);
    // A one-pixel rectangle has no line to draw its only pixel.
    if (r == left && b == top) {
        const int width = m_pen.width < 1 ? 1 : m_pen.width;
        const int before = width / 2;
        painter->fillRect(QRect(left - before, top - before, width, width), ToQColor(m_pen.colour));
    }
}

void DeviceContext::TextOut(int x, int y, std::string_view text) {
    const ShapedTexts::Text& shaped = Shaped(text);
    const PainterScope painter(*this);
    if (m_textBackground == TextBackground::Opaque) {
        painter->fillRect(QRect(x, y, shaped.advance, Metrics().height()),
                          ToQColor(m_backgroundColor));
    }
    const QColor colour = ToQColor(m_textColor);
    // The context's own painter keeps its pen between verbs, so texts in one colour set it once.
    // The painter is asked because a dotted line may have changed the pen since.
    if (painter.Borrowed() || painter->pen().color() != colour ||
        painter->pen().style() != Qt::SolidLine) {
        painter->setPen(colour);
    }
    for (const QGlyphRun& run : shaped.runs) painter->drawGlyphRun(QPointF(x, y), run);
}

void DeviceContext::TextOutInField(int x, int y, std::string_view text, int fieldRight) {
    if (fieldRight <= x) return;
    const ShapedTexts::Text& shaped = Shaped(text);
    const PainterScope painter(*this);
    const QRect field(x, y, fieldRight - x, Metrics().height());
    painter->fillRect(field, ToQColor(m_backgroundColor));
    painter->save();
    // The field narrows an existing clip instead of replacing it: with a clip of x 0..29, a field
    // of 10..49 shows only 10..29.
    painter->setClipRect(field, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter->setPen(ToQColor(m_textColor));
    for (const QGlyphRun& run : shaped.runs) painter->drawGlyphRun(QPointF(x, y), run);
    painter->restore();
}

void DeviceContext::CopyImage(int x, int y, const QImage& image) {
    const PainterScope painter(*this);
    // Source mode overwrites the pixels, transparency included; source-over is put back because
    // later verbs may use the same painter.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    // The pixel size, whatever device pixel ratio the image carries.
    painter->drawImage(QRect(x, y, image.width(), image.height()), image, image.rect());
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

int DeviceContext::TextWidth(std::string_view text) const {
    // Measuring opens no painter, and a text measured first is normally already shaped when
    // TextOut draws it.
    return Shaped(text).advance;
}

int DeviceContext::FontHeight() const {
    return Metrics().height();
}

}  // namespace kelvara::platform
