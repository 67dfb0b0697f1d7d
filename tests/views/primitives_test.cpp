// The drawing verbs on a small image through a device context: which pixels each sets, what
// it leaves alone, and that it puts the caller's pen and brush back.
#include "views/primitives.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/device_context.h"
#include "views/palette.h"

namespace kelvara {
namespace {

using platform::PenStyle;

// The top byte 0xff makes this an opaque colour, so it compares equal as a whole QRgb to what At
// returns for a pixel that nothing has drawn on.
constexpr QRgb kBackground = 0xff102030u;  // neither grey nor any colour drawn here

// The alpha byte is forced to 0xff, the value qRgb also gives, so comparisons depend on red, green
// and blue alone and not on what a 32-bit image without alpha keeps in its spare byte.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}
// Turns a palette colour into the opaque form At returns. Expected colours have to pass through
// here or qRgb, or the alpha bytes could differ.
QRgb Q(platform::Rgb colour) {
    return qRgb(colour.r, colour.g, colour.b);
}

// GoogleTest builds a new fixture for each test and each parameter row, so no drawing carries
// over. Coordinates in the tests must stay within 0..39, because QImage::pixel has no valid result
// outside the image.
class PrimitivesTest : public ::testing::Test {
  protected:
    // The fill has to come before any drawing: a new QImage holds uninitialised pixels, and the
    // checks for untouched pixels rely on a known colour.
    PrimitivesTest() : m_image(40, 40, QImage::Format_RGB32) { m_image.fill(kBackground); }

    // Device contexts draw straight into this image, so it must outlive them; the tests create
    // theirs as locals, which end before the fixture does.
    QImage m_image;
};

// One line to draw, with samples of the pixels it must set and must leave alone. The lists are not
// complete: they pick the start, the last pixel before the end, the end itself and close
// neighbours.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    PenStyle style;
    std::vector<QPoint> drawn;
    std::vector<QPoint> untouched;
    // GoogleTest finds this by argument-dependent lookup and shows the row's name on failure
    // instead of a dump of the struct's bytes.
    friend void PrintTo(const LineCase& row, std::ostream* os) { *os << row.name; }
};

class DrawLineTest : public PrimitivesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, SetsTheLinesPixelsAndLeavesOutTheEndPoint) {
    const LineCase& c = GetParam();
    {
        // The inner block destroys the context before any pixel is read, so the checks see the
        // finished image. The other pixel tests keep the same order.
        platform::DeviceContext dc(m_image);
        DrawLine(dc, c.x1, c.y1, c.x2, c.y2, c.style, 1, palette::kRed);
    }
    for (QPoint p : c.drawn)
        EXPECT_EQ(At(m_image, p.x(), p.y()), Q(palette::kRed)) << p.x() << "," << p.y();
    for (QPoint p : c.untouched)
        EXPECT_EQ(At(m_image, p.x(), p.y()), kBackground) << p.x() << "," << p.y();
}

// The horizontal line from x 2 to 10 sets 2..9. In the dotted line from 2 to 12 the even columns
// are set: 11 is a gap, while 12 would fall on a dot and stays blank only because the end point is
// left out; row 20 of the vertical one is the same case. The names become part of the test names,
// so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, DrawLineTest,
                         ::testing::Values(LineCase{"Horizontal",
                                                    2,
                                                    5,
                                                    10,
                                                    5,
                                                    PenStyle::Solid,
                                                    {{2, 5}, {6, 5}, {9, 5}},
                                                    {{1, 5}, {10, 5}, {6, 4}, {6, 6}}},
                                           LineCase{"LeftwardsLeavesOutItsLeftEnd",
                                                    10,
                                                    5,
                                                    2,
                                                    5,
                                                    PenStyle::Solid,
                                                    {{10, 5}, {3, 5}},
                                                    {{2, 5}, {11, 5}}},
                                           LineCase{"Vertical",
                                                    7,
                                                    3,
                                                    7,
                                                    12,
                                                    PenStyle::Solid,
                                                    {{7, 3}, {7, 11}},
                                                    {{7, 2}, {7, 12}, {6, 8}, {8, 8}}},
                                           LineCase{"Diagonal",
                                                    2,
                                                    2,
                                                    8,
                                                    8,
                                                    PenStyle::Solid,
                                                    {{2, 2}, {5, 5}, {7, 7}},
                                                    {{8, 8}, {3, 2}, {2, 3}}},
                                           // A step of one pixel half-way: the first half on
                                           // the start's row (or column), the end left out.
                                           LineCase{"OnePixelStepAlongX",
                                                    0,
                                                    0,
                                                    2,
                                                    1,
                                                    PenStyle::Solid,
                                                    {{0, 0}, {1, 0}},
                                                    {{1, 1}, {2, 1}, {2, 0}, {0, 1}}},
                                           LineCase{"OnePixelStepAlongY",
                                                    0,
                                                    0,
                                                    1,
                                                    2,
                                                    PenStyle::Solid,
                                                    {{0, 0}, {0, 1}},
                                                    {{1, 1}, {1, 2}, {0, 2}, {1, 0}}},
                                           // Every other pixel, from the first.
                                           LineCase{"Dotted",
                                                    2,
                                                    5,
                                                    12,
                                                    5,
                                                    PenStyle::Dotted,
                                                    {{2, 5}, {4, 5}, {6, 5}, {10, 5}},
                                                    {{3, 5}, {5, 5}, {9, 5}, {11, 5}, {12, 5}}},
                                           LineCase{"DottedVertical",
                                                    20,
                                                    10,
                                                    20,
                                                    20,
                                                    PenStyle::Dotted,
                                                    {{20, 10}, {20, 12}, {20, 18}},
                                                    {{20, 11}, {20, 19}, {20, 20}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrimitivesTest, AWideLineCoversItsCoordinates) {
    {
        platform::DeviceContext dc(m_image);
        DrawLine(dc, 5, 20, 30, 20, PenStyle::Solid, 3, palette::kBlue);
    }
    // Width 3 centred on y 20 gives rows 19 to 21. Column 29 is the last before the end point at
    // 30.
    for (int x : {5, 17, 29}) {
        for (int y : {19, 20, 21}) EXPECT_EQ(At(m_image, x, y), Q(palette::kBlue)) << x << "," << y;
    }
    // Rows 17 and 23 lie two beyond the stroke; the rows right next to it are not checked.
    EXPECT_EQ(At(m_image, 17, 17), kBackground);
    EXPECT_EQ(At(m_image, 17, 23), kBackground);
}

TEST_F(PrimitivesTest, FrameBoxDrawsAllFourSidesAndCornersAndLeavesTheInsideAlone) {
    // Something inside that the frame must keep.
    m_image.setPixel(10, 8, qRgb(0, 255, 0));
    {
        platform::DeviceContext dc(m_image);
        FrameBox(dc, 5, 5, 15, 12, 1, palette::kMagenta);
    }
    const QRgb magenta = Q(palette::kMagenta);
    // Both corner coordinates belong to the frame, so it spans x 5..15 and y 5..12. The two loops
    // overlap at the corners, where a side that leaves out its end point would otherwise show a
    // gap.
    for (int x = 5; x <= 15; ++x) {
        EXPECT_EQ(At(m_image, x, 5), magenta) << x;
        EXPECT_EQ(At(m_image, x, 12), magenta) << x;
    }
    for (int y = 5; y <= 12; ++y) {
        EXPECT_EQ(At(m_image, 5, y), magenta) << y;
        EXPECT_EQ(At(m_image, 15, y), magenta) << y;
    }
    // The green pixel tells an inside left alone from one that was filled, even if the fill had
    // the background colour.
    EXPECT_EQ(At(m_image, 10, 8), qRgb(0, 255, 0));
    // The first two points lie diagonally inside opposite corners and show that the sides are one
    // pixel thick; the other three lie just outside.
    for (QPoint p : {QPoint(6, 6), QPoint(14, 11), QPoint(16, 5), QPoint(5, 13), QPoint(4, 4)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), kBackground) << p.x() << "," << p.y();
    }
}

TEST_F(PrimitivesTest, AWideFrameBoxHasFullCornersAndAnUntouchedInside) {
    {
        platform::DeviceContext dc(m_image);
        FrameBox(dc, 5, 5, 30, 30, 3, palette::kRed);
    }
    // All four corners, then the middle of the top and right sides.
    for (QPoint p : {QPoint(5, 5), QPoint(30, 5), QPoint(30, 30), QPoint(5, 30), QPoint(17, 5),
                     QPoint(30, 17)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), Q(palette::kRed)) << p.x() << "," << p.y();
    }
    // A stroke of 3 centred on 5 and 30 reaches 6 and 29, so 8 and 27 are clear of it on the
    // inside.
    for (QPoint p : {QPoint(8, 8), QPoint(17, 17), QPoint(27, 27)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), kBackground) << p.x() << "," << p.y();
    }
}

// The window system's rectangle: the right and bottom edges are left out.
TEST_F(PrimitivesTest, FillBoxLeavesOutItsRightAndBottomEdges) {
    {
        platform::DeviceContext dc(m_image);
        FillBox(dc, 5, 5, 15, 12, 1, palette::kRed);
    }
    const QRgb red = Q(palette::kRed);
    const QRgb grey = Q(palette::kLightGrey);
    // With 15 and 12 left out, the outline runs along columns 5 and 14 and rows 5 and 11.
    for (QPoint p : {QPoint(5, 5), QPoint(14, 5), QPoint(14, 11), QPoint(5, 11), QPoint(10, 5),
                     QPoint(14, 8)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), red) << p.x() << "," << p.y();
    }
    // The inside is painted light grey although the call passes only the outline's colour. (6,6)
    // and (13,10) are its opposite corners.
    for (QPoint p : {QPoint(6, 6), QPoint(13, 10), QPoint(10, 8)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), grey) << p.x() << "," << p.y();
    }
    // FrameBox with the same coordinates would colour the first three of these points; here they
    // keep the background.
    for (QPoint p : {QPoint(15, 8), QPoint(10, 12), QPoint(15, 12), QPoint(4, 8)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), kBackground) << p.x() << "," << p.y();
    }
}

TEST_F(PrimitivesTest, AWideRedFillBoxLeavesALightGreyInterior) {
    {
        platform::DeviceContext dc(m_image);
        FillBox(dc, 5, 5, 30, 30, 3, palette::kRed);
    }
    // The far edges are sampled at 29, since 30 is left out.
    for (QPoint p : {QPoint(5, 17), QPoint(17, 5), QPoint(29, 17), QPoint(17, 29)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), Q(palette::kRed)) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(8, 8), QPoint(17, 17), QPoint(26, 26)}) {
        EXPECT_EQ(At(m_image, p.x(), p.y()), Q(palette::kLightGrey)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(At(m_image, 33, 17), kBackground);
    EXPECT_EQ(At(m_image, 17, 33), kBackground);
}

TEST_F(PrimitivesTest, DrawBitmapCopiesThePicturePixelForPixel) {
    // Red grows with x and green with y, so all six pixels differ and a shifted, mirrored or
    // transposed copy fails. Pixel (2,1), for example, is (80,100,7) and must arrive at (6,7).
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
    }
    {
        platform::DeviceContext dc(m_image);
        DrawBitmap(dc, 4, 6, picture);
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(m_image, 4 + x, 6 + y), qRgb(40 * x, 100 * y, 7));
    }
    // The 3 by 2 picture covers x 4..6 and y 6..7, so these are the first pixels to its right,
    // below it and to its left.
    EXPECT_EQ(At(m_image, 7, 6), kBackground);
    EXPECT_EQ(At(m_image, 4, 8), kBackground);
    EXPECT_EQ(At(m_image, 3, 6), kBackground);
}

// Each verb selects its own pen and brush and puts the caller's back.
TEST_F(PrimitivesTest, EveryVerbPutsThePreviousPenAndBrushBack) {
    // This context stays open for the whole test, because the selected pen and brush are its state
    // and not the image's.
    platform::DeviceContext dc(m_image);
    // Style, width and colour all differ from what the calls below pass, so a pen left behind by
    // one of them shows in every field.
    const platform::Pen mine{PenStyle::Dotted, 1, palette::kCyan};
    const platform::Brush myBrush{palette::kOrange};
    dc.SelectPen(mine);
    dc.SelectBrush(myBrush);
    // One check after all three calls is enough: if DrawLine left its red pen selected, the later
    // verbs would put that pen back and it would still be there at the end.
    DrawLine(dc, 1, 1, 9, 1, PenStyle::Solid, 5, palette::kRed);
    FrameBox(dc, 1, 1, 9, 9, 3, palette::kRed);
    FillBox(dc, 1, 1, 9, 9, 3, palette::kRed);
    // Selecting returns the object selected until then, so selecting the same pen again reads what
    // the verbs left in place.
    const platform::Pen pen = dc.SelectPen(mine);
    const platform::Brush brush = dc.SelectBrush(myBrush);
    EXPECT_EQ(pen.style, mine.style);
    EXPECT_EQ(pen.width, mine.width);
    EXPECT_EQ(pen.colour, mine.colour);
    EXPECT_EQ(brush.colour, myBrush.colour);
}

}  // namespace
}  // namespace kelvara
