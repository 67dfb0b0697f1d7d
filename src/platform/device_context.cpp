#include "platform/device_context.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kelvara::platform {
namespace {

QColor ToQColor(Rgb colour) {
    return QColor(colour.r, colour.g, colour.b);
}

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

DeviceContext::DeviceContext(QImage& image, const QRegion& clip, std::function<void()> onRelease)
    : m_image(image), m_clip(clip), m_onRelease(std::move(onRelease)) {}

DeviceContext::~DeviceContext() {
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

std::unique_ptr<QPainter> DeviceContext::BeginPainter() {
    // One painter per primitive: another context may draw on the same image in between.
    auto painter = std::make_unique<QPainter>(&m_image);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_clip.isEmpty()) painter->setClipRegion(m_clip);
    return painter;
}

void DeviceContext::StrokeLine(QPainter& painter, int x0, int y0, int x1, int y1) const {
    const std::vector<QPoint> pixels = LinePixels(x0, y0, x1, y1);
    if (pixels.empty()) return;
    const QColor colour = ToQColor(m_pen.colour);
    const int width = m_pen.width < 1 ? 1 : m_pen.width;
    if (m_pen.style == PenStyle::Dotted && width == 1) {
        for (std::size_t i = 0; i < pixels.size(); i += 2) {
            painter.fillRect(QRect(pixels[i], QSize(1, 1)), colour);
        }
        return;
    }
    // Runs of pixels along the longer axis become one rectangle each, widened by the pen.
    const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
    const int before = width / 2;
    auto fillRun = [&](QPoint first, QPoint last) {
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

void DeviceContext::LineTo(int x, int y) {
    const auto painter = BeginPainter();
    StrokeLine(*painter, m_x, m_y, x, y);
    m_x = x;
    m_y = y;
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;
    const auto painter = BeginPainter();
    if (right - left > 2 && bottom - top > 2) {
        painter->fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)),
                          ToQColor(m_brush.colour));
    }
    const int r = right - 1;
    const int b = bottom - 1;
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
    const QString string = ToQString(text);
    const QFont font = DrawingFont();
    const QFontMetrics metrics(font, &m_image);
    const auto painter = BeginPainter();
    if (m_textBackground == TextBackground::Opaque) {
        painter->fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()),
                          ToQColor(m_backgroundColor));
    }
    painter->setFont(font);
    painter->setPen(ToQColor(m_textColor));
    painter->drawText(QPoint(x, y + metrics.ascent()), string);
}

void DeviceContext::CopyImage(int x, int y, const QImage& image) {
    const auto painter = BeginPainter();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    // The pixel size, whatever device pixel ratio the image carries.
    painter->drawImage(QRect(x, y, image.width(), image.height()), image, image.rect());
}

int DeviceContext::TextWidth(std::string_view text) const {
    return QFontMetrics(DrawingFont(), &m_image).horizontalAdvance(ToQString(text));
}

int DeviceContext::FontHeight() const {
    return QFontMetrics(DrawingFont(), &m_image).height();
}

}  // namespace kelvara::platform
