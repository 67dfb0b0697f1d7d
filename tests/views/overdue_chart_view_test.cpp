// The 'OVERDUE' chart as painted: the rating scale 0 to 10, bars in whole steps of 4 pixels,
// stubs without guide lines for the numbers that score 0.
#include <QImage>
#include <string>
#include <vector>

#include "analysis/overdue_rating.h"
#include "bar_chart_probe.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// 1..5 in every one of the last 200 draws but the newest, which holds 1, 2, 3, 4 and 6:
// weighted frequencies 16 for 1..4, 15.5 for 5, 0.5 for 6 and 0 for the rest, so the scores
// are 0, 0.5, 15.5 and 16 over a range of 16, and the scale is trunc(331 / 16) = 20 pixels.
RecentDraws FiveAndSix() {
    return RecentEndingWith({Draw(1, 2, 3, 4, 6)}, Draw(1, 2, 3, 4, 5));
}

class OverdueChartTest : public ShellTest {
  protected:
    QImage& PaintWith(const RecentDraws& recent) {
        AnalyzerWindow& window = OpenByButtons(ViewState::OverdueChart);
        Model().UseRecentDraws(recent);
        return Repainted(window);
    }
};

TEST_F(OverdueChartTest, RatingScaleRunsFrom0To10At33PixelsAUnit) {
    const QImage& image = PaintWith(FiveAndSix());
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const std::string label = (i < 10 ? " " : "") + std::to_string(i);
        EXPECT_TRUE(TextAt(image, 18, 347 - 33 * i, label, palette::kNavy));
        const QRgb tick = i == 0 ? ToQRgb(palette::kLightGrey) : ToQRgb(palette::kBlue);
        EXPECT_EQ(Pixel(image, 36, 355 - 33 * i), tick);
        EXPECT_EQ(Pixel(image, 38, 355 - 33 * i), tick);
    }
    EXPECT_EQ(Pixel(image, 36, 25), ToQRgb(palette::kBlue)) << "rating 10 lies at y = 25";
}

TEST_F(OverdueChartTest, BarsRiseInStepsOf4Pixels) {
    const QImage& image = PaintWith(FiveAndSix());
    // 0.5 x 20 = 10 pixels come out as 8; 15.5 x 20 = 310 as 308; 16 x 20 = 320.
    EXPECT_EQ(BarTopRow(image, 5, palette::kDarkRed), 355 - 8);
    EXPECT_EQ(BarTopRow(image, 6, palette::kDarkRed), 355 - 308);
    for (int n = 7; n <= 35; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kDarkRed), 35) << n;
    // Guide lines one row above the bar tops, dotted from x = 45.
    EXPECT_EQ(Pixel(image, 45, 346), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 46, 346), ToQRgb(palette::kLightGrey));
    EXPECT_EQ(Pixel(image, 44, 346), ToQRgb(palette::kLightGrey));
    EXPECT_EQ(Pixel(image, 45, 34), ToQRgb(palette::kMagenta));
    EXPECT_EQ(Pixel(image, 45, 35), ToQRgb(palette::kLightGrey));
}

TEST_F(OverdueChartTest, NumbersScoring0AreStubsWithoutGuideLines) {
    const QImage& image = PaintWith(FiveAndSix());
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(BarTopRow(image, n, palette::kDarkRed), 354) << n;
    for (int y = 353; y <= 358; ++y) EXPECT_EQ(MagentaPixels(image, y, 41, 630), 0) << y;
}

struct HistoryCase {
    const char* name;
    int draws;  // 0: the built-in history
    friend void PrintTo(const HistoryCase& row, std::ostream* os) { *os << row.name; }
};

class OverdueHistoryTest : public OverdueChartTest,
                           public ::testing::WithParamInterface<HistoryCase> {};

// On a real history every bar is a multiple of 4 pixels high; the numbers that score 0 (the
// most drawn lately) are stubs without guide lines.
TEST_P(OverdueHistoryTest, EveryBarIsAMultipleOf4PixelsHigh) {
    if (GetParam().draws > 0) {
        std::vector<DrawRecord> archive;
        for (int i = 0; i < GetParam().draws; ++i) {
            // The five numbers stay within 1..35: the first at most 29, the last first + 6.
            const int first = (7 * i) % 29 + 1;
            archive.push_back(Draw(first, first + 1, first + 2, first + 3, (first + 4 + i % 3)));
        }
        Restart(DrawHistory::FromArchive(std::move(archive)));
    }
    const QImage& image = Repainted(OpenByButtons(ViewState::OverdueChart));
    const OverdueResult rating = ComputeOverdueScores(Model().Recent());
    int stubs = 0;
    for (int n = 1; n <= 35; ++n) {
        SCOPED_TRACE(n);
        const int top = BarTopRow(image, n, palette::kDarkRed);
        if (top == 354) {
            ++stubs;
            EXPECT_NE(Pixel(image, BarColumn(n) - 3, 355), ToQRgb(palette::kMagenta));
            continue;
        }
        EXPECT_EQ((355 - top) % 4, 0) << "height " << 355 - top;
        EXPECT_LE(355 - top, 331);
        EXPECT_NE(rating.overdueScores[n], 0.0);
    }
    for (int n = 1; n <= 35; ++n) {
        if (rating.overdueScores[n] == 0.0) {
            EXPECT_EQ(BarTopRow(image, n, palette::kDarkRed), 354) << n;
        }
    }
    EXPECT_GE(stubs, 1);
    EXPECT_EQ(MagentaPixels(image, 355, 41, 630), 0);
}

INSTANTIATE_TEST_SUITE_P(Histories, OverdueHistoryTest,
                         ::testing::Values(HistoryCase{"BuiltIn", 0},
                                           HistoryCase{"Draws28000", DrawHistory::kMaxDraws}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long history is rated from its last 200 draws.
TEST_F(OverdueChartTest, LongHistoryIsRatedFromItsLast200Draws) {
    std::vector<DrawRecord> archive(DrawHistory::kMaxDraws - 1, Draw(7, 8, 9, 10, 11));
    std::fill(archive.end() - 199, archive.end(), Draw(1, 2, 3, 4, 5));
    archive.push_back(Draw(1, 2, 3, 4, 6));
    Restart(DrawHistory::FromArchive(std::move(archive)));
    const QImage& image = Repainted(OpenByButtons(ViewState::OverdueChart));
    EXPECT_EQ(BarTopRow(image, 5, palette::kDarkRed), 355 - 8);
    EXPECT_EQ(BarTopRow(image, 6, palette::kDarkRed), 355 - 308);
    EXPECT_EQ(BarTopRow(image, 7, palette::kDarkRed), 35);
}

}  // namespace
}  // namespace kelvara::test_support
