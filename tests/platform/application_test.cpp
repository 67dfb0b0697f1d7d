// The application object: dialogs from templates and how they end, the report of a window
// or dialog that could not be created, the message loop's exit code, the single-instance
// lock across processes, and windows on a screen scaled by 2.
#include "platform/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <functional>
#include <vector>

#include "child_process.h"
#include "platform/template_dialog.h"
#include "platform/window.h"
#include "platform_test_support.h"

namespace kelvara::platform {
namespace {

using test_support::StartChild;
using test_support::TestApplication;

// Drives the shared application object through real Qt widgets. Each ApplicationTest shows an
// owner window first, because dialogs are placed over it and run for it. A modal call blocks until
// its dialog ends, so a test queues the click or key with WhenModal before making the call.
// Creation failures are injected one at a time and answered either by a replaced prompt or by the
// real message box. The lock and screen-scale tests start this program again as a child, since
// they need a second process or a fresh Qt environment.
struct QuietHandler : WindowHandler {
    void Paint(DeviceContext&) override {}
    void Command(int) override {}
    void CloseRequested() override {}
};

// Boxes are written as left, top, left + width, top + height, in dialog units and not pixels. The
// text box is 18 units high, which at the default font gives 18 * 14 / 8 = 31 pixels, room for two
// lines of 14.
DialogTemplate HelpTemplate() {
    return DialogTemplate{
        "DIALOG_1",
        "Frequency Analyses Help",
        {74, 14, 74 + 164, 14 + 43},
        {DialogControl{DialogControlKind::Text,
                       -1,
                       "Analyze how many Times Numbers were drawn during Indicated Number of "
                       "Draws.",
                       {6, 3, 6 + 157, 3 + 18},
                       {}},
         DialogControl{DialogControlKind::PushButton, 1, "OK", {62, 22, 62 + 40, 22 + 18}, {}}}};
}

DialogTemplate AboutTemplate() {
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    return DialogTemplate{
        "About",
        "About ",
        {85, 14, 85 + 149, 14 + 145},
        {DialogControl{DialogControlKind::BlackFrame, -1, "", {7, 8, 7 + 134, 8 + 106}, {}},
         DialogControl{DialogControlKind::CenteredText,
                       102,
                       "Kelvara Lottery Analyzer",
                       {10, 15, 10 + 129, 15 + 9},
                       {}},
         DialogControl{DialogControlKind::Icon, -1, "", {66, 40, 66 + 16, 40 + 16}, icon},
         DialogControl{DialogControlKind::PushButton, 1, "OK", {54, 121, 54 + 40, 121 + 18}, {}}}};
}

// Runs the action on the modal widget once the dialog's own loop is running.
void WhenModal(std::function<void(QWidget*)> action) {
    // The timer cannot fire until an event loop runs, so this must be called before the blocking
    // call. It fires once: a test that opens two dialogs has to queue an action for each.
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_owner = std::make_unique<Window>(TestApplication(), nullptr, "Owner", WindowKind::Main,
                                           m_handler);
        ASSERT_TRUE(m_owner->Show());
    }
    void TearDown() override {
        // The replaced prompts and runners capture the fixture or locals of the test body, so none
        // may stay installed once the test is over.
        TestApplication().SetErrorPrompt(nullptr);
        TestApplication().SetDialogRunner(nullptr);
        m_owner.reset();
        // Objects given to deleteLater() wait for an event loop, and none runs between tests.
        // Sending the deferred deletes by hand, for every receiver, keeps widgets of one test from
        // living on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Declared before m_owner, so it is destroyed after the window that was built with it.
    QuietHandler m_handler;
    std::unique_ptr<Window> m_owner;
};

TEST_F(ApplicationTest, DialogUnitsComeFromTheDefaultFont) {
    const DialogUnits units = DialogFontUnits();
    EXPECT_EQ(units.averageCharWidth, 7);
    EXPECT_EQ(units.charHeight, 14);
    // Four horizontal units span one average character and eight vertical units one character
    // height, hence 4 * 7 / 4 = 7 and 8 * 14 / 8 = 14.
    EXPECT_EQ(units.X(4), 7);
    EXPECT_EQ(units.Y(8), 14);
}

TEST_F(ApplicationTest, AnUnwrappableTextWidensTheUnitsUntilItFits) {
    DialogTemplate dialog = HelpTemplate();
    EXPECT_GT(DialogUnitsFor(dialog).averageCharWidth, 7) << "its two lines need more width";
    // The same text in the same width, but 40 units high: 40 * 14 / 8 = 70 pixels. With the height
    // no longer short, the units stay at the font's own width.
    dialog.controls[0].box = {6, 3, 6 + 157, 3 + 40};
    EXPECT_EQ(DialogUnitsFor(dialog).averageCharWidth, 7) << "four lines hold it";
    // A single word has no place to break, and a box of 10 units is only 17 pixels wide at width
    // 7. Even doubled to 14 it gets just 35 pixels, so the widening ends at its limit and not at a
    // fit.
    dialog.controls[0].text = "Averylongwordthatneverwraps";
    dialog.controls[0].box = {6, 3, 6 + 10, 3 + 9};
    EXPECT_EQ(DialogUnitsFor(dialog).averageCharWidth, 14) << "at most twice the font's";
}

TEST_F(ApplicationTest, AHelpDialogHasItsCaptionWrappedTextAndOkInDialogUnits) {
    // These must be the units of this template and not those of the font. At the font's width of 7
    // the dialog would be 164 * 7 / 4 = 287 pixels wide, but its text asks for wider units.
    const DialogUnits u = DialogUnitsFor(HelpTemplate());
    const auto dialog = BuildDialog(*m_owner, HelpTemplate());
    EXPECT_EQ(dialog->windowTitle(), QString("Frequency Analyses Help"));
    EXPECT_EQ(dialog->size(), QSize(u.X(164), u.Y(43)));
    EXPECT_EQ(dialog->parentWidget(), m_owner->Widget());
    // The template's left and top count from the corner of the owner's client area, while a
    // dialog's pos() is in screen coordinates, so the corner is mapped to the screen before the
    // offset is added.
    EXPECT_EQ(dialog->pos(),
              m_owner->ClientWidget()->mapToGlobal(QPoint(0, 0)) + QPoint(u.X(74), u.Y(14)));
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QString("Analyze how many Times Numbers were drawn during "
                                         "Indicated Number of Draws."));
    EXPECT_TRUE(labels[0]->wordWrap());
    EXPECT_TRUE(labels[0]->alignment().testFlag(Qt::AlignLeft));
    EXPECT_EQ(labels[0]->geometry(), QRect(u.X(6), u.Y(3), u.X(157), u.Y(18)));
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QString("OK"));
    EXPECT_EQ(buttons[0]->geometry(), QRect(u.X(62), u.Y(22), u.X(40), u.Y(18)));
    // The text fits its two lines of the template at this font.
    EXPECT_LE(labels[0]->heightForWidth(labels[0]->width()), labels[0]->height());
}

TEST_F(ApplicationTest, TheAboutBoxHasItsFrameCentredTextAndIconAtNaturalSize) {
    const DialogUnits u = DialogUnitsFor(AboutTemplate());
    const auto dialog = BuildDialog(*m_owner, AboutTemplate());
    EXPECT_EQ(dialog->windowTitle(), QString("About "));
    QLabel* centred = nullptr;
    QLabel* icon = nullptr;
    // The icon is the label that carries a pixmap. If either kind is absent its pointer stays null
    // and the assertions below stop the test before it is used.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        (label->pixmap().isNull() ? centred : icon) = label;
    }
    ASSERT_NE(centred, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(centred->text(), QString("Kelvara Lottery Analyzer"));
    EXPECT_TRUE(centred->alignment().testFlag(Qt::AlignHCenter));
    // Only the position follows the units. The template's 16 by 16 units would be 28 by 28 pixels
    // at the font's measures, yet the image keeps its own 32 by 32.
    EXPECT_EQ(icon->geometry(), QRect(u.X(66), u.Y(40), 32, 32));
    dialog->show();
    const QImage picture = dialog->grab().toImage();
    // The frame is a black line along the box's left edge; the icon shows its pixels.
    const int frameX = u.X(7);
    // Twenty pixels below the top of the frame, the sample is on the left edge and clear of the
    // corner. The icon is sampled at its centre, 16 pixels in from each side.
    EXPECT_EQ(QColor(picture.pixel(frameX, u.Y(8) + 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(u.X(66) + 16, u.Y(40) + 16)), QColor(Qt::blue));
}

TEST_F(ApplicationTest, OkEndsTheModalDialogWithOne) {
    QString caption;
    WhenModal([&caption](QWidget* modal) {
        caption = modal->windowTitle();
        modal->findChild<QPushButton*>()->click();
    });
    // RunDialog returns only after the queued click has closed the dialog, so caption is filled by
    // the time it is compared. The result 1 is also the number the template gives its OK button.
    EXPECT_EQ(TestApplication().RunDialog(*m_owner, HelpTemplate()), 1);
    EXPECT_EQ(caption, QString("Frequency Analyses Help"));
}

TEST_F(ApplicationTest, EscapeAndTheCloseButtonEndItAsCancel) {
    WhenModal([](QWidget* modal) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(modal, &escape);
    });
    // Cancel is 2 here, not the 0 of QDialog::Rejected.
    EXPECT_EQ(TestApplication().RunDialog(*m_owner, HelpTemplate()), 2);
    WhenModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(TestApplication().RunDialog(*m_owner, AboutTemplate()), 2);
}

TEST_F(ApplicationTest, AReplacedRunnerGetsTheOwnerAndTemplate) {
    std::vector<std::string> names;
    TestApplication().SetDialogRunner([&](Window& owner, const DialogTemplate& dialog) {
        EXPECT_EQ(&owner, m_owner.get());
        names.push_back(dialog.name);
        // Neither OK (1) nor cancel (2) gives 7, so getting it back shows that the result came
        // from this runner.
        return 7;
    });
    EXPECT_EQ(TestApplication().RunDialog(*m_owner, AboutTemplate()), 7);
    EXPECT_EQ(names, std::vector<std::string>{"About"});
}

class CreationFailureTest : public ApplicationTest {
  protected:
    // Installs a prompt that records the code it is asked about and answers without showing a box,
    // so Show() and RunDialog() do not block on a failure.
    void Answer(ErrorAnswer answer) {
        TestApplication().SetErrorPrompt([this, answer](int code) {
            m_asked.push_back(code);
            return answer;
        });
    }
    std::vector<int> m_asked;
};

TEST_F(CreationFailureTest, ContinueGoesOnWithoutTheWindowAndTheNextOneIsMade) {
    Answer(ErrorAnswer::Continue);
    // The injection has to come after SetUp has shown the owner, or the owner would be the window
    // that fails.
    TestApplication().InjectCreationFailure(8);
    QuietHandler handler;
    Window view(TestApplication(), m_owner.get(), "View", WindowKind::View, handler);
    EXPECT_FALSE(view.Show());
    EXPECT_FALSE(view.IsShown());
    EXPECT_EQ(m_asked, std::vector<int>{8});
    EXPECT_EQ(TestApplication().ActiveWindow(), m_owner.get());
    // One injection spoils one creation: the same Window object can be shown on a second try, and
    // the prompt is not asked again.
    EXPECT_TRUE(view.Show());
    EXPECT_EQ(m_asked.size(), 1U);
}

TEST_F(CreationFailureTest, StopEndsTheProgramWithTheErrorCode) {
    Answer(ErrorAnswer::Stop);
    TestApplication().InjectCreationFailure(5);
    QuietHandler handler;
    Window view(TestApplication(), m_owner.get(), "View", WindowKind::View, handler);
    EXPECT_FALSE(view.Show());
    EXPECT_EQ(TestApplication().PendingExitCode(), 5);
    // Nothing calls Quit here. Run returns because the code is already pending, and it takes that
    // code away, so a later Run starts without it.
    EXPECT_EQ(TestApplication().Run(), 5);
    EXPECT_EQ(TestApplication().PendingExitCode(), std::nullopt);
}

TEST_F(CreationFailureTest, AFailedDialogIsNotRun) {
    Answer(ErrorAnswer::Continue);
    bool ran = false;
    TestApplication().SetDialogRunner([&ran](Window&, const DialogTemplate&) {
        ran = true;
        return 1;
    });
    TestApplication().InjectCreationFailure(3);
    // The creation failure is met before the runner is reached, and -1 stands apart from the
    // results 1 and 2 of a dialog that ran.
    EXPECT_EQ(TestApplication().RunDialog(*m_owner, HelpTemplate()), -1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(m_asked, std::vector<int>{3});
}

struct PromptCase {
    const char* name;
    QMessageBox::StandardButton click;
    bool continues;
    // Lets GoogleTest print the row's name in its messages instead of the raw bytes of the struct.
    friend void PrintTo(const PromptCase& row, std::ostream* os) { *os << row.name; }
};

class DefaultPrompt : public ApplicationTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(DefaultPrompt, AsksWithTheExactTextsAndTakesTheAnswer) {
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    const QMessageBox::StandardButton click = GetParam().click;
    // Queued first because Show() blocks inside the message box until a button is clicked. The
    // locals captured by reference are still alive then, as the box runs within this test body.
    WhenModal([&, click](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        box->button(click)->click();
    });
    TestApplication().InjectCreationFailure(1401);
    QuietHandler handler;
    Window view(TestApplication(), m_owner.get(), "View", WindowKind::View, handler);
    EXPECT_FALSE(view.Show());
    EXPECT_EQ(caption, QString("Application Error"));
    EXPECT_EQ(text, QString("Error code = 1401. Continue?"));
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes leaves the program running, so a second Show() succeeds. No leaves the code pending, and
    // Run both returns it and clears it for the tests that follow.
    if (GetParam().continues) {
        EXPECT_TRUE(view.Show());
    } else {
        EXPECT_EQ(TestApplication().Run(), 1401);
    }
}

INSTANTIATE_TEST_SUITE_P(Application, DefaultPrompt,
                         ::testing::Values(PromptCase{"YesContinues", QMessageBox::Yes, true},
                                           PromptCase{"NoStops", QMessageBox::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, QuitEndsTheRunningLoopWithItsCode) {
    // Quit is called from a timer so that it reaches a loop already running, unlike the code left
    // pending by a failed creation.
    QTimer::singleShot(0, [] { TestApplication().Quit(4); });
    EXPECT_EQ(TestApplication().Run(), 4);
}

class SingleInstanceTest : public test_support::RuntimeDirectoryTest {
  protected:
    // A child process holding the lock, once it says so.
    std::unique_ptr<kelvara::test_support::ChildProcess> StartHolder() {
        // The child gets the parent's temporary runtime directory, so both compete for the same
        // lock file.
        auto child =
            StartChild("hold-lock", {kName}, {"XDG_RUNTIME_DIR=" + m_runtime.path().toStdString()});
        EXPECT_TRUE(child->Started());
        // Blocks until the child reports. Without this wait a caller could try the lock before the
        // child has taken it.
        EXPECT_EQ(child->ReadLine(), "held");
        return child;
    }

    static constexpr const char* kName = "kelvara-test";
};

TEST_F(SingleInstanceTest, TheLockIsHeldInTheRuntimeDirectoryUntilReleased) {
    auto first = SingleInstanceLock::Acquire(kName);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QFile::exists(m_runtime.filePath("kelvara-test.lock")));
    // The lock also shuts out a second attempt within the same process, not just one from another.
    EXPECT_EQ(SingleInstanceLock::Acquire(kName), nullptr);
    first.reset();
    EXPECT_NE(SingleInstanceLock::Acquire(kName), nullptr);
}

TEST_F(SingleInstanceTest, AnotherProcessHoldingItKeepsUsOut) {
    const auto child = StartHolder();
    EXPECT_EQ(SingleInstanceLock::Acquire(kName), nullptr);
    child->Kill(SIGKILL);
    child->Wait();
}

TEST_F(SingleInstanceTest, AStaleLockOfAKilledProcessIsTakenOver) {
    const auto child = StartHolder();
    child->Kill(SIGKILL);
    // Waiting makes sure the process is really gone before the lock is tried again. Death by a
    // signal is reported as 128 plus its number, here 128 + 9 = 137.
    ASSERT_EQ(child->Wait(), 128 + SIGKILL);
    // SIGKILL leaves a process no chance to clean up, so the file remains, and its mere presence
    // must not count as a held lock.
    EXPECT_TRUE(QFile::exists(m_runtime.filePath("kelvara-test.lock")));
    EXPECT_NE(SingleInstanceLock::Acquire(kName), nullptr);
}

TEST(ScaledScreen, AWindowShowsTwiceTheSizeWithSharpPixels) {
    // Qt reads the scale factor from the environment at startup, so this process cannot switch to
    // it. The child does the checking, and its output is shown if it exits with anything but 0.
    const kelvara::test_support::RunResult child = kelvara::test_support::RunProcess(
        kelvara::test_support::ThisProgram(), test_support::ChildArguments("scaled-window"),
        {"QT_SCALE_FACTOR=2", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
}

}  // namespace
}  // namespace kelvara::platform
