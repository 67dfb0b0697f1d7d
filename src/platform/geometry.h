// Colours, points and rectangles of the window layer, in client-area pixels.
// Knows nothing of Qt's types, so that the layers above need not either.
#pragma once

#include <cstdint>

namespace kelvara::platform {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kLightGrey{192, 192, 192};

// Right and bottom edges excluded, as the window system's rectangles are.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kelvara::platform
