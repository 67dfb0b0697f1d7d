/*
 * Holds the menus as nested literal data: a menu has popups, a popup has items, and an item has a
 * command id, a text and items of its own. FindMenu builds the list on its first call, keeps it to
 * the end of the program and returns pointers into it. Ids are not unique across menus, since
 * several menus offer the same command.
 */
#include "resources/menus.h"

#include <array>
#include <string>
#include <vector>

namespace kelvara::resources {
namespace {

using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuTemplate;

MenuPopup Help(std::vector<MenuItem> items) {
    return {"Help", std::move(items)};
}

// Five sub-popups of seven numbers, titled with their numbers in columns of four.
MenuPopup NumberToTest() {
    // One title for each group, so kTitles[1] must list 8 to 14. They are typed by hand and do not
    // follow the loops below.
    static constexpr std::array<const char*, 5> kTitles = {
        "   1    2    3    4    5    6    7", "   8    9  10  11  12  13  14",
        " 15  16  17  18  19  20  21", " 22  23  24  25  26  27  28",
        " 29  30  31  32  33  34  35"};
    MenuPopup popup{"Number to Test", {}};
    for (int group = 0; group < 5; ++group) {
        MenuItem sub{0, kTitles[group], {}};
        // Group 1 runs from 8 to 14, group 4 from 29 to 35.
        for (int n = 7 * group + 1; n <= 7 * group + 7; ++n) {
            std::string text = std::to_string(n);
            // Only 8 and 9 get the two spaces, to line up with 10 to 14 below them; in group 0 all
            // numbers have one digit.
            if (n < 10 && group > 0) text = "  " + text;
            // The ids run from 601 to 635, so the number is the id less 600.
            sub.items.push_back({600 + n, text, {}});
        }
        popup.items.push_back(std::move(sub));
    }
    return popup;
}

// The four ids run on from firstId: 301 gives 301 to 304, 401 gives 401 to 404.
std::vector<MenuItem> DrawSteps(int firstId) {
    return {{firstId, "  100 Draws", {}},
            {firstId + 1, "  200 Draws", {}},
            {firstId + 2, "  500 Draws", {}},
            {firstId + 3, "1000 Draws", {}}};
}

std::vector<MenuTemplate> BuildMenus() {
    std::vector<MenuTemplate> menus;
    // Help has ten items here, so the help key opens the popup. In the other menus it has one,
    // which OnlyHelpItem in analyzer_window.cpp finds by the title "Help".
    menus.push_back({"menum",
                     {{"About", {{12, "About Kelvara Lottery Analyzer", {}}}},
                      Help({{109, "Frequency Analyzer Help", {}},
                            {110, "Regression Analyzer Help", {}},
                            {111, "Conjunction Analyzer Help", {}},
                            {112, "'OVERDUE' Chart Help", {}},
                            {113, "Frequency Chart Help", {}},
                            {114, "'Patterns' Help", {}},
                            {117, "Skipping Habit Table Help", {}},
                            {116, "Archives and Trend Graph Help", {}},
                            {115, "Enter New or Change Old Data Help", {}},
                            {118, "Random Generator Help", {}}})}});
    menus.push_back({"menu1", {Help({{109, "Frequency Analyzer Help", {}}})}});
    menus.push_back({"menu2", {NumberToTest(), Help({{110, "Regression Analyzer Help", {}}})}});
    menus.push_back({"menu3", {Help({{111, "Conjunction Analyzer Help", {}}})}});
    menus.push_back({"menu4", {Help({{112, "'OVERDUE' Chart Help", {}}})}});
    menus.push_back({"menu5",
                     {{"Go Back", DrawSteps(301)},
                      {"Go Forward", DrawSteps(401)},
                      Help({{1131, "Frequency Chart - Select Date Help", {}}})}});
    menus.push_back({"menu6", {Help({{114, "Patterns Help", {}}})}});
    menus.push_back({"menu7", {Help({{1151, "Entering New or Changing Old Data Help", {}}})}});
    // Shares the ids 301 to 304 and 401 to 404 with menu5, so an id alone does not tell which of
    // the two menus it came from.
    menus.push_back({"menu8",
                     {{"Go Back", DrawSteps(301)},
                      {"Go Forward", DrawSteps(401)},
                      Help({{1161, "Archives and Trend Graph - Select Date Help", {}}})}});
    menus.push_back({"menu9",
                     {NumberToTest(),
                      {"Draws to Test",
                       {{101, "Past 200 Draws", {}},
                        {102, "Past 100 Draws", {}},
                        {103, "Past   50 Draws", {}},
                        {104, "Past   25 Draws", {}},
                        {105, "Past   10 Draws", {}},
                        {106, "Since November 18, 1994", {}}}},
                      Help({{117, "Skipping Habit Table Help", {}}})}});
    menus.push_back({"menu0", {Help({{118, "Random Number Generator Help", {}}})}});
    menus.push_back({"menu_1", {Help({{1132, "Frequency Chart Help", {}}})}});
    menus.push_back({"menu_2", {NumberToTest(), Help({{1162, "Trend Graph Help", {}}})}});
    menus.push_back({"menu_3", {Help({{1152, "Enter New or Change Old Data Help", {}}})}});
    return menus;
}

}  // namespace

const platform::MenuTemplate* FindMenu(std::string_view name) {
    static const std::vector<MenuTemplate> kMenus = BuildMenus();
    for (const MenuTemplate& menu : kMenus) {
        // Unlike in the dialogs' lookup, case counts: "Menu1" finds nothing.
        if (menu.name == name) return &menu;
    }
    return nullptr;
}

}  // namespace kelvara::resources
