// Checks that a window's image shows a text as the device context draws it: the same text
// drawn on a light grey scratch image at the same point and compared pixel for pixel over its
// cell. Knows nothing of any one view.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/device_context.h"
#include "views/palette.h"

namespace kelvara::test_support {

inline int TextWidthOf(std::string_view text) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    return platform::DeviceContext(scratch).TextWidth(text);
}

inline int FontHeightOf() {
    QImage scratch(8, 8, QImage::Format_RGB32);
    return platform::DeviceContext(scratch).FontHeight();
}

// The image shows `text` in `colour` on light grey at (x,y), over `width` pixels from x
// (its own width when -1; wider, the rest must be light grey). From `visibleFrom` on only,
// where a text drawn later covers the left part.
inline ::testing::AssertionResult ShowsText(const QImage& image, int x, int y,
                                            std::string_view text, platform::Rgb colour,
                                            int width = -1, int visibleFrom = 0) {
    QImage scratch(image.size(), QImage::Format_RGB32);
    scratch.fill(qRgb(192, 192, 192));
    {
        platform::DeviceContext dc(scratch);
        dc.SetBackgroundColor(palette::kLightGrey);
        dc.SetTextColor(colour);
        dc.TextOut(x, y, text);
        if (width < 0) width = dc.TextWidth(text);
    }
    const QRgb ink = qRgb(colour.r, colour.g, colour.b);
    // Blanks have no ink, and neither may a covered part.
    bool inked = text.find_first_not_of(' ') == std::string_view::npos || visibleFrom > x;
    for (int py = y; py < y + FontHeightOf(); ++py) {
        for (int px = std::max(x, visibleFrom); px < x + width; ++px) {
            const QRgb want = scratch.pixel(px, py) | 0xff000000u;
            const QRgb got = image.pixel(px, py) | 0xff000000u;
            if (want == ink) inked = true;
            if (want != got) {
                return ::testing::AssertionFailure()
                       << "\"" << std::string(text) << "\" at (" << x << "," << y << "): pixel ("
                       << px << "," << py << ") is " << std::hex << got << ", the text gives "
                       << want;
            }
        }
    }
    if (!inked) {
        return ::testing::AssertionFailure() << "\"" << std::string(text) << "\" draws no ink";
    }
    return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle is light grey.
inline ::testing::AssertionResult IsBlank(const QImage& image, int left, int top, int right,
                                          int bottom) {
    for (int py = top; py < bottom; ++py) {
        for (int px = left; px < right; ++px) {
            const QRgb got = image.pixel(px, py) | 0xff000000u;
            if (got != qRgb(192, 192, 192)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << px << "," << py << ") is " << std::hex << got;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kelvara::test_support
