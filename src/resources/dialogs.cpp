/*
 * Holds the text and layout of the dialogs as literal data and finds one by name. Small helpers
 * turn a position and size into a Rect and fill in a control; BuildDialogs puts them together into
 * a list that FindDialog builds on its first call and keeps. Callers get a pointer into that list.
 * Controls are placed from the corner of their dialog, whose own box is given separately.
 */
#include "resources/dialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "resources/artwork.h"

namespace kelvara::resources {
namespace {

using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogTemplate;
using platform::Rect;

// Turns a corner and a size into the two corners a Rect holds: Box(85, 14, 149, 145) is {85, 14,
// 234, 159}.
Rect Box(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// The id -1 is shared by all these texts, so it does not tell them apart. The height has to suit
// the wrapped text: 9 for one line, about 9 more for a further one.
DialogControl Text(int x, int y, int width, int height, const char* text) {
    return {DialogControlKind::Text, -1, text, Box(x, y, width, height), {}};
}

// The size is fixed at 40 by 18, so a caller centres the button with x = (dialog width - 40) / 2,
// rounded down: a width of 187 gives 73. All the dialogs below keep to this.
DialogControl Ok(int x, int y) {
    return {DialogControlKind::PushButton, 1, "OK", Box(x, y, 40, 18), {}};
}

DialogTemplate Help(const char* name, const char* caption, Rect box,
                    std::vector<DialogControl> controls) {
    return {name, caption, box, std::move(controls)};
}

// Built without Help, as it mixes a frame, an icon and centred text. The frame spans 7 to 141
// across and 8 to 114 down with the texts and the icon inside it; the button starts at 121, below
// the frame.
DialogTemplate AboutBox() {
    return {"About",
            "About ",
            Box(85, 14, 149, 145),
            {{DialogControlKind::BlackFrame, -1, "", Box(7, 8, 134, 106), {}},
             {DialogControlKind::CenteredText,
              102,
              "Kelvara Lottery Analyzer",
              Box(10, 15, 129, 9),
              {}},
             {DialogControlKind::Icon, -1, "", Box(66, 40, 16, 16), ProgramIcon(32)},
             {DialogControlKind::CenteredText,
              103,
              "for MS-Windows 3.0 and Up",
              Box(24, 64, 100, 10),
              {}},
             Ok(54, 121)}};
}

// The order does not matter to a lookup while names differ in more than case; of two that match,
// FindDialog would return the first. The boxes all start at 14 and have their middle near 160
// across, so a wider dialog needs a smaller x.
std::vector<DialogTemplate> BuildDialogs() {
    std::vector<DialogTemplate> d;
    d.push_back(AboutBox());
    // The button ends at 22 + 18 = 40, inside the height of 43. A longer text needs a lower button
    // and a taller box, as nothing here computes either.
    d.push_back(
        Help("DIALOG_1", "Frequency Analyses Help", Box(74, 14, 164, 43),
             {Text(6, 3, 157, 18,
                   "Analyze how many Times Numbers were drawn during Indicated Number of Draws."),
              Ok(62, 22)}));
    // The texts are stacked by hand: the second starts at 16 and is 18 high, so it ends at 34 and
    // the third starts at 35. A text put in between moves all that follow, the button and the box
    // height included.
    d.push_back(Help(
        "DIALOG_2", "Regression Analyses Help", Box(22, 14, 274, 151),
        {Text(6, 3, 264, 9,
              "Analyze Frequency and Regression of Drawings for Indicated Number of Draws."),
         Text(6, 16, 254, 18,
              "Colored Text show Regression Factor, Correlation Coefficient, and Frequency "
              "(Expected Frequency in Brackets) of Drawing for Indicated Number."),
         Text(6, 35, 213, 9, "Each Color is attributed to a Particular Number of Tested Draws."),
         Text(6, 45, 259, 18,
              "Positive Regression Factor means Increasing the Number Drawing Frequency in "
              "Tested Drawings, Negative means Decreasing."),
         Text(6, 64, 265, 27,
              "Correlation Coefficient indicates how Closely the Line of Regression is Related "
              "to Actual Increasing or Decreasing of Drawing Frequency. In Brackets Correlation "
              "Coefficient shown in Percents. The Best Possible Correlation = 1 or -1 (100 %)."),
         Text(6, 92, 244, 18,
              "Graphic Representation of Regression for Particular Set of Drawings is shown on "
              "Graph as a Colored Line. Vertical Lines show Actual Drawings."),
         Text(6, 113, 250, 18,
              "To select Number for Testing use: Up/Dn Buttons, or choose a Number from Pop-Up "
              "'Number to Test' Menu."),
         Ok(117, 132)}));
    // Here a number is chosen by clicking it: menu3, which has the Conjunction help item, has no
    // 'Number to Test' popup.
    d.push_back(
        Help("DIALOG_3", "Conjunction Analyses Help", Box(68, 14, 182, 69),
             {Text(6, 3, 177, 18,
                   "Analyze how many Times Numbers were drawn with Particular Number during "
                   "Indicated Number of Draws."),
              Text(6, 25, 164, 24,
                   "Select Number to test by Clicking the Left Mouse Button over the Number or "
                   "Vertical Line on Graph for that Number."),
              Ok(71, 47)}));
    d.push_back(
        Help("DIALOG_4", "'OVERDUE' Chart Analyses Help", Box(67, 14, 186, 86),
             {Text(6, 3, 172, 26,
                   "Analyze which Numbers are 'OVERDUE' for Drawing and Should be drawn in Near "
                   "Future, if there is a Tendency for the Frequencies to become 'Equal'."),
              Text(6, 35, 180, 28,
                   "Numbers are rated from 0 to 10, 0 meaning very 'HOT' Number, drawn very Often "
                   "Recently, and 10 meaning very 'COLD' Number, 'OVERDUE' for Drawing(?)."),
              Ok(73, 67)}));
    // DIALOG_5, 5a and 5b cover one chart in stages: the way in, the end date and the chart
    // itself. The first draw's date is plain text in all three, and again in DIALOG_8a, DIALOG_9
    // and menu9, so it does not follow the stored history.
    d.push_back(
        Help("DIALOG_5", "Frequency Chart Help", Box(67, 14, 187, 52),
             {Text(6, 3, 175, 18,
                   "Analyze Number of Times Numbers were drawn from Friday November 18, 1994 to "
                   "Selected Date."),
              Text(6, 24, 185, 9, "First select End-Date for the Chart, then View the Chart."),
              Ok(73, 34)}));
    // The steps of 100, 200, 500 and 1000 draws are those DrawSteps in menus.cpp puts under 'Go
    // Back' and 'Go Forward', so a change there has to be made here too. The two texts at x = 12
    // are indented under 'To select Date:'.
    d.push_back(
        Help("DIALOG_5a", "Frequency Chart - Select Date Help", Box(65, 14, 191, 149),
             {Text(6, 3, 172, 18,
                   "Analyze Number of Times Numbers were drawn from Friday November 18, 1994 to "
                   "Selected Date."),
              Text(6, 23, 118, 9, "First select End-Date for the Chart."),
              Text(6, 35, 53, 9, "To select Date:"),
              Text(12, 47, 169, 27,
                   "Use 'Go Back' or/and 'Go Forward' Pop-Up Menus. Choose: go 100, 200, 500, or "
                   "1000 Draws Back or Forward, or/and"),
              Text(12, 73, 178, 36,
                   "Click Left Mouse Button over Buttons Indicating to go: 1 Draw Back, 8 Draws "
                   "Back, 1 Draw Ahead,8 Draws Ahead, to First Entered Draw (Friday November 18, "
                   "1994), or to Last Entered Draw."),
              Text(6, 115, 169, 18,
                   "When Date is selected click on 'View Chart' Button to View the Chart."),
              Ok(75, 131)}));
    d.push_back(
        Help("DIALOG_5b", "Frequency Chart Help", Box(67, 14, 181, 42),
             {Text(6, 3, 172, 18,
                   "Analyze Number of Times Numbers were drawn from Friday November 18, 1994 to "
                   "Selected Date."),
              Ok(70, 23)}));
    d.push_back(
        Help("DIALOG_6", "'PATTERNS' Analyses Help", Box(63, 14, 197, 86),
             {Text(6, 3, 173, 9, "Analyze 'Patterns' composed from Past 200 Draws."),
              Text(6, 17, 189, 27,
                   "Each Small Vertical Magenta Line represents one Draw of a Number. Numbers are "
                   "each in One Row of Magenta Lines. Indicated Number is Highlighted with Yellow "
                   "Color."),
              Text(6, 49, 184, 18,
                   "To change Indicated Number click the Left Mouse Button over the Row or Draw of "
                   "Interest."),
              Ok(78, 67)}));
    d.push_back(Help(
        "DIALOG_7", "Enter New or Change Old Data Help", Box(95, 14, 132, 74),
        {Text(6, 3, 116, 18, "Entering Numbers of New Draw or Changing Number(s) of Old Data."),
         Text(6, 25, 123, 27,
              "First Select Date for Input, then Enter New or Change Old Number(s), and Finally "
              "Save the Input."),
         Ok(46, 54)}));
    // Unlike DIALOG_5a it speaks of no 'Go Back' or 'Go Forward' menus, which menu7 does not have.
    // The limit of 200 draws is plain text.
    d.push_back(
        Help("DIALOG_7a", "Enter New or Change Old Data - Select Date Help", Box(57, 14, 207, 112),
             {Text(6, 3, 198, 9, "Enter New or Change Old Number(s) (up to 200 Draws Back)."),
              Text(6, 16, 102, 9, "First select Date for Changes."),
              Text(17, 29, 58, 9, "To select Date:"),
              Text(17, 42, 177, 27,
                   "Click Left Mouse Button over Buttons Indicating to go: 1 Draw Back, 8 Draws "
                   "Back, 1 Draw Ahead, 8 Draws Ahead, or to Last Entered Draw."),
              Text(6, 74, 192, 18,
                   "When Date is selected click on 'Enter/Change Data' Button to do the Input."),
              Ok(83, 92)}));
    // The message and the two button captions in quotes are copies; reword them here when the
    // wording on the screen changes.
    d.push_back(Help(
        "DIALOG_7b", "Enter New or Change Old Data Help", Box(19, 14, 280, 121),
        {Text(6, 3, 181, 9, "Enter New or Change Old Numbers for Selected Date."),
         Text(6, 17, 250, 18,
              "New Numbers: to enter Number click Left Mouse Button over the Number. Selected "
              "Number will be inside Red Rectangle."),
         Text(6, 38, 262, 27,
              "Old Numbers: to change Number First deselect Unwanted Number by clicking Left "
              "Mouse Button over the Number. Red Rectangle should disappear. Select New Number "
              "by Clicking Left Mouse Button over Desired Number."),
         Text(6, 62, 260, 9, "Selected Number will be Inside a Red Rectangle."),
         Text(6, 74, 265, 27,
              "When done, and Input is Valid, Message: 'Data is VALID and CAN be Saved' "
              "appears. Now, save New Input by Clicking 'Save New Data and Exit' (top) Button. "
              "To abandon Entering just Click 'Exit without Saving' Button."),
         Ok(120, 103)}));
    // Asks for a start date where DIALOG_5 asks for an end date: the trend graph runs from the
    // chosen draw on, the frequency chart up to it.
    d.push_back(Help(
        "DIALOG_8", "Archives and Trend Graph Help", Box(86, 14, 149, 63),
        {Text(6, 3, 143, 18, "Analyze Frequency Trend Graph of Number Drawing from Selected Date."),
         Text(6, 24, 140, 18, "First select Start-Date for Graph, then View the Graph."),
         Ok(54, 42)}));
    d.push_back(
        Help("DIALOG_8a", "Archives and Trend Graph - Select Date Help", Box(65, 14, 190, 151),
             {Text(6, 3, 170, 18, "Analyze Frequency Trend of Numbers Drawing from Selected Date."),
              Text(6, 27, 122, 9, "First select Start-Date for the Graph."),
              Text(6, 39, 57, 9, "To select Date:"),
              Text(10, 49, 165, 27,
                   "Use 'Go Back' or/and 'Go Forward' Pop-Up Menus. Choose: go 100, 200, 500, or "
                   "1000 Draws Back or Forward, or/and"),
              Text(10, 74, 176, 36,
                   "Click Left Mouse Button over Buttons Indicating to go: 1 Draw Back, 8 Draws "
                   "Back, 1 Draw Ahead, 8 Draws Ahead, to First Entered Draw (Friday November 18, "
                   "1994), or to the Last Entered Draw."),
              Text(6, 112, 167, 18,
                   "When Date is Selected click on 'View Graph' Button to View the Graph."),
              Ok(75, 130)}));
    // 'Number to Test' is the title NumberToTest in menus.cpp gives its popup; DIALOG_2 and
    // DIALOG_9 quote it as well.
    d.push_back(Help(
        "DIALOG_8b", "Trend Graph Help", Box(76, 14, 169, 102),
        {Text(6, 3, 141, 17,
              "Graph shows Frequency Trend of Number Drawing between two Indicated Dates."),
         Text(6, 25, 164, 27,
              "When Red Line goes Up, it means the Frequency of Drawing a Particular Number was "
              "Increasing, when it goes Down, Frequency was Decreasing."),
         Text(6, 55, 128, 27,
              "To select Number for Testing use: Up/Dn Buttons, or choose a Number from Pop-Up "
              "'Number to Test' Menu."),
         Ok(64, 83)}));
    // The six choices stand in columns at 15, 82 and 152 and rows at 40, 52 and 64. The heading
    // takes the first place, so choice 1 starts in the second column. Their numbers follow the
    // order of 'Draws to Test' in menu9, commands 101 to 106.
    d.push_back(Help(
        "DIALOG_9", "Skipping Habit Table Help", Box(54, 14, 217, 117),
        {Text(6, 4, 205, 18,
              "Analyze Skipping Habit of Drawing of Particular Number during Indicated Number "
              "of Draws."),
         Text(6, 27, 195, 9, "Select Number of Draws from 'Draws to Test' Pop-Up Menu."),
         Text(6, 40, 71, 9, "Possible Selections:"), Text(82, 40, 62, 9, "1. Past 200 Draws"),
         Text(152, 40, 63, 9, "2. Past 100 Draws"), Text(15, 52, 59, 9, "3. Past 50 Draws"),
         Text(82, 52, 60, 9, "4. Past 25 Draws"), Text(152, 52, 60, 9, "5. Past 10 Draws"),
         Text(15, 64, 122, 9, "6. Since Friday November 18, 1994"),
         Text(6, 77, 200, 18,
              "To select Number for Testing use: Up/Dn Buttons, or choose a Number from Pop-Up "
              "'Number to Test' Menu."),
         Ok(88, 96)}));
    d.push_back(
        Help("DIALOG_0", "Random Number Generator Help", Box(79, 14, 163, 61),
             {Text(6, 3, 129, 9, "Generate a Set of 5 Random Numbers."),
              Text(6, 16, 155, 18,
                   "To generate New Set of Random Numbers click on 'Generate New Random Numbers' "
                   "Button."),
              Ok(61, 38)}));
    return d;
}

// Both ends are passed for both names, so names of unequal length differ: DIALOG_5 does not match
// DIALOG_5a, while dialog_5A does.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for a negative value other than EOF, and a plain char can be
        // negative; the cast keeps it in 0 to 255.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

const platform::DialogTemplate* FindDialog(std::string_view name) {
    // Built on the first call, once even if threads meet here, and never changed afterwards, so
    // the pointers returned stay good until the program ends. That first call also loads the icon
    // for the About box.
    static const std::vector<DialogTemplate> kDialogs = BuildDialogs();
    for (const DialogTemplate& dialog : kDialogs) {
        if (SameIgnoringCase(dialog.name, name)) return &dialog;
    }
    return nullptr;
}

}  // namespace kelvara::resources
