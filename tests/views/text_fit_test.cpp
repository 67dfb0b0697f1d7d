// Every fixed text of the views, measured in the program's own font with the device context:
// each must end before the next element on its row, the panel or box outline around it, or
// the window frame. An outline of width w along x covers x - w/2 .. x - w/2 + w - 1, and a
// box's right outline runs along its right edge minus one, so a text must end before
// right - 1 - w/2.
#include <ostream>
#include <string>

#include "drawn_text_check.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

// The first pixel of the right outline of a box whose right edge is `right`, drawn `width` wide.
constexpr int OutlineAt(int right, int width) {
    return right - 1 - width / 2;
}

// The frame of the views drawn with FrameBox or FillBox from (1,1) to (636,438) or (637,439).
constexpr int kFrame636 = OutlineAt(636, 3);
constexpr int kFrame637 = OutlineAt(637, 3);

struct FitCase {
    const char* name;
    std::string text;
    int x;
    int limit;  // the first pixel the text may not reach
    friend void PrintTo(const FitCase& row, std::ostream* os) { *os << row.name; }
};

class TextFitTest : public ShellTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TextFitTest, EndsBeforeItsLimit) {
    const FitCase& row = GetParam();
    const int end = row.x + TextWidthOf(row.text);
    EXPECT_LE(end, row.limit) << "\"" << row.text << "\" at x " << row.x << " ends at " << end;
}

std::string Padded(std::string text, std::size_t width) {
    while (text.size() < width) text = " " + text + " ";
    return text;
}

// The right panel of the date views, (313,5)-(632,434) width 3.
constexpr int kRightPanel = OutlineAt(632, 3);
// The calendar's right line at x = 300, width 2.
constexpr int kCalendarRight = 300 - 1;

INSTANTIATE_TEST_SUITE_P(
    DateViews, TextFitTest,
    ::testing::Values(
        FitCase{"Heading", "Kelvara Numbers Drawn on:", 342, kRightPanel},
        FitCase{"ChartInstruction", "Select End-Date for the Chart using Calendar", 330,
                kRightPanel},
        FitCase{"EntryInstruction", "Please use Calendar to Select the Date", 350, kRightPanel},
        FitCase{"GraphInstruction", "Select Start-Date for the Graph using Calendar", 324,
                kRightPanel},
        FitCase{"LongestDate", Padded("Wednesday September 30, 1997", 50), 320, kRightPanel},
        FitCase{"LongestMonthTitle", Padded("September  1997", 30), 82, kCalendarRight},
        // Between the column lines at x = 20 + 40i and 60 + 40i, width 2.
        FitCase{"Sunday", "Sun", 27, 59}, FitCase{"Wednesday", "Wed", 147, 179},
        FitCase{"Saturday", "Sat", 267, kCalendarRight},
        // Inside the cell frame (40c - 15, ..)-(40c + 14, ..), width 3; column 7.
        FitCase{"DayCell", " 28 ", 40 * 7 - 12, OutlineAt(40 * 7 + 14, 3)},
        // Inside the number box (55j + 290, 158)-(55j + 325, 194), width 3; box 5.
        FitCase{"NumberBox", " 35 ", 55 * 5 + 296, OutlineAt(55 * 5 + 325, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// The instruction box (355,244)-(630,332), outline width 5.
constexpr int kInstructionBox = OutlineAt(630, 5);

INSTANTIATE_TEST_SUITE_P(
    DrawEntry, TextFitTest,
    ::testing::Values(
        FitCase{"InstructionLine1", "Use  Left Mouse Button  to  Select  or", 373, kInstructionBox},
        FitCase{"InstructionLine2", "Deselect  Numbers.    Unwanted  Old", 373, kInstructionBox},
        FitCase{"InstructionLine3", "Numbers Should be First Deselected.", 373, kInstructionBox},
        FitCase{"Heading", "Enter New Data for:", 41, kFrame636},
        FitCase{"LongestDate", "Wednesday September 30, 1997", 80, kFrame636},
        // The messages stand above the grid, left of the buttons' column at x = 353.
        FitCase{"ValidMessage", "    Data is VALID and CAN be Saved   ", 54, 353},
        FitCase{"InvalidMessage", "Data is INVALID and CAN'T be Saved", 57, 353},
        // Inside selection box 5, (260,67)-(298,103), width 3.
        FitCase{"SelectionBox", " 35 ", 52 * 5 + 6, OutlineAt(52 * 5 + 38, 3)},
        // Inside the red mark of the cell of 35, (244,380)-(270,406), width 4.
        FitCase{"GridNumber", "35", 41 * 4 + 85, 41 * 4 + 80 + 26 - 1 - 2}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Regression, TextFitTest,
                         ::testing::Values(FitCase{"Legend", "Past 200 Draws", 10, 130},
                                           FitCase{"FactorLabel", "Reg.Factor=", 130, 205},
                                           FitCase{"Factor", "-100.00", 205, 280},
                                           FitCase{"CorrelationLabel", "Cor=", 280, 310},
                                           FitCase{"Correlation", " -0.9999", 310, 370},
                                           FitCase{"Determination", "{100.000%}", 370, 470},
                                           FitCase{"FrequencyLabel", "Freq=", 470, 510},
                                           FitCase{"Frequency", "100.00%", 510, 570},
                                           FitCase{"Expected", "{14.29%}", 570, kFrame637},
                                           FitCase{"TestedNumberLabel", "Tested Number:", 500, 610},
                                           FitCase{"TestedNumber", "35", 610, kFrame637},
                                           FitCase{"BackLabel", "<-200 Draws Back", 19, 230},
                                           FitCase{"Title", "Frequency and Regression Chart", 230,
                                                   557},
                                           FitCase{"PresentLabel", "Present->", 557, kFrame637}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Conjunction, TextFitTest,
                         ::testing::Values(FitCase{"Title", "Past 200 Draws", 230, 420},
                                           FitCase{"NumberLabel", "Number:", 420, 480},
                                           FitCase{"Number", "35", 480, 510},
                                           FitCase{"DrawnLabel", "Drawn:", 510, 558},
                                           FitCase{"Drawn", "200", 558, 590},
                                           FitCase{"Times", "Times", 590, kFrame637}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Patterns, TextFitTest,
                         ::testing::Values(FitCase{"IndicatedLabel", "Indicated Number:", 480, 604},
                                           FitCase{"Indicated", "35 ", 604, kFrame636},
                                           FitCase{"BackLabel", "<-200 Draws Back", 19, 270},
                                           FitCase{"Span", "Past 200 Draws", 270, 557},
                                           FitCase{"PresentLabel", "Present->", 557, kFrame636}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TrendGraph, TextFitTest,
    ::testing::Values(FitCase{"Span", "600  Draws", 10, 94}, FitCase{"FromLabel", "From:", 94, 140},
                      FitCase{"ToLabel", "To:", 111, 140},
                      FitCase{"StartDate", "Wednesday September 30, 1997", 140, 500},
                      FitCase{"TestedNumberLabel", "Tested Number:", 500, 610},
                      FitCase{"TestedNumber", "35", 610, kFrame637},
                      FitCase{"EndDate", "Wednesday  September 30, 1997", 140, 613},
                      FitCase{"GridLabel", "+ 9", 613, kFrame637},
                      FitCase{"ZeroLabel", "0", 624, kFrame637}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    SkipTable, TextFitTest,
    ::testing::Values(FitCase{"Legend", "        Past 200 Draws                      ", 240, 500},
                      FitCase{"AllDraws", "  Draws since November 18, 1994", 240, 500},
                      FitCase{"TestedNumberLabel", "Tested Number:", 500, 610},
                      FitCase{"TestedNumber", "35  ", 610, kFrame636}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FrequencyChart, TextFitTest,
    ::testing::Values(FitCase{"Title", "Number of Times Numbers Drawn", 50, kFrame637},
                      FitCase{"FromLabel", "From:", 5, 51}, FitCase{"ToLabel", "To:", 22, 51}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara::test_support
