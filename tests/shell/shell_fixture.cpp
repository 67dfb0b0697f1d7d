/*
 * Drives the program's windows inside the test process, on one Qt application made at first use
 * and shared by the tests. Each test gets a new KV, whose commands, questions and dialogs go into
 * the fixture's lists instead of waiting for a user. Gestures are delivered directly to the
 * widgets, so their handlers have run when the helper returns and no event loop is needed.
 * Painting is the exception: Painted has to run the pending repaint before pixels are read. The
 * Open helpers chain clicks through WindowOf, which fails the test if a step did not open its
 * view.
 */
#include "shell_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "shell/shared_command_table.h"
#include "shell/view_table.h"
#include "views/command_ids.h"

namespace kelvara::test_support {

namespace {

// Gives the holder itself, so that TestApplication can fill it and the environment's TearDown can
// empty it.
std::unique_ptr<platform::Application>& TheApplication() {
    static std::unique_ptr<platform::Application> application;
    return application;
}

// One Qt application for the whole test program, made only when tests run (listing them
// needs none) and gone before the program's static objects.
class ApplicationEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { TheApplication().reset(); }
};

}  // namespace

platform::Application& TestApplication() {
    std::unique_ptr<platform::Application>& application = TheApplication();
    if (application == nullptr) {
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<platform::Application>(argc, argv, "KV");
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
    }
    return *application;
}

QRgb ToQRgb(platform::Rgb colour) {
    return qRgb(colour.r, colour.g, colour.b);
}

// Alpha set, so that it compares with qRgb values.
QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

void ShellTest::Restart(DrawHistory history, DrawStore* store) {
    // The old program goes before the new one is made, so two never share the application, and
    // anything it still reports while closing is cleared with the list below. Questions and
    // dialogs are kept across a restart.
    m_kv.reset();
    m_received.clear();
    m_kv = std::make_unique<KV>(TestApplication(), std::move(history), store);
    // Set before Start, so that commands sent while starting are recorded too.
    m_kv->SetCommandTrace([this](const AnalyzerWindow& window, int id) {
        m_received.push_back({window.View(), id});
    });
    m_kv->SetQuestionAnswerer([this](const std::string& question) {
        m_questions.push_back(question);
        return m_answer;
    });
    ASSERT_TRUE(m_kv->Start());
}

void ShellTest::LeftClickAt(AnalyzerWindow& window, int x, int y) {
    QWidget* client = window.Window().ClientWidget();
    const QPointF at(x, y);
    // Only the press is sent; no release follows.
    QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &press);
}

void ShellTest::TypeKey(AnalyzerWindow& window, Qt::Key key) {
    QWidget* top = window.Window().Widget();
    // Asks the window for its own focus widget, which works even when the window is not the active
    // one.
    QWidget* target = top->focusWidget() != nullptr ? top->focusWidget() : top;
    // Qt's digit keys have the values of their characters: Key_7 is 0x37, which is "7". Keys other
    // than space and digits carry no text.
    const QString text = key == Qt::Key_Space                   ? QStringLiteral(" ")
                         : key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(key))
                                                                : QString();
    // Alt is pressed with its own modifier held. As the window system does, every press is
    // first offered as a shortcut (the menu bar takes Alt so).
    const Qt::KeyboardModifiers held = key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier;
    // Becomes null by itself when the widget is deleted, which a handler may cause.
    QPointer<QWidget> receiver = target;
    QKeyEvent shortcut(QEvent::ShortcutOverride, key, held, text);
    QApplication::sendEvent(receiver, &shortcut);
    if (!receiver) return;
    // The window may go with the press: the release goes only where the widget is left.
    QKeyEvent press(QEvent::KeyPress, key, held, text);
    QApplication::sendEvent(receiver, &press);
    if (!receiver) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &release);
}

QImage& ShellTest::Painted(AnalyzerWindow& window) {
    window.Window().PaintPending();
    // This is the window's own image, not a copy: a test comparing before and after has to copy
    // the first.
    return window.Window().BackingImage();
}

QImage& ShellTest::Repainted(AnalyzerWindow& window) {
    window.Window().Invalidate(
        {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    return Painted(window);
}

void ShellTest::SetUp() {
    platform::Application& application = TestApplication();
    // Set before Restart, so that a dialog opened during the start is recorded and answered with 1
    // instead of waiting for a user.
    application.SetDialogRunner(
        [this](platform::Window& owner, const platform::DialogTemplate& dialog) {
            // The owner is kept as a bare address, good for comparing but not for use once that
            // window has closed.
            m_dialogs.push_back({dialog.name, dialog.caption, &owner});
            return 1;
        });
    Restart(BuiltInHistory());
}

void ShellTest::TearDown() {
    // The windows go first, while the recorder is still in place. The application outlives this
    // fixture, so the recorder, which holds this, must then be taken out.
    m_kv.reset();
    TestApplication().SetDialogRunner(nullptr);
}

AnalyzerWindow& ShellTest::WindowOf(ViewState view) {
    AnalyzerWindow* window = view == ViewState::MainOnly ? m_kv->MainWindow()
                             : IsFollowUpView(view)      ? m_kv->SubView()
                                                         : m_kv->TopView();
    // The sub and top windows can hold different views, so an open window is not enough. The throw
    // is needed because a function returning a reference cannot use ASSERT.
    if (window == nullptr || window->View() != view) {
        ADD_FAILURE() << "view " << ToInt(view) << " is not open";
        throw std::runtime_error("view not open");
    }
    return *window;
}

void ShellTest::Click(AnalyzerWindow& window, int buttonId) {
    QPushButton* button = window.Window().Button(buttonId);
    ASSERT_NE(button, nullptr) << "no button " << buttonId;
    // Like a real click, this does nothing on a disabled button.
    button->click();
}

void ShellTest::Choose(AnalyzerWindow& window, int commandId) {
    QAction* action = window.Window().MenuAction(commandId);
    ASSERT_NE(action, nullptr) << "no menu item " << commandId;
    action->trigger();
}

bool ShellTest::IsGrayed(AnalyzerWindow& window, int commandId) {
    return window.Window().GetMenuItemState(commandId) == platform::MenuItemState::Grayed;
}

AnalyzerWindow& ShellTest::OpenByButtons(ViewState view) {
    // A follow-up view is reached through its owner, so the owner's button is clicked first.
    const ViewState topView = IsFollowUpView(view) ? ViewLayoutOf(view).owner : view;
    Click(Main(), ViewLayoutOf(topView).openedBy);
    if (IsFollowUpView(view)) Click(WindowOf(topView), kOpenFollowUpButton);
    return WindowOf(view);
}

AnalyzerWindow& ShellTest::OpenEntry(int slot) {
    Click(Main(), kEnterDataButton);
    AnalyzerWindow& dates = WindowOf(ViewState::EntryDateSelection);
    // The date view starts on the newest draw, slot 200; one step ahead gives slot 201. Any other
    // slot value also opens the newest.
    if (slot == RecentDraws::kNextSlot) Click(dates, kOneDrawAheadButton);
    Click(dates, kOpenFollowUpButton);
    AnalyzerWindow& entry = WindowOf(ViewState::DrawEntry);
    Painted(entry);
    return entry;
}

DrawHistory BuiltInPlus(std::vector<DrawRecord> extra) {
    std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
    // The extra draws go at the end unsorted, so they must be given in order and later than the
    // newest. The built-in history ends at index 435, so the first extra gets 436.
    archive.insert(archive.end(), extra.begin(), extra.end());
    return DrawHistory::FromArchive(std::move(archive));
}

}  // namespace kelvara::test_support
