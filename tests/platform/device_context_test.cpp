// The pixel rules of the device context, each drawn on a small white image and compared
// with the picture it must give ('.' untouched white, 'R' red, 'G' light grey, 'B' blue).
#include "platform/device_context.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace kelvara::platform {
namespace {

using test_support::AsLetters;
using test_support::FromLetters;
using test_support::kBlue;
using test_support::kRed;
using test_support::kWhite;
using test_support::PixelAt;

// Runs drawing calls on small in-memory images and checks the resulting pixels. A table row holds
// a drawing function and the picture it must give as rows of letters. PixelRule sizes a white
// image from that picture, draws, turns the image back into letters and compares. Clipping,
// nesting, restored selections and the release hook have tests of their own. Text is checked by
// its measures, the bounds of its ink and the colours in its cell, so that no glyph shape has to
// be written down.
struct PixelCase {
    std::string name;
    std::function<void(DeviceContext&)> draw;
    std::vector<std::string> expected;
    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
};

// The pen is selected only for this call, and the one before it returns when scoped ends. MoveTo
// sets the start, which is drawn; the end point given to LineTo is not.
void Line(DeviceContext& dc, int x1, int y1, int x2, int y2, Pen pen) {
    const ScopedPen scoped(dc, pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Four lines, as the frame of a box is drawn: the inside stays as it was.
void Frame(DeviceContext& dc, int x1, int y1, int x2, int y2, int width) {
    const ScopedPen scoped(dc, Pen{PenStyle::Solid, width, kRed});
    // Each LineTo starts where the last one ended, so the corner one line leaves out is drawn by
    // the next. For (1,1) to (5,4) the top covers x 1 to 4, the right side y 1 to 3, the bottom x
    // 5 down to 2 and the left side y 4 down to 2, which closes the frame.
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y1);
    dc.LineTo(x2, y2);
    dc.LineTo(x1, y2);
    dc.LineTo(x1, y1);
}

void Box(DeviceContext& dc, int l, int t, int r, int b, int width) {
    const ScopedPen pen(dc, Pen{PenStyle::Solid, width, kRed});
    const ScopedBrush brush(dc, Brush{kLightGrey});
    // The outline runs along l to r - 1 and t to b - 1. With width 3, the box 1,1,8,7 has its
    // outline on x 1 to 7 and y 1 to 6; widened by a pixel each way it covers 0 to 8 and 0 to 7,
    // leaving grey at x 3 to 5 and y 3 to 4.
    dc.Rectangle(l, t, r, b);
}

const Pen kThin{PenStyle::Solid, 1, kRed};

// The pictures are kept one row a line.
// clang-format off
const std::vector<PixelCase> kPixelCases = {
    {"LineLeavesOutItsEndPoint",
     [](DeviceContext& dc) { Line(dc, 1, 1, 5, 1, kThin); },
     {"........",
      ".RRRR...",
      "........"}},
    {"LineDrawnBackwardsLeavesOutItsEndPoint",
     [](DeviceContext& dc) { Line(dc, 5, 1, 1, 1, kThin); },
     {"........",
      "..RRRR..",
      "........"}},
    {"VerticalLineLeavesOutItsEndPoint",
     [](DeviceContext& dc) { Line(dc, 1, 0, 1, 3, kThin); },
     {".R..",
      ".R..",
      ".R..",
      "...."}},
    {"DiagonalLine",
     [](DeviceContext& dc) { Line(dc, 0, 0, 4, 4, kThin); },
     {"R....",
      ".R...",
      "..R..",
      "...R.",
      "....."}},
    {"ShallowLineStepsAlongX",
     [](DeviceContext& dc) { Line(dc, 0, 0, 6, 2, kThin); },
     {"RR.....",
      "..RRR..",
      ".....R.",
      "......."}},
    {"LineToItsStartDrawsNothing",
     [](DeviceContext& dc) { Line(dc, 2, 1, 2, 1, kThin); },
     {"....",
      "....",
      "...."}},
    {"WidthThreeIsCentredWithSquareEnds",
     [](DeviceContext& dc) {
         // The end point is dropped first, leaving x 2 to 4. Each of those pixels then grows by
         // one in every direction, which gives x 1 to 5 on rows 1 to 3.
         Line(dc, 2, 2, 5, 2, Pen{PenStyle::Solid, 3, kRed});
     },
     {"........",
      ".RRRRR..",
      ".RRRRR..",
      ".RRRRR..",
      "........"}},
    {"WidthTwoGoesOnePixelUpAndLeft",
     [](DeviceContext& dc) {
         // An even width has no middle pixel. The extra one goes up and left, so x 2 to 4 on row 2
         // becomes x 1 to 4 on rows 1 and 2.
         Line(dc, 2, 2, 5, 2, Pen{PenStyle::Solid, 2, kRed});
     },
     {"........",
      ".RRRR...",
      ".RRRR...",
      "........"}},
    {"WidthFiveVertical",
     [](DeviceContext& dc) {
         // The line itself is y 2 and 3. Two more pixels on every side make x 1 to 5 and y 0 to 5.
         Line(dc, 3, 2, 3, 4, Pen{PenStyle::Solid, 5, kRed});
     },
     {".RRRRR..",
      ".RRRRR..",
      ".RRRRR..",
      ".RRRRR..",
      ".RRRRR..",
      ".RRRRR..",
      "........"}},
    {"DottedSetsEveryOtherPixelFromTheFirst",
     [](DeviceContext& dc) {
         // The line covers x 0 to 6, and counting from its first pixel sets 0, 2, 4 and 6.
         Line(dc, 0, 1, 7, 1, Pen{PenStyle::Dotted, 1, kRed});
     },
     {"........",
      "R.R.R.R.",
      "........"}},
    {"DottedWiderThanOneDrawsSolid",
     [](DeviceContext& dc) {
         // The dots are given up above width 1: the result is the same block a solid pen of width
         // 2 would leave, x 0 to 3 on rows 0 and 1.
         Line(dc, 1, 1, 4, 1, Pen{PenStyle::Dotted, 2, kRed});
     },
     {"RRRR..",
      "RRRR..",
      "......"}},
    {"FrameOfFourLinesLeavesTheInsideUntouched",
     [](DeviceContext& dc) { Frame(dc, 1, 1, 5, 4, 1); },
     {".......",
      ".RRRRR.",
      ".R...R.",
      ".R...R.",
      ".RRRRR.",
      "......."}},
    {"WideFrameHasFullCorners",
     [](DeviceContext& dc) { Frame(dc, 1, 1, 6, 6, 3); },
     {"RRRRRRRR.",
      "RRRRRRRR.",
      "RRRRRRRR.",
      "RRR..RRR.",
      "RRR..RRR.",
      "RRRRRRRR.",
      "RRRRRRRR.",
      "RRRRRRRR.",
      "........."}},
    {"RectangleFillsItsInsideAndLeavesOutRightAndBottom",
     [](DeviceContext& dc) { Box(dc, 1, 1, 6, 5, 1); },
     {".......",
      ".RRRRR.",
      ".RGGGR.",
      ".RGGGR.",
      ".RRRRR.",
      ".......",
      "......."}},
    {"WideRectangleIsCentredOnItsOutline",
     [](DeviceContext& dc) { Box(dc, 1, 1, 8, 7, 3); },
     {"RRRRRRRRR.",
      "RRRRRRRRR.",
      "RRRRRRRRR.",
      "RRRGGGRRR.",
      "RRRGGGRRR.",
      "RRRRRRRRR.",
      "RRRRRRRRR.",
      "RRRRRRRRR.",
      ".........."}},
    {"RectangleTakesItsBrushColour",
     [](DeviceContext& dc) {
         const ScopedPen pen(dc, kThin);
         const ScopedBrush brush(dc, Brush{kBlue});
         // The corner at (4,4) is left out, so the outline lies on 0 and 3 and the blue fills only
         // 1 and 2.
         dc.Rectangle(0, 0, 4, 4);
     },
     {"RRRR.",
      "RBBR.",
      "RBBR.",
      "RRRR.",
      "....."}},
    {"CopyImageAtNaturalSize",
     [](DeviceContext& dc) {
         // The point is where the image's top left pixel goes: three by two pixels land on x 2 to
         // 4 and rows 1 to 2.
         dc.CopyImage(2, 1, FromLetters({"RBG",
      "GRB"}));
     },
     {"......",
      "..RBG.",
      "..GRB.",
      "......"}},
    {"CopyImageIgnoresTheImagesScale",
     [](DeviceContext& dc) {
         QImage image = FromLetters({"RB",
      "BR"});
         // Qt would normally draw a 2 by 2 image with this ratio as a single logical pixel. The
         // copy must still give one pixel for each image pixel.
         image.setDevicePixelRatio(2.0);
         dc.CopyImage(1, 1, image);
     },
     {"....",
      ".RB.",
      ".BR.",
      "...."}},
    {"CopyImageReplacesWithoutBlending",
     [](DeviceContext& dc) {
         QImage image(2, 1, QImage::Format_ARGB32);
         // The fill is fully transparent, so blending would leave the white as it was. The picture
         // expects both pixels to change, which only a plain replacement does.
         image.fill(QColor(0, 0, 255, 0));
         dc.CopyImage(1, 0, image);
     },
     {".KK.",
      "...."}},
};
// clang-format on

class PixelRule : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelRule, DrawsExactlyThePicture) {
    const PixelCase& c = GetParam();
    // The first row sets the width, so the rows of a picture must all have the same length.
    QImage image(static_cast<int>(c.expected.front().size()), static_cast<int>(c.expected.size()),
                 QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and without this fill the untouched parts could not be
    // compared.
    image.fill(Qt::white);
    {
        DeviceContext dc(image);
        c.draw(dc);
    }
    EXPECT_EQ(AsLetters(image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DeviceContext, PixelRule, ::testing::ValuesIn(kPixelCases),
                         [](const auto& info) { return info.param.name; });

TEST(DeviceContextClip, DrawsOnlyInsideTheClipRegion) {
    QImage image(8, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The region starts at x 2 and is 3 wide, so of the line's pixels 0 to 7 only 2, 3 and 4 may
    // appear.
    DeviceContext dc(image, QRegion(2, 0, 3, 3));
    Line(dc, 0, 1, 8, 1, kThin);
    // The image is read while the context still exists: what is drawn shows up without waiting for
    // its end.
    EXPECT_EQ(AsLetters(image), (std::vector<std::string>{"........", "..RRR...", "........"}));
}

TEST(DeviceContextSelection, HandsBackThePreviousPenAndBrush) {
    QImage image(4, 4, QImage::Format_RGB32);
    DeviceContext dc(image);
    // Differs from the scoped pen below in style, width and colour, so a field that was not
    // restored would be noticed.
    const Pen first{PenStyle::Dotted, 1, kBlue};
    dc.SelectPen(first);
    {
        const ScopedPen scoped(dc, Pen{PenStyle::Solid, 3, kRed});
        const ScopedBrush brush(dc, Brush{kBlue});
    }
    // Selecting returns what was selected before, so choosing any pen is the way to read the
    // current one.
    const Pen back = dc.SelectPen(Pen{});
    EXPECT_EQ(back.style, first.style);
    EXPECT_EQ(back.width, first.width);
    EXPECT_EQ(back.colour, first.colour);
    // No brush was selected outside the scope, so this is the context's starting brush. Text
    // starts out black in the same way, as the next check shows.
    EXPECT_EQ(dc.SelectBrush(Brush{}).colour, kLightGrey);
    EXPECT_EQ(dc.SetTextColor(kRed), (Rgb{0, 0, 0}));
    EXPECT_EQ(dc.SetTextColor(kBlue), kRed);
}

TEST(DeviceContextRelease, RunsItsReleaseHookOnce) {
    QImage image(4, 4, QImage::Format_RGB32);
    int released = 0;
    {
        // The hook runs when the context is destroyed. The counter lives outside the block, so it
        // is still there to be written to and read.
        DeviceContext dc(image, QRegion(), [&released] { ++released; });
    }
    EXPECT_EQ(released, 1);
}

// Two contexts on one image, as when a paint calls a handler that draws on its own.
TEST(DeviceContextNesting, TwoContextsDrawOnOneImage) {
    QImage image(6, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    DeviceContext outer(image);
    Line(outer, 0, 0, 3, 0, kThin);
    {
        DeviceContext inner(image);
        Line(inner, 0, 1, 3, 1, Pen{PenStyle::Solid, 1, kBlue});
    }
    // The outer context goes on after the inner one has ended. The first line left out x 3 and
    // this one starts there, so the row is filled without a gap and the blue row below is kept.
    Line(outer, 3, 0, 6, 0, kThin);
    EXPECT_EQ(AsLetters(image), (std::vector<std::string>{"RRRRRR", "BBB..."}));
}

// The ink of a text: the smallest rectangle holding every pixel that is not background.
QRect InkBounds(const QImage& image, Rgb background) {
    // Starts as a null rectangle, which a union ignores, so the first ink pixel alone sets the
    // bounds. With no ink at all the result stays empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!(PixelAt(image, x, y) == background)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

class DeviceContextText : public ::testing::Test {
  protected:
    DeviceContextText() : m_image(80, 30, QImage::Format_RGB32) { m_image.fill(Qt::white); }
    QImage m_image;
};

TEST_F(DeviceContextText, TheDefaultFontHasTheDesignedMeasures) {
    DeviceContext dc(m_image);
    EXPECT_EQ(dc.FontHeight(), 14);
    EXPECT_EQ(dc.TextWidth(" "), 4);
    EXPECT_EQ(dc.TextWidth("0"), 8);
    // Ten digits of 8 pixels give exactly 80: the advances add up with nothing put between the
    // characters.
    EXPECT_EQ(dc.TextWidth("1234567890"), 80);
}

TEST_F(DeviceContextText, OpaqueTextFillsItsCellAndDrawsInside) {
    DeviceContext dc(m_image);
    dc.SetTextColor(kRed);
    dc.SetBackgroundColor(kLightGrey);
    dc.SetTextBackground(TextBackground::Opaque);
    dc.TextOut(5, 7, "H1");
    const QRect cell(5, 7, dc.TextWidth("H1"), dc.FontHeight());
    // Measured against white, the grey background counts as ink too. Equal bounds therefore mean
    // that the fill reaches every edge of the cell and nothing goes past it.
    EXPECT_EQ(InkBounds(m_image, kWhite), cell);
    bool inked = false;
    for (int y = 0; y < m_image.height(); ++y) {
        for (int x = 0; x < m_image.width(); ++x) {
            const Rgb p = PixelAt(m_image, x, y);
            if (!cell.contains(x, y)) continue;
            // No antialiasing: only the text colour and the background.
            EXPECT_TRUE(p == kRed || p == kLightGrey) << x << "," << y;
            inked = inked || p == kRed;
        }
    }
    // Without this check a cell filled with grey and no letters in it would pass.
    EXPECT_TRUE(inked);
}

TEST_F(DeviceContextText, TextStandsAtItsTopLeftPoint) {
    QImage second = m_image;
    {
        DeviceContext dc(m_image);
        dc.SetTextBackground(TextBackground::Transparent);
        dc.TextOut(0, 0, "Hg");
    }
    {
        DeviceContext dc(second);
        dc.SetTextBackground(TextBackground::Transparent);
        dc.TextOut(9, 4, "Hg");
    }
    const QRect ink = InkBounds(m_image, kWhite);
    // With empty bounds the comparisons below would say nothing about where the text stands.
    ASSERT_FALSE(ink.isEmpty());
    // The ink lies inside the cell from (0,0): top of 'H' below the top, 'g' above the bottom.
    EXPECT_GE(ink.left(), 0);
    EXPECT_GT(ink.top(), 0);
    // QRect::bottom() is the last row inside, so below 14 means within rows 0 to 13 of the 14
    // pixel cell.
    EXPECT_LT(ink.bottom(), 14);
    EXPECT_EQ(InkBounds(second, kWhite), ink.translated(9, 4));
    // Equal bounds could still hide different shapes, so the pixels are compared as well: moving
    // the text must not change how it is drawn.
    EXPECT_EQ(second.copy(ink.translated(9, 4)), m_image.copy(ink));
}

TEST_F(DeviceContextText, TransparentTextLeavesTheCellAsItWas) {
    DeviceContext dc(m_image);
    // Blue is set only to be looked for: in transparent mode it must not show up at any pixel.
    dc.SetBackgroundColor(kBlue);
    dc.SetTextBackground(TextBackground::Transparent);
    dc.TextOut(2, 2, "H");
    for (int y = 0; y < m_image.height(); ++y) {
        for (int x = 0; x < m_image.width(); ++x) EXPECT_FALSE(PixelAt(m_image, x, y) == kBlue);
    }
}

// "WWWW" in the field (2..40) first, then the narrower "1": the field is light grey and the
// "1" alone is drawn, as on a fresh image; nothing outside the field changes.
TEST_F(DeviceContextText, AFieldClearsWhatALongerEarlierTextLeft) {
    // Copied before anything is drawn, so both images start out white.
    QImage fresh = m_image;
    {
        DeviceContext dc(m_image);
        dc.SetTextColor(kRed);
        dc.SetBackgroundColor(kLightGrey);
        dc.TextOutInField(2, 3, "WWWW", 40);
        dc.TextOutInField(2, 3, "1", 40);
    }
    {
        DeviceContext dc(fresh);
        dc.SetTextColor(kRed);
        dc.SetBackgroundColor(kLightGrey);
        dc.TextOutInField(2, 3, "1", 40);
    }
    EXPECT_EQ(m_image, fresh);
    // The last argument of TextOutInField is the field's right edge and not its width: from 2 up
    // to but not including 40 makes 38 pixels.
    EXPECT_EQ(InkBounds(m_image, kWhite), QRect(2, 3, 38, 14));
    // The "1" is 8 pixels wide and ends at x 9, so x 30 lies in the part of the field that only
    // the fill can reach.
    EXPECT_TRUE(PixelAt(m_image, 30, 10) == kLightGrey);
}

// A text wider than its field is cut at the field's end; transparent or opaque, the field is
// filled with the background colour.
TEST_F(DeviceContextText, AFieldCutsAWiderTextAtItsEnd) {
    DeviceContext dc(m_image);
    dc.SetTextColor(kRed);
    dc.SetBackgroundColor(kBlue);
    dc.SetTextBackground(TextBackground::Transparent);
    dc.TextOutInField(4, 5, "1234567890", 20);
    // Ten digits need 80 pixels and the field from 4 to 20 has 16, room for two of them.
    EXPECT_EQ(InkBounds(m_image, kWhite), QRect(4, 5, 16, 14));
    bool inked = false;
    for (int y = 5; y < 19; ++y) {
        for (int x = 4; x < 20; ++x) {
            const Rgb p = PixelAt(m_image, x, y);
            EXPECT_TRUE(p == kRed || p == kBlue) << x << "," << y;
            inked = inked || p == kRed;
        }
    }
    EXPECT_TRUE(inked);
}

// The context's clip holds for a field as for every verb.
TEST(DeviceContextClip, AFieldDrawsOnlyInsideTheClipRegion) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        DeviceContext dc(image, QRegion(0, 0, 10, 20));
        dc.SetBackgroundColor(kBlue);
        // The field's own cut at x 30 has to narrow the context's clip and not replace it, or
        // columns 10 to 29 would turn blue.
        dc.TextOutInField(2, 2, "88", 30);
    }
    for (int y = 0; y < 20; ++y) {
        for (int x = 10; x < 40; ++x) EXPECT_TRUE(PixelAt(image, x, y) == kWhite) << x << "," << y;
    }
    // Column 9 is the last one inside the clip, which shows that the field is drawn right up to
    // that edge.
    EXPECT_TRUE(PixelAt(image, 9, 3) == kBlue);
}

}  // namespace
}  // namespace kelvara::platform
