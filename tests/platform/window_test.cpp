// Windows on the offscreen platform: the client area and its backing image, the paint
// cycle, buttons, menus, routing of commands, close requests and clicks, as a user's
// events and the program's own calls bring them.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/application.h"
#include "platform_test_support.h"

namespace kelvara::platform {
namespace {

using test_support::kRed;
using test_support::PixelAt;
using test_support::TestApplication;

// One turn of the message loop, deferred deletions included.
void TurnEventLoop() {
    // processEvents leaves DeferredDelete events in the queue, so the second call sends them
    // explicitly; without it, widgets released with deleteLater would outlive the turn.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends press and release straight to the widget, without the event queue, so the handlers have
// run when this returns. The point is in the widget's own coordinates. A null widget fails the
// test but only leaves this function; the caller goes on.
void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(widget, nullptr);
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // The buttons argument is the state after the event: the button itself on a press, none on the
    // release below.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Stands in for the program behind a window: it counts or lists each call and then runs an
// optional hook. Tests read the record afterwards and set the hooks to act from inside a call.
struct RecordingHandler : WindowHandler {
    int paints = 0;
    QRegion lastClip;
    std::vector<int> commands;
    std::vector<QPoint> clicks;
    int closeRequests = 0;
    // What a paint draws; by default the whole area in red.
    std::function<void(DeviceContext&)> paint = [](DeviceContext& dc) {
        // The pen has the brush's colour because Rectangle draws an outline too; a pen of another
        // colour would leave an edge that is not red.
        const ScopedPen pen(dc, Pen{PenStyle::Solid, 1, kRed});
        const ScopedBrush brush(dc, Brush{kRed});
        dc.Rectangle(0, 0, Window::kClientWidth, Window::kClientHeight);
    };
    std::function<void(int)> onCommand;
    std::function<void()> onClose;

    void Paint(DeviceContext& dc) override {
        // Counted before the drawing, so the record stands even if the hook is empty.
        ++paints;
        lastClip = dc.Clip();
        if (paint) paint(dc);
    }
    void Command(int id) override {
        // Recorded before the hook runs, since the hook may destroy the window that is calling.
        commands.push_back(id);
        if (onCommand) onCommand(id);
    }
    void LeftButtonDown(int x, int y) override { clicks.emplace_back(x, y); }
    void CloseRequested() override {
        ++closeRequests;
        if (onClose) onClose();
    }
};

// Items with id 0 only title a nested popup; the leaves carry the command ids. Help is given first
// on purpose, because the bar is expected to place it last whatever its position here.
MenuTemplate TestMenu() {
    return MenuTemplate{
        "testmenu",
        {MenuPopup{"Help", {MenuItem{109, "Some Help", {}}}},
         MenuPopup{"Number",
                   {MenuItem{0, "   1    2", {MenuItem{601, "1", {}}, MenuItem{602, "2", {}}}},
                    MenuItem{0, "   3", {MenuItem{603, "3", {}}}}}},
         MenuPopup{"Go", {MenuItem{301, "  100 Draws", {}}}}}};
}

class WindowTest : public ::testing::Test {
  protected:
    // The window calls the handler for as long as it lives, so the handler must outlive it: tests
    // declare the handler first and the window after it.
    std::unique_ptr<Window> MakeWindow(RecordingHandler& handler, Window* owner = nullptr,
                                       WindowKind kind = WindowKind::View) {
        return std::make_unique<Window>(TestApplication(), owner, "A Window", kind, handler);
    }
    // A test's local windows are gone by now; this turn finishes their deferred deletions so that
    // no widget leaks into the next test.
    void TearDown() override { TurnEventLoop(); }
};

// The image must be usable before the window is shown or painted: whole, grey, and made without
// asking the handler.
TEST_F(WindowTest, BackingImageIsTheGreyClientAreaFromCreation) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    const QImage& image = window->BackingImage();
    EXPECT_EQ(image.size(), QSize(638, 440));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    QImage grey(638, 440, QImage::Format_RGB32);
    grey.fill(QColor(192, 192, 192));
    EXPECT_EQ(image, grey);
    EXPECT_EQ(handler.paints, 0);
}

// The client area keeps its size whatever the menu needs, so the outer window grows instead: a bar
// 20 pixels high would give a window of 638 by 460 with the client at (0, 20).
TEST_F(WindowTest, ClientAreaIsFixedBelowTheMenuBarAtScreenOrigin) {
    RecordingHandler handler;
    auto window = MakeWindow(handler, nullptr, WindowKind::Main);
    window->SetMenu(TestMenu());
    ASSERT_TRUE(window->Show());
    QWidget* top = window->Widget();
    QWidget* client = window->ClientWidget();
    EXPECT_EQ(client->size(), QSize(638, 440));
    EXPECT_EQ(client->pos(), QPoint(0, window->MenuBar()->height()));
    EXPECT_GT(window->MenuBar()->height(), 0);
    EXPECT_EQ(top->size(), QSize(638, 440 + window->MenuBar()->height()));
    // Equal minimum and maximum sizes are what keeps Qt from resizing the window.
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_EQ(top->pos(), QPoint(0, 0));
    EXPECT_EQ(top->windowTitle(), QString("A Window"));
    EXPECT_TRUE(window->IsShown());
}

TEST_F(WindowTest, MainHasSystemMenuAndMinimizeBoxAViewOnlyItsCaption) {
    RecordingHandler handler;
    auto main = MakeWindow(handler, nullptr, WindowKind::Main);
    auto view = MakeWindow(handler, main.get(), WindowKind::View);
    const Qt::WindowFlags mainFlags = main->Widget()->windowFlags();
    EXPECT_TRUE(mainFlags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(mainFlags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(mainFlags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(mainFlags.testFlag(Qt::WindowMaximizeButtonHint));
    const Qt::WindowFlags viewFlags = view->Widget()->windowFlags();
    EXPECT_TRUE(viewFlags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(viewFlags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(viewFlags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(viewFlags.testFlag(Qt::WindowCloseButtonHint));
    // Owned: a window of its own whose Qt parent is the owner, so it stays above it.
    EXPECT_TRUE(view->Widget()->isWindow());
    // A parent alone would make the view a child inside the main window; it must also be a window
    // in its own right, as checked above.
    EXPECT_EQ(view->Widget()->parentWidget(), main->Widget());
    EXPECT_EQ(view->Owner(), main.get());
}

// Runs with menus set and both windows shown, so the flags and size limits are checked in their
// final state, not just after creation.
TEST_F(WindowTest, NeitherAsksForASizingFrameNorAMaximizeBox) {
    RecordingHandler handler;
    auto main = MakeWindow(handler, nullptr, WindowKind::Main);
    auto view = MakeWindow(handler, main.get(), WindowKind::View);
    main->SetMenu(TestMenu());
    view->SetMenu(TestMenu());
    ASSERT_TRUE(main->Show());
    ASSERT_TRUE(view->Show());
    for (Window* window : {main.get(), view.get()}) {
        const Qt::WindowFlags flags = window->Widget()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));
        // The size the window manager is told it may take: this one only.
        EXPECT_EQ(window->Widget()->minimumSize(), window->Widget()->maximumSize());
    }
    // A view's caption is all it has: no system menu, close or minimize box.
    const Qt::WindowFlags viewFlags = view->Widget()->windowFlags();
    // Masks the four flags and compares with none, so one set flag is enough to fail.
    EXPECT_EQ(viewFlags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
              Qt::WindowFlags());
}

// The classic grey three-dimensional look: Qt's "Windows" style on the buttons, the menu
// bar and its popups, light grey behind everything, the buttons' own font and texts.
TEST_F(WindowTest, ButtonsAndMenusAreDrawnInTheWindowsStyleOnLightGrey) {
    RecordingHandler handler;
    auto window = MakeWindow(handler, nullptr, WindowKind::Main);
    window->AddButton(1000, "Frequency Analyses", 10, 260, 229, 35);
    window->SetMenu(TestMenu());
    ASSERT_TRUE(window->Show());
    QPushButton* button = window->Button(1000);
    ASSERT_NE(button, nullptr);
    QAction* item = window->MenuAction(109);
    ASSERT_NE(item, nullptr);
    // findChildren searches recursively, so the nested popups under Number are checked as well as
    // those on the bar.
    const auto popups = window->MenuBar()->findChildren<QMenu*>();
    ASSERT_FALSE(popups.isEmpty());
    std::vector<QWidget*> widgets{button, window->MenuBar(), window->Widget()};
    for (QMenu* popup : popups) widgets.push_back(popup);
    for (QWidget* widget : widgets) {
        // The menu bar's style only moves the Help popup to its right end: a proxy of the
        // application's Windows style, which draws.
        const QStyle* style = widget->style();
        if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
        EXPECT_EQ(style->name().toLower(), QStringLiteral("windows"))
            << widget->metaObject()->className();
        EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(192, 192, 192))
            << widget->metaObject()->className();
    }
    EXPECT_EQ(button->palette().color(QPalette::Button), QColor(192, 192, 192));
    EXPECT_EQ(button->text(), QStringLiteral("Frequency Analyses"));
    EXPECT_EQ(button->font(), QApplication::font());

    // Drawn: a grey face, a white lit edge at the top left and a black one at the bottom
    // right, with no rounded corner left out.
    const QImage face = button->grab().toImage();
    // Asserted before the pixels are read: the corner (228, 34) below is the last pixel of a 229
    // by 35 image.
    ASSERT_EQ(face.size(), QSize(229, 35));
    EXPECT_EQ(face.pixelColor(20, 17), QColor(192, 192, 192));
    EXPECT_EQ(face.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(face.pixelColor(228, 34), QColor(0, 0, 0));
}

// Show only schedules the first paint. The handler is called from the message loop, with a clip
// covering all 638 by 440 pixels, so a program may finish its setup after Show.
TEST_F(WindowTest, FirstShowPaintsTheWholeClientAreaWhenTheLoopComes) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    ASSERT_TRUE(window->Show());
    EXPECT_EQ(handler.paints, 0);
    TurnEventLoop();
    EXPECT_EQ(handler.paints, 1);
    EXPECT_EQ(handler.lastClip, QRegion(0, 0, 638, 440));
    EXPECT_EQ(PixelAt(window->BackingImage(), 637, 439), kRed);
}

// Two separate rectangles are invalidated before the loop runs. The handler is called once and
// paints everything red, so the pixels that stay grey show where the clip held.
TEST_F(WindowTest, InvalidateCoalescesIntoOnePaintClippedToTheDirtyArea) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    ASSERT_TRUE(window->Show());
    TurnEventLoop();
    // The first show has already painted; the count and the image are reset so that only the
    // repaint below is seen.
    handler.paints = 0;
    window->BackingImage().fill(QColor(192, 192, 192));

    // The rectangle is left, top, right, bottom, with the last two exclusive: the pixel (636, 393)
    // is painted, while column 637 and row 394 are not.
    window->Invalidate({3, 3, 637, 394});
    window->Invalidate({600, 400, 610, 410});
    EXPECT_EQ(handler.paints, 0) << "a repaint waits for the message loop";
    TurnEventLoop();
    // A second turn would reveal a repaint that was left pending.
    TurnEventLoop();
    EXPECT_EQ(handler.paints, 1);
    const QImage& image = window->BackingImage();
    EXPECT_EQ(PixelAt(image, 3, 3), kRed);
    EXPECT_EQ(PixelAt(image, 636, 393), kRed);
    EXPECT_EQ(PixelAt(image, 605, 405), kRed);
    // The grey samples sit just outside the edges: before the first rectangle, right of it, below
    // it, and right of the second. Painting the bounding box of both would turn (300, 394) red.
    EXPECT_EQ(PixelAt(image, 2, 2), kLightGrey);
    EXPECT_EQ(PixelAt(image, 637, 100), kLightGrey);
    EXPECT_EQ(PixelAt(image, 300, 394), kLightGrey);
    EXPECT_EQ(PixelAt(image, 610, 405), kLightGrey);
    // The screen shows the image.
    const QImage screen = window->ClientWidget()->grab().toImage();
    EXPECT_EQ(PixelAt(screen, 605, 405), kRed);
    EXPECT_EQ(PixelAt(screen, 300, 394), kLightGrey);
}

// The window is never shown here, so the paint comes from PaintPending alone. It must also use up
// the dirty area, or the loop turn that follows would paint again.
TEST_F(WindowTest, PaintPendingRunsTheRepaintNowAndOnlyOnce) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->Invalidate({10, 10, 20, 20});
    window->PaintPending();
    EXPECT_EQ(handler.paints, 1);
    // QRegion takes a width and height, so the edges 10 to 20 become a size of 10.
    EXPECT_EQ(handler.lastClip, QRegion(10, 10, 10, 10));
    TurnEventLoop();
    EXPECT_EQ(handler.paints, 1);
}

// Drawing at once through GetDC reaches the backing image without a paint or an invalidated area.
TEST_F(WindowTest, ContextOutsideThePaintDrawsOnTheImageUnclipped) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    {
        const auto dc = window->GetDC();
        // Declared after the context, so it ends first, while the context it was set on still
        // exists.
        const ScopedPen pen(*dc, Pen{PenStyle::Solid, 1, kRed});
        dc->MoveTo(0, 5);
        // The end point itself is not drawn: a line to 638 has its last pixel at 637, the right
        // edge of the image.
        dc->LineTo(638, 5);
    }
    EXPECT_EQ(PixelAt(window->BackingImage(), 0, 5), kRed);
    EXPECT_EQ(PixelAt(window->BackingImage(), 637, 5), kRed);
    EXPECT_EQ(handler.paints, 0);
}

// The id given to AddButton is both the command the handler receives and the key for finding the
// button again; an id that was not added gives null.
TEST_F(WindowTest, AButtonClickDeliversItsIdAndIsNeverDefault) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->AddButton(1013, "Exit", 20, 400, 80, 30);
    ASSERT_TRUE(window->Show());
    QPushButton* button = window->Button(1013);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), window->ClientWidget());
    EXPECT_EQ(button->geometry(), QRect(20, 400, 80, 30));
    EXPECT_EQ(button->text(), QString("Exit"));
    // A default or auto-default button in a dialog would answer the Enter key without being
    // clicked, so both properties must be off.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    // In the button's own coordinates, the middle of its 80 by 30 pixels.
    Click(button, QPoint(40, 15));
    EXPECT_EQ(handler.commands, std::vector<int>{1013});
    EXPECT_EQ(window->Button(1014), nullptr);
}

// Items are found by command id at any depth, 603 being inside a nested popup, and triggering them
// needs no open menu. Graying must affect just the item named and be reversible, with the text
// untouched.
TEST_F(WindowTest, MenuItemsDeliverTheirIdsAndGrayByCommandId) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->SetMenu(TestMenu());
    ASSERT_NE(window->MenuAction(603), nullptr);
    EXPECT_EQ(window->MenuAction(603)->text(), QString("3"));
    window->MenuAction(603)->trigger();
    window->MenuAction(109)->trigger();
    EXPECT_EQ(handler.commands, (std::vector<int>{603, 109}));

    window->SetMenuItemState(301, MenuItemState::Grayed);
    EXPECT_EQ(window->GetMenuItemState(301), MenuItemState::Grayed);
    EXPECT_FALSE(window->MenuAction(301)->isEnabled());
    EXPECT_EQ(window->GetMenuItemState(109), MenuItemState::Enabled);
    window->SetMenuItemState(301, MenuItemState::Enabled);
    EXPECT_TRUE(window->MenuAction(301)->isEnabled());
    EXPECT_EQ(window->MenuAction(301)->text(), QString("  100 Draws"));
}

// The popup of the menu bar whose title is `title`.
QMenu* Popup(Window& window, const QString& title) {
    // Compares the exact text, leading spaces included. Gives null if no title matches, so callers
    // assert the result before using it.
    for (QAction* action : window.MenuBar()->actions()) {
        if (action->text() == title) return action->menu();
    }
    return nullptr;
}

// The distinct colours inside one rectangle of an image.
int ColoursIn(const QImage& image, const QRect& rect) {
    // The list is searched for each pixel, which is fine for the few colours of a menu item.
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops;
    // an empty rectangle gives 0.
    std::vector<QRgb> seen;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
        }
    }
    return static_cast<int>(seen.size());
}

// A grayed item stays in its popup, in its place and with its text, only drawn differently;
// a hidden one would be disabled as well and pass a check of the enabled state alone.
TEST_F(WindowTest, AGrayedItemStaysInItsPlaceAndLooksGrayed) {
    RecordingHandler handler;
    auto window = MakeWindow(handler, nullptr, WindowKind::Main);
    window->SetMenu(TestMenu());
    ASSERT_TRUE(window->Show());
    QMenu* go = Popup(*window, "Go");
    ASSERT_NE(go, nullptr);
    QAction* item = window->MenuAction(301);
    ASSERT_NE(item, nullptr);
    // Lays out the popup without opening it, so that the item has a geometry and the popup can be
    // grabbed.
    go->adjustSize();
    const QRect place = go->actionGeometry(item);
    ASSERT_FALSE(place.isEmpty());
    // Taken while the item is enabled, as the reference for both comparisons below.
    const QImage enabled = go->grab().toImage();

    window->SetMenuItemState(301, MenuItemState::Grayed);
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    // Laid out again so that an item taken out of the layout would show as a changed place.
    go->adjustSize();
    EXPECT_EQ(go->actionGeometry(item), place);
    const QImage grayed = go->grab().toImage();
    ASSERT_EQ(grayed.size(), enabled.size());
    // A blank rectangle has one colour; text on the background gives at least two.
    EXPECT_GT(ColoursIn(grayed, place), 1) << "the grayed item still shows its text";
    EXPECT_NE(grayed.copy(place), enabled.copy(place)) << "a grayed item looks grayed";

    window->SetMenuItemState(301, MenuItemState::Enabled);
    // Enabling must restore the very same pixels, not just the enabled flag.
    EXPECT_EQ(go->grab().toImage().copy(place), enabled.copy(place));
}

// Walks the bar down to the nested popup and compares its actions with those found by id, so the
// same objects must be reachable both ways and stand in the template's order.
TEST_F(WindowTest, SubPopupsHoldTheirItems) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->SetMenu(TestMenu());
    QMenu* number = nullptr;
    for (QAction* action : window->MenuBar()->actions()) {
        if (action->text() == "Number") number = action->menu();
    }
    ASSERT_NE(number, nullptr);
    // Asserted, since the next line takes the first element.
    ASSERT_EQ(number->actions().size(), 2);
    QMenu* first = number->actions()[0]->menu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), QString("   1    2"));
    EXPECT_EQ(first->actions(),
              (QList<QAction*>{window->MenuAction(601), window->MenuAction(602)}));
}

// The template lists Help first, yet it must be the last action and sit against the right edge,
// with Number and Go keeping their order at the left.
TEST_F(WindowTest, TheHelpPopupStandsAtTheRightEndOfTheBar) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->SetMenu(TestMenu());
    ASSERT_TRUE(window->Show());
    QMenuBar* bar = window->MenuBar();
    QStringList popups;
    for (QAction* action : bar->actions()) {
        // Separators are skipped so that only real titles are compared.
        if (!action->isSeparator()) popups << action->text();
    }
    EXPECT_EQ(popups, (QStringList{"Number", "Go", "Help"}));
    QAction* help = bar->actions().back();
    EXPECT_EQ(help->text(), QString("Help"));
    EXPECT_EQ(help->menu()->actions().front(), window->MenuAction(109));
    const QRect title = bar->actionGeometry(help);
    QAction* go = bar->actions()[1];
    // Allows a small margin for the frame: on a bar 638 pixels wide the title must reach at least
    // to 626.
    EXPECT_GE(title.right(), bar->width() - 12);
    // Far right of the popups before it, not just after them.
    EXPECT_GT(title.left(), bar->actionGeometry(go).right() + 100);
}

TEST_F(WindowTest, ACloseRequestGoesToTheHandlerAndDoesNotClose) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    ASSERT_TRUE(window->Show());
    // close() returns false when the close event was refused. The request reaches the handler, and
    // it alone decides whether the window goes.
    EXPECT_FALSE(window->Widget()->close());
    EXPECT_EQ(handler.closeRequests, 1);
    EXPECT_TRUE(window->IsShown());
}

// The menu bar shifts the client area down inside the window, but the handler must get (30, 40)
// without that height added. The right click checks that other buttons are not reported.
TEST_F(WindowTest, LeftButtonPressesArriveInClientCoordinates) {
    RecordingHandler handler;
    auto window = MakeWindow(handler);
    window->SetMenu(TestMenu());
    ASSERT_TRUE(window->Show());
    Click(window->ClientWidget(), QPoint(30, 40));
    Click(window->ClientWidget(), QPoint(50, 60), Qt::RightButton);
    EXPECT_EQ(handler.clicks, std::vector<QPoint>{QPoint(30, 40)});
}

// Destroys a window first from its button's command and then from its close request. In both cases
// Qt is still inside the widget's event when the Window object goes, so the widgets must survive
// until that event has returned.
TEST_F(WindowTest, AWindowMayBeDestroyedInsideItsOwnHandlers) {
    RecordingHandler mainHandler;
    RecordingHandler viewHandler;
    auto main = MakeWindow(mainHandler);
    ASSERT_TRUE(main->Show());
    auto view = MakeWindow(viewHandler, main.get());
    view->AddButton(1013, "Exit", 20, 400, 80, 30);
    ASSERT_TRUE(view->Show());
    // Becomes null by itself when the widget is deleted, so it can be checked without touching a
    // dead object.
    QPointer<QWidget> viewWidget = view->Widget();
    // Captures the pointer variable by reference, so the reset destroys the window whose button is
    // being clicked.
    viewHandler.onCommand = [&view](int) { view.reset(); };
    Click(view ? view->Button(1013) : nullptr, QPoint(5, 5));
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(viewHandler.commands.size(), 1U);
    // The widget may last until its deferred deletion is sent, so it is checked only after this
    // turn.
    TurnEventLoop();
    EXPECT_TRUE(viewWidget.isNull());
    // With the view gone, its owner becomes the active window; once that is gone too, there is
    // none.
    EXPECT_EQ(TestApplication().ActiveWindow(), main.get());

    mainHandler.onClose = [&main] { main.reset(); };
    main->Widget()->close();
    EXPECT_EQ(main, nullptr);
    TurnEventLoop();
    EXPECT_EQ(TestApplication().ActiveWindow(), nullptr);
}

// Qt deletes child widgets with their parent, while the view's Window object belongs to the test
// and lives on. It must notice the loss and answer with null or false instead of using deleted
// widgets.
TEST_F(WindowTest, AnOwnersWidgetsTakeTheOwnedOnesAlong) {
    RecordingHandler handler;
    auto main = MakeWindow(handler);
    auto view = MakeWindow(handler, main.get());
    view->AddButton(1013, "Exit", 20, 400, 80, 30);
    ASSERT_TRUE(main->Show());
    ASSERT_TRUE(view->Show());
    main.reset();
    TurnEventLoop();
    EXPECT_EQ(view->Widget(), nullptr);
    EXPECT_EQ(view->Button(1013), nullptr);
    EXPECT_EQ(view->Owner(), nullptr);
    EXPECT_FALSE(view->IsShown());
}

// Starts each test with a shown main window and a shown view owned by it, each with a handler of
// its own, so the handler that records a command tells where it went.
class RoutingTest : public WindowTest {
  protected:
    void SetUp() override {
        // The main window comes first because the view needs it as owner, and the view is shown
        // last so that it is the active one.
        m_main = MakeWindow(m_mainHandler, nullptr, WindowKind::Main);
        ASSERT_TRUE(m_main->Show());
        m_view = MakeWindow(m_viewHandler, m_main.get());
        m_view->AddButton(1016, "Number UP", 20, 400, 80, 30);
        ASSERT_TRUE(m_view->Show());
    }
    RecordingHandler m_mainHandler;
    RecordingHandler m_viewHandler;
    RecordingHandler m_subHandler;
    // Members are destroyed in reverse order: the view goes before its owner, and both before the
    // handlers they call.
    std::unique_ptr<Window> m_main;
    std::unique_ptr<Window> m_view;
};

// SendCommand does not mean the window it is called on: the command goes to the active window of
// the program, here the view.
TEST_F(RoutingTest, ACommandSentToTheMainWindowReachesTheOpenView) {
    m_main->SendCommand(11117);
    EXPECT_EQ(m_viewHandler.commands, std::vector<int>{11117});
    EXPECT_TRUE(m_mainHandler.commands.empty());
}

// Keyboard focus inside the view, or a request to activate the main window, must not change the
// receiver.
TEST_F(RoutingTest, ItReachesTheViewAlsoWhenOneOfItsButtonsHasTheFocus) {
    m_view->Button(1016)->setFocus();
    m_main->Widget()->activateWindow();
    m_main->SendCommand(11116);
    EXPECT_EQ(m_viewHandler.commands, std::vector<int>{11116});
}

// Builds a chain of main window, view and follow-up view, then removes it from the top; after each
// removal the next command must reach the owner of the window just closed.
TEST_F(RoutingTest, AFollowUpViewTakesItAndOnClosingHandsBackToItsOwner) {
    auto sub = MakeWindow(m_subHandler, m_view.get());
    ASSERT_TRUE(sub->Show());
    m_main->SendCommand(11118);
    EXPECT_EQ(m_subHandler.commands, std::vector<int>{11118});
    sub.reset();
    m_main->SendCommand(11115);
    EXPECT_EQ(m_viewHandler.commands, std::vector<int>{11115});
    m_view.reset();
    m_main->SendCommand(12);
    EXPECT_EQ(m_mainHandler.commands, std::vector<int>{12});
}

// A window of ours that is hidden without closing (as a window manager may do) stays the
// active one; the command goes up its owner chain to the nearest window that is shown.
TEST_F(RoutingTest, AHiddenActiveWindowHandsTheCommandUpItsOwnerChain) {
    auto sub = MakeWindow(m_subHandler, m_view.get());
    ASSERT_TRUE(sub->Show());
    sub->Widget()->hide();
    // The rest depends on this: if hiding changed the active window, the owner chain would not be
    // walked at all.
    ASSERT_EQ(TestApplication().ActiveWindow(), sub.get());
    m_main->SendCommand(11118);
    EXPECT_TRUE(m_subHandler.commands.empty());
    EXPECT_EQ(m_viewHandler.commands, std::vector<int>{11118});

    // With two hidden windows the search must go on past the view: 11115 reaches the main window,
    // and the view's list still holds only 11118.
    m_view->Widget()->hide();
    m_main->SendCommand(11115);
    EXPECT_TRUE(m_subHandler.commands.empty());
    EXPECT_EQ(m_viewHandler.commands, std::vector<int>{11118});
    EXPECT_EQ(m_mainHandler.commands, std::vector<int>{11115});
}

// The counterpart of SendCommand: no routing, even though an open view is active.
TEST_F(RoutingTest, DeliverCommandGoesToTheWindowItself) {
    m_main->DeliverCommand(1000);
    EXPECT_EQ(m_mainHandler.commands, std::vector<int>{1000});
    EXPECT_TRUE(m_viewHandler.commands.empty());
}

}  // namespace
}  // namespace kelvara::platform
