// Texts drawn from shapes kept between contexts: the same pixels as Qt's own text drawing
// at the same top-left point, whether shaped now or by an earlier context of the window.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <memory>
#include <string>

#include "platform/device_context.h"
#include "platform_test_support.h"

namespace kelvara::platform {
namespace {

using test_support::kBlue;
using test_support::kRed;
using test_support::TestApplication;

// Draws each sample string twice through DeviceContext and compares the whole image with one drawn
// by QPainter. Both rounds hand the same ShapedTexts store to a new context, so the second can use
// shapes the first left behind. DrawnByQt builds the reference from the same size, point, text and
// colour, so one differing pixel fails the round.
struct TextCase {
    const char* name;
    const char* text;
    friend void PrintTo(const TextCase& row, std::ostream* os) { *os << row.name; }
};

// What QPainter::drawText draws with the default font, top-left point at (x,y).
QImage DrawnByQt(QSize size, int x, int y, const QString& text, QColor colour) {
    // A new QImage holds undefined pixels, so without the fill the comparison would be random.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the baseline, not the top: with an ascent of 11, y = 13 becomes 24.
    painter.drawText(QPoint(x, y + QFontMetrics(font, &image).ascent()), text);
    return image;
}

class ShapedTextTest : public ::testing::TestWithParam<TextCase> {
  protected:
    // Fonts and their metrics need the application object to exist first.
    void SetUp() override { TestApplication(); }
};

TEST_P(ShapedTextTest, DrawsWhatQtDrawsFirstTimeAndFromTheWindowsShapes) {
    const QString text = QString::fromUtf8(GetParam().text);
    const QSize size(240, 40);
    // Lives outside the loop so that both contexts share it.
    const auto shared = std::make_shared<ShapedTexts>();
    for (int round = 0; round < 2; ++round) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            DeviceContext dc(image, QRegion(), {}, shared);
            dc.SetTextBackground(TextBackground::Transparent);
            // The second round changes colour, which shows that a kept shape carries none of its
            // own.
            dc.SetTextColor(round == 0 ? kRed : kBlue);
            dc.TextOut(7, 13, GetParam().text);
            EXPECT_EQ(dc.TextWidth(GetParam().text),
                      QFontMetrics(QGuiApplication::font(), &image).horizontalAdvance(text));
        }
        const QColor colour = round == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        EXPECT_EQ(image, DrawnByQt(size, 7, 13, text, colour)) << "round " << round;
    }
}

// The name becomes part of the test's name, so it must be unique and alphanumeric. For the empty
// text both images stay white and the width is 0.
INSTANTIATE_TEST_SUITE_P(Texts, ShapedTextTest,
                         ::testing::Values(TextCase{"Digit", "7"}, TextCase{"Padded", "  8"},
                                           TextCase{"Percent", "{14.29%}"},
                                           TextCase{"Kerned", "AV To Wa"},
                                           TextCase{"Quoted", "'OVERDUE' Chart"},
                                           TextCase{"Date", "Friday November 18, 1994"},
                                           TextCase{"Accents", "\xc3\x84\xc3\x96\xc3\xbc \xc3\xa9"},
                                           TextCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara::platform
