// Every view's window as it opens: caption, owner, menu, push buttons and the outer frame
// its paint draws into the backing image.
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "resources/artwork.h"
#include "resources/menus.h"
#include "shell/view_table.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// Runs a table of expected windows, kCases, through two parameterised tests, then checks the main
// window and the bundled artwork on their own. For each row, one test opens the view and compares
// its live Qt widgets with the row, and the other marks the backing image, repaints and reads
// pixels back. Fill and Outline differ in what that repaint does to the mark: Fill covers it with
// light grey, Outline leaves it black. The paint test depends on its order of steps: finish the
// opening paint, set the mark, invalidate, paint again, then read.
enum class Frame { Fill, Outline };

// Holds a button's command id, exact text and geometry. Qt reports geometry relative to the parent
// widget, so x and y are not screen positions.
struct Button {
    int id;
    const char* caption;
    int x, y, width, height;
};

struct WindowCase {
    const char* name;
    ViewState view;
    const char* caption;
    // Key given to resources::FindMenu; a key without a menu template ends the row's test at the
    // null check.
    const char* menu;
    std::vector<const char*> popups;  // the menu bar's popups, Help last
    std::vector<Button> buttons;
    Frame frame;
    platform::Rgb frameColour;
    // GoogleTest finds this by argument lookup and prints the row's name in messages instead of
    // dumping the struct's bytes.
    friend void PrintTo(const WindowCase& row, std::ostream* os) { *os << row.name; }
};

// The six buttons tile one strip without gaps: five of width 104 run from 7 to 527, and Exit takes
// 105 to end at 632. kCases copies this vector while it is being initialised, so it must stay
// defined above kCases.
const std::vector<Button> kSpanButtons = {
    {717, "200 Draws", 7, 395, 104, 40},  {718, "100 Draws", 111, 395, 104, 40},
    {719, "50 Draws", 215, 395, 104, 40}, {720, "25 Draws", 319, 395, 104, 40},
    {721, "10 Draws", 423, 395, 104, 40}, {1013, "Exit", 527, 395, 105, 40}};

// The two date selections that use this differ just in the text of button 1020. EntryDateSelection
// spells out its own list because it has no button 1025 and its 1026 is 300 wide, filling both
// columns. The pointer is stored, not the text, so pass a string literal.
std::vector<Button> DateButtons(const char* open) {
    return {{1020, open, 318, 310, 310, 60},
            {1013, "Exit", 318, 370, 310, 60},
            {1021, "1 Draw Back", 10, 310, 150, 40},
            {1023, "8 Draws Back", 10, 350, 150, 40},
            {1025, "First Entered Draw", 10, 390, 150, 40},
            {1022, "1 Draw Ahead", 160, 310, 150, 40},
            {1024, "8 Draws Ahead", 160, 350, 150, 40},
            {1026, "Last Entered Draw", 160, 390, 150, 40}};
}

// Shared by RegressionChart and TrendGraph. The order matters, since the test compares popup
// titles position by position.
const std::vector<const char*> kNumberPopups = {"Number to Test", "Help"};
const std::vector<const char*> kGoPopups = {"Go Back", "Go Forward", "Help"};

// When adding a row, give it a unique name of letters, digits or underscores, because it becomes
// part of the test name. Check the id of Exit too: it is 1017 in FrequencyChart, TrendGraph and
// DrawEntry, and 1013 in the other rows.
const std::vector<WindowCase> kCases = {
    {"FrequencyAnalyzer",
     ViewState::FrequencyAnalyzer,
     "Frequency Analyzer",
     "menu1",
     {"Help"},
     kSpanButtons,
     Frame::Fill,
     palette::kRed},
    {"RegressionChart",
     ViewState::RegressionChart,
     "Regression Analyzer",
     "menu2",
     kNumberPopups,
     {{1015, "Number DOWN", 7, 395, 208, 40},
      {1016, "Number UP", 215, 395, 208, 40},
      {1013, "Exit", 423, 395, 209, 40}},
     Frame::Fill,
     palette::kRed},
    {"Conjunction",
     ViewState::Conjunction,
     "Conjunction Analyzer",
     "menu3",
     {"Help"},
     kSpanButtons,
     Frame::Fill,
     palette::kRed},
    {"OverdueChart",
     ViewState::OverdueChart,
     "'OVERDUE' Chart",
     "menu4",
     {"Help"},
     {{1013, "Exit", 7, 395, 625, 40}},
     Frame::Fill,
     palette::kRed},
    {"ChartDateSelection", ViewState::ChartDateSelection, "Frequency Chart - Select Date", "menu5",
     kGoPopups, DateButtons("View Chart"), Frame::Outline, palette::kRed},
    {"Patterns",
     ViewState::Patterns,
     "Patterns",
     "menu6",
     {"Help"},
     {{1013, "Exit", 7, 395, 625, 40}},
     Frame::Outline,
     palette::kViolet},
    {"EntryDateSelection",
     ViewState::EntryDateSelection,
     "Enter New or Change Old Data - Select Date",
     "menu7",
     {"Help"},
     {{1020, "Enter/Change Data", 318, 310, 310, 60},
      {1013, "Exit", 318, 370, 310, 60},
      {1021, "1 Draw Back", 10, 310, 150, 40},
      {1023, "8 Draws Back", 10, 350, 150, 40},
      {1022, "1 Draw Ahead", 160, 310, 150, 40},
      {1024, "8 Draws Ahead", 160, 350, 150, 40},
      {1026, "Last Entered Draw", 10, 390, 300, 40}},
     Frame::Outline,
     palette::kRed},
    {"TrendDateSelection", ViewState::TrendDateSelection, "Archives - Trend Graph Select Date",
     "menu8", kGoPopups, DateButtons("View Graph"), Frame::Outline, palette::kRed},
    {"SkipTable",
     ViewState::SkipTable,
     "Skipping Habit Table",
     "menu9",
     {"Number to Test", "Draws to Test", "Help"},
     {{1015, "Number DN", 7, 395, 208, 40},
      {1016, "Number UP", 215, 395, 208, 40},
      {1013, "Exit", 423, 395, 209, 40}},
     Frame::Outline,
     palette::kRed},
    {"RandomGenerator",
     ViewState::RandomGenerator,
     "Random Numbers Generator",
     "menu0",
     {"Help"},
     {{1019, "Generate New Random Numbers", 7, 386, 410, 50}, {1013, "Exit", 417, 386, 215, 50}},
     Frame::Outline,
     palette::kMagenta},
    {"FrequencyChart",
     ViewState::FrequencyChart,
     "Frequency Chart",
     "menu_1",
     {"Help"},
     {{1017, "Exit", 403, 396, 230, 40}},
     Frame::Fill,
     palette::kRed},
    {"TrendGraph",
     ViewState::TrendGraph,
     "Trend Graph",
     "menu_2",
     kNumberPopups,
     {{1015, "Number DN", 7, 395, 208, 40},
      {1016, "Number UP", 215, 395, 208, 40},
      {1017, "Exit", 423, 395, 209, 40}},
     Frame::Fill,
     palette::kRed},
    {"DrawEntry",
     ViewState::DrawEntry,
     "Enter New Data",
     "menu_3",
     {"Help"},
     {{1000, "Save New Data and Exit", 353, 140, 279, 80},
      {1017, "Exit without Saving", 353, 356, 279, 80}},
     Frame::Outline,
     palette::kRed},
};

// Every item of a menu template, sub-popups included.
void CollectItems(const std::vector<platform::MenuItem>& items,
                  std::vector<const platform::MenuItem*>& out) {
    // Walks depth first, adding an item before its children. The collected pointers point into the
    // template's own vectors, so they are good just as long as the template is.
    for (const platform::MenuItem& item : items) {
        // An item with id 0 is left out, as the caller looks actions up by id, but its children
        // are still visited below.
        if (item.commandId != 0) out.push_back(&item);
        CollectItems(item.items, out);
    }
}

// ShellTest already brings in GoogleTest's Test base, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class ViewWindowTest : public ShellTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ViewWindowTest, HasItsCaptionOwnerMenuAndButtons) {
    const WindowCase& c = GetParam();
    AnalyzerWindow& view = OpenByButtons(c.view);
    EXPECT_EQ(view.Window().Caption(), c.caption);
    // The caption is checked twice, once as the window object reports it and once as Qt holds it
    // in the widget's title.
    EXPECT_EQ(view.Window().Widget()->windowTitle().toStdString(), c.caption);
    // A follow-up view is expected to belong to the view named in its layout; any other belongs to
    // the window found under MainOnly.
    const ViewState owner =
        IsFollowUpView(c.view) ? ViewLayoutOf(c.view).owner : ViewState::MainOnly;
    EXPECT_EQ(view.Owner(), &WindowOf(owner));

    const platform::MenuTemplate* menu = resources::FindMenu(c.menu);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    for (const auto& popup : menu->popups) titles.push_back(popup.title);
    // Both sides are turned into std::string so that the text is compared; const char* elements
    // would compare by address.
    EXPECT_EQ(titles, std::vector<std::string>(c.popups.begin(), c.popups.end()));
    std::vector<const platform::MenuItem*> items;
    for (const auto& popup : menu->popups) CollectItems(popup.items, items);
    for (const platform::MenuItem* item : items) {
        QAction* action = view.Window().MenuAction(item->commandId);
        ASSERT_NE(action, nullptr) << item->commandId;
        EXPECT_EQ(action->text().toStdString(), item->text);
        EXPECT_TRUE(action->isEnabled()) << item->commandId;
    }

    for (const Button& b : c.buttons) {
        QPushButton* button = view.Window().Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text().toStdString(), b.caption);
        EXPECT_EQ(button->geometry(), QRect(b.x, b.y, b.width, b.height)) << b.caption;
        EXPECT_FALSE(button->isDefault()) << b.caption;
    }
    // The loop above finds missing or wrong buttons but not extra ones. The count closes that gap,
    // and findChildren searches nested widgets as well.
    EXPECT_EQ(view.Window().ClientWidget()->findChildren<QPushButton*>().size(),
              static_cast<qsizetype>(c.buttons.size()));
}

TEST_P(ViewWindowTest, PaintsItsOuterFrame) {
    const WindowCase& c = GetParam();
    AnalyzerWindow& view = OpenByButtons(c.view);
    // Finishes the opening paint first, so that what happens to the mark below comes from the
    // repaint requested after it.
    view.Window().PaintPending();
    // This must stay a reference. A QImage copy detaches on setPixel, and the mark would then
    // never reach the image the window paints into.
    QImage& image = view.Window().BackingImage();
    // The fixed coordinates below rely on this size: 636 and 438 lie one pixel in from the last
    // column, 637, and the last row, 439.
    ASSERT_EQ(image.size(), QSize(638, 440));
    // A mark inside the frame shows whether the paint clears the inside.
    image.setPixel(3, 3, qRgb(0, 0, 0));
    view.Window().Invalidate({0, 0, 638, 440});
    view.Window().PaintPending();

    const QRgb frame = ToQRgb(c.frameColour);
    // On the left edge x = 0, 1 and 2 are all sampled, which fixes the frame as at least three
    // pixels wide there; the other sides get one point each, plus two opposite corners. The mark
    // at (3,3) is the first pixel diagonally inside.
    for (auto [x, y] : {std::pair{1, 200},
                        {0, 200},
                        {2, 200},
                        {636, 200},
                        {320, 1},
                        {320, 438},
                        {1, 1},
                        {636, 438}}) {
        EXPECT_EQ(Pixel(image, x, y), frame) << x << "," << y;
    }
    // For example, Patterns is an Outline row, so (3,3) must still be black after the repaint,
    // while OverdueChart is a Fill row and must show light grey.
    const QRgb inside = c.frame == Frame::Fill ? ToQRgb(palette::kLightGrey) : qRgb(0, 0, 0);
    EXPECT_EQ(Pixel(image, 3, 3), inside)
        << (c.frame == Frame::Fill ? "FillBox clears the inside" : "FrameBox leaves it");
}

INSTANTIATE_TEST_SUITE_P(EveryView, ViewWindowTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, MainWindowHasItsCaptionButtonsMenuAndTitlePicture) {
    EXPECT_EQ(Main().Window().Caption(), "Kelvara Lottery Analyzer");
    EXPECT_EQ(Main().Owner(), nullptr);
    // The left column shifts 20 right per row and the right column 20 left, so the gap between
    // them narrows. Exit fits exactly into the second row's gap, from 10 + 20 + 229 = 259 to 379,
    // and its height of 70 covers the first two rows. The ids in the right column are not in
    // sequence.
    const std::vector<Button> buttons = {{1000, "Frequency Analyses", 10, 260, 229, 35},
                                         {1001, "Regression Analyses", 30, 295, 229, 35},
                                         {1002, "Conjunction Analyses", 50, 330, 229, 35},
                                         {1003, "'OVERDUE' Chart", 70, 365, 229, 35},
                                         {1004, "Frequency Chart", 90, 400, 229, 35},
                                         {1005, "Patterns", 399, 260, 229, 35},
                                         {1008, "Skipping Habit Table", 379, 295, 229, 35},
                                         {1007, "Archives and Trend Analyses", 359, 330, 229, 35},
                                         {1006, "Enter New or Change Old Data", 339, 365, 229, 35},
                                         {1009, "Random Generator", 319, 400, 229, 35},
                                         {1010, "Exit Program", 259, 260, 120, 70}};
    for (const Button& b : buttons) {
        QPushButton* button = Main().Window().Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text().toStdString(), b.caption);
        EXPECT_EQ(button->geometry(), QRect(b.x, b.y, b.width, b.height)) << b.caption;
        EXPECT_FALSE(button->isDefault());
    }
    ASSERT_NE(Main().Window().MenuAction(12), nullptr);
    EXPECT_EQ(Main().Window().MenuAction(12)->text().toStdString(),
              "About Kelvara Lottery Analyzer");
    EXPECT_EQ(Main().Window().MenuAction(114)->text().toStdString(), "'Patterns' Help");

    Main().Window().PaintPending();
    const QImage& image = Main().Window().BackingImage();
    // Converted to plain RGB so that its pixels can be compared with painted colours rather than
    // palette indices.
    const QImage picture = resources::TitlePicture().convertToFormat(QImage::Format_RGB32);
    // Without this check an empty picture would skip both loops and pass unnoticed.
    ASSERT_EQ(picture.size(), QSize(217, 182));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // ASSERT stops at the first differing pixel; EXPECT could report up to 217 x 182 =
            // 39494 failures.
            ASSERT_EQ(Pixel(image, 211 + x, 35 + y), Pixel(picture, x, y)) << x << "," << y;
        }
    }
    // The picture covers x = 211 to 427 and y = 35 to 216. These three points lie just left of,
    // right of and below it, so a picture drawn too large or shifted is caught.
    EXPECT_EQ(Pixel(image, 210, 35), ToQRgb(palette::kLightGrey));
    EXPECT_EQ(Pixel(image, 428, 216), ToQRgb(palette::kLightGrey));
    EXPECT_EQ(Pixel(image, 211, 217), ToQRgb(palette::kLightGrey));
}

TEST(ArtworkTest, TitlePictureAndIconHaveTheirSizesInSixteenColours) {
    const QImage picture = resources::TitlePicture();
    EXPECT_EQ(picture.size(), QSize(217, 182));
    EXPECT_LE(picture.colorCount(), 16);
    // QImage reports a colour count of 0 for images without a colour table, so the upper limit
    // alone would also accept a true-colour image.
    EXPECT_GT(picture.colorCount(), 0);
    for (int size : {32, 48, 64}) {
        // Each requested size must come back exactly, with its own colour table of at most 16
        // entries.
        const QImage icon = resources::ProgramIcon(size);
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_LE(icon.colorCount(), 16);
        EXPECT_GT(icon.colorCount(), 0);
    }
}

}  // namespace
}  // namespace kelvara::test_support
