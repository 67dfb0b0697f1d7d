// The random generator as the user sees it: the set sorted into five coloured boxes, each
// number as dot-matrix numerals, and the button that draws a new set.
#include <QImage>
#include <algorithm>
#include <array>
#include <string>

#include "shell_fixture.h"
#include "views/command_ids.h"

namespace kelvara::test_support {
namespace {

const QRgb kLightGrey = qRgb(192, 192, 192);
const QRgb kMagenta = qRgb(255, 0, 255);

// The numerals as they light, three cells by seven rows, top row first.
using Glyph = std::array<const char*, 7>;
const std::array<Glyph, 10> kGlyphs = {{
    {"###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"},  // 0
    {".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#."},  // 1
    {"###", "#.#", "..#", ".#.", "#..", "#..", "###"},  // 2
    {"###", "#.#", "..#", ".##", "..#", "#.#", "###"},  // 3
    {"#..", "#.#", "#.#", "###", "..#", "..#", "..#"},  // 4
    {"###", "#..", "#..", "###", "..#", "#.#", "###"},  // 5
    {"###", "#.#", "#..", "#..", "###", "#.#", "###"},  // 6
    {"###", "..#", "..#", ".#.", ".#.", "#..", "#.."},  // 7
    {"###", "#.#", "###", ".#.", "###", "#.#", "###"},  // 8
    {"###", "#.#", "###", "..#", "..#", "#.#", "###"},  // 9
}};

struct Box {
    QRgb outline;
    QRgb digits;
};
const std::array<Box, 5> kBoxes = {{
    {qRgb(255, 255, 0), qRgb(0, 0, 255)},
    {qRgb(0, 255, 0), qRgb(255, 127, 0)},
    {qRgb(0, 255, 255), qRgb(255, 0, 255)},
    {qRgb(255, 0, 255), qRgb(255, 255, 0)},
    {qRgb(255, 0, 0), qRgb(0, 255, 0)},
}};

int BoxOffset(int j) {
    return j % 2 == 0 ? 0 : 198;
}

// Every cell of one numeral place: lit in the box's digit colour where the glyph says so,
// light grey elsewhere. The cells of column c start at placeLeft + 10c; row r is 20 pixels
// high around 19 (r + 2) + v. A null glyph is an empty place.
::testing::AssertionResult PlaceShows(const QImage& image, int j, int placeLeft,
                                      const Glyph* glyph) {
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 3; ++c) {
            const bool lit = glyph != nullptr && (*glyph)[r][c] == '#';
            const QRgb expected = lit ? kBoxes[j].digits : kLightGrey;
            const int centreY = 19 * (r + 2) + BoxOffset(j);
            // The corners and the middle of the cell, inside the rows it shares with no other.
            for (int x : {placeLeft + 10 * c, placeLeft + 10 * c + 5, placeLeft + 10 * c + 9}) {
                for (int y : {centreY - 9, centreY, centreY + 8}) {
                    if (Pixel(image, x, y) != expected) {
                        return ::testing::AssertionFailure()
                               << "box " << j << " cell (" << r << "," << c << ") at (" << x << ","
                               << y << ") should be " << (lit ? "lit" : "dark");
                    }
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Box j shows the number: its outline, then the tens numeral at 120j + 44 (none below 10)
// and the units numeral at 120j + 87.
::testing::AssertionResult BoxShows(const QImage& image, int j, int number) {
    const int v = BoxOffset(j);
    for (auto [x, y] : {std::pair{120 * j + 79, v + 10}, std::pair{120 * j + 18, v + 95},
                        std::pair{120 * j + 79, v + 179}, std::pair{120 * j + 139, v + 95}}) {
        if (Pixel(image, x, y) != kBoxes[j].outline) {
            return ::testing::AssertionFailure()
                   << "box " << j << " outline missing at (" << x << "," << y << ")";
        }
    }
    if (Pixel(image, 120 * j + 30, v + 95) != kLightGrey) {
        return ::testing::AssertionFailure() << "box " << j << " inside is not light grey";
    }
    const Glyph* tens = number >= 10 ? &kGlyphs[number / 10] : nullptr;
    if (auto result = PlaceShows(image, j, 120 * j + 44, tens); !result) return result;
    return PlaceShows(image, j, 120 * j + 87, &kGlyphs[number % 10]);
}

class RandomGeneratorTest : public ShellTest {
  protected:
    QImage& PaintedWith(const RandomSet& set) {
        AnalyzerWindow& window = OpenByButtons(ViewState::RandomGenerator);
        Model().SetRandomSet(set);
        return Repainted(window);
    }
};

struct SetCase {
    const char* name;
    RandomSet drawn;
    RandomSet sorted;
    friend void PrintTo(const SetCase& row, std::ostream* os) { *os << row.name; }
};

class RandomSetShownTest : public RandomGeneratorTest,
                           public ::testing::WithParamInterface<SetCase> {};

TEST_P(RandomSetShownTest, ShowsTheSetAscendingInBoxesZeroToFourAndKeepsItSorted) {
    const SetCase& row = GetParam();
    const QImage& image = PaintedWith(row.drawn);
    EXPECT_EQ(Model().Random(), row.sorted);
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(BoxShows(image, j, row.sorted[j]));
    EXPECT_EQ(Pixel(image, 320, 1), kMagenta);
}

// Together the sets light every digit; the ones below 10 sit in the units place alone.
INSTANTIATE_TEST_SUITE_P(
    Sets, RandomSetShownTest,
    ::testing::Values(SetCase{"Mixed", {35, 1, 12, 7, 20}, {1, 7, 12, 20, 35}},
                      SetCase{"OnesZerosEights", {30, 8, 18, 1, 10}, {1, 8, 10, 18, 30}},
                      SetCase{"ElevenAndTheRest", {29, 11, 6, 4, 9}, {4, 6, 9, 11, 29}},
                      SetCase{"AlreadySorted", {2, 3, 5, 31, 34}, {2, 3, 5, 31, 34}},
                      SetCase{"Descending", {35, 34, 33, 32, 26}, {26, 32, 33, 34, 35}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RandomGeneratorTest, NewSetWipesTheNumeralsBefore) {
    AnalyzerWindow& window = OpenByButtons(ViewState::RandomGenerator);
    Model().SetRandomSet({28, 30, 33, 20, 29});
    Repainted(window);
    Model().SetRandomSet({1, 2, 3, 4, 5});
    const QImage& image = Repainted(window);
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(BoxShows(image, j, j + 1));
}

TEST_F(RandomGeneratorTest, GenerateButtonRepaintsTheBoxesWithANewSet) {
    AnalyzerWindow& window = OpenByButtons(ViewState::RandomGenerator);
    Repainted(window);
    Click(window, kGenerateButton);
    const QImage& image = Painted(window);
    const RandomSet set = Model().Random();
    EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
    EXPECT_EQ(std::adjacent_find(set.begin(), set.end()), set.end());
    EXPECT_GE(set.front(), 1);
    EXPECT_LE(set.back(), 35);
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(BoxShows(image, j, set[j]));
    EXPECT_EQ(Pixel(image, 320, 1), kMagenta);
}

TEST_F(RandomGeneratorTest, OpeningAgainShowsTheSameSet) {
    AnalyzerWindow& first = OpenByButtons(ViewState::RandomGenerator);
    Model().SetRandomSet({35, 1, 12, 7, 20});
    Repainted(first);
    Click(first, kExitViewButton);
    const QImage& image = Repainted(OpenByButtons(ViewState::RandomGenerator));
    EXPECT_EQ(Model().Random(), (RandomSet{1, 7, 12, 20, 35}));
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(BoxShows(image, j, Model().Random()[j]));
}

}  // namespace
}  // namespace kelvara::test_support
