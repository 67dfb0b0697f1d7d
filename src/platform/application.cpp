#include "platform/application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QRawFont>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <algorithm>
#include <cassert>
#include <clocale>
#include <vector>

#include "platform/geometry.h"
#include "platform/instance_channel.h"
#include "platform/template_dialog.h"
#include "platform/window.h"
#include "platform/window_frame.h"

namespace kelvara::platform {

struct Application::Impl {
    std::string name;
    std::unique_ptr<QApplication> qt;
    // Shown and not yet gone, in the order they were shown.
    std::vector<Window*> windows;
    Window* active = nullptr;
    DialogRunner dialogRunner;
    ErrorPrompt errorPrompt;
    std::optional<int> injectedFailure;
    // A Quit before the message loop runs ends the next Run at once.
    std::optional<int> pendingExit;
};

namespace {

// A message box with the frame of every dialog of ours: caption, system menu, modal frame.
int RunMessageBox(QMessageBox::Icon icon, QWidget* owner, const QString& caption,
                  const QString& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, text, buttons, owner);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    RequestFrame(box, FrameKind::Dialog);
    const QPointer<QWidget> over = owner;
    const int answer = box.exec();
    // The owner has the focus again, as after a dialog of ours, whatever window the window
    // manager would give it to (openbox gives it to the main window).
    if (over != nullptr) over->activateWindow();
    return answer;
}

ErrorAnswer AskTheUser(int errorCode) {
    const int answer =
        RunMessageBox(QMessageBox::NoIcon, nullptr, QStringLiteral("Application Error"),
                      QString::asprintf("Error code = %d. Continue?", errorCode),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes ? ErrorAnswer::Continue : ErrorAnswer::Stop;
}

}  // namespace

void Application::ShowWarning(Window& owner, const std::string& caption, const std::string& text) {
    RunMessageBox(QMessageBox::Warning, owner.Widget(), QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
}

void Application::ShowInformation(Window& owner, const std::string& caption,
                                  const std::string& text) {
    RunMessageBox(QMessageBox::Information, owner.Widget(), QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
}

bool Application::AskYesNo(Window& owner, const std::string& caption, const std::string& text) {
    return RunMessageBox(QMessageBox::Question, owner.Widget(), QString::fromStdString(caption),
                         QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No) == QMessageBox::Yes;
}

void Application::ShowNotice(const std::string& caption, const std::string& text) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    RunMessageBox(QMessageBox::Information, nullptr, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
}

namespace {

QColor ToQColor(Rgb colour) {
    return QColor(colour.r, colour.g, colour.b);
}

// Every window, dialog and text of the program stands on light grey; the buttons' faces are
// grey too, lit white above and shaded dark grey below.
QPalette ClassicPalette() {
    const QColor grey = ToQColor(kLightGrey);
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor shadow(128, 128, 128);
    QPalette palette(black, grey, white, shadow, QColor(160, 160, 160), black, white, white, grey);
    palette.setColor(QPalette::ButtonText, black);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Shadow, black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Disabled, role, shadow);
    }
    return palette;
}

bool Contains(const std::vector<Window*>& windows, const Window* window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The width class of the font file (bytes 6-7 of its OS/2 table), so that a condensed face is not
// matched to the normal width of its family: 1 ultra-condensed .. 5 normal .. 9 ultra-expanded.
int WidthOf(const QRawFont& raw) {
    static constexpr int kStretches[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < 8) return QFont::Unstretched;
    const int widthClass =
        (static_cast<unsigned char>(os2[6]) << 8) | static_cast<unsigned char>(os2[7]);
    if (widthClass < 1 || widthClass > 9) return QFont::Unstretched;
    return kStretches[widthClass - 1];
}

}  // namespace

Application::Application(int& argc, char** argv, const std::string& name)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->name = name;
    // No display name: Qt would add it to every caption.
    m_impl->qt = std::make_unique<QApplication>(argc, argv);
    // QApplication takes the user's locale for the C library (setlocale(LC_ALL, "")); every
    // number a window draws is written the one way, "0.86", under de_DE or tr_TR as well.
    std::setlocale(LC_NUMERIC, "C");
    // The program ends when it says so, not when Qt sees no window left.
    QApplication::setQuitOnLastWindowClosed(false);
    // The layouts were made for flat grey three-dimensional buttons and menus: Qt's
    // "Windows" style draws those. The style first: setting it puts the palette back.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
    }
    QApplication::setPalette(ClassicPalette());
}

Application::~Application() = default;

bool Application::SetDefaultFont(const QByteArray& fontData, int pixelSize) {
    // Checked in every build: a platform without a font database of its own (minimal) takes
    // no application font, and the program must say so rather than crash.
    const int id = QFontDatabase::addApplicationFontFromData(fontData);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    // Weight and style from the file itself, so that a regular face of the same family
    // installed on the machine is not taken instead.
    const QRawFont raw(fontData, pixelSize);
    QFont font(families.first());
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(raw.weight()));
    font.setStyle(raw.style());
    font.setStretch(WidthOf(raw));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    return true;
}

int Application::Run() {
    if (m_impl->pendingExit) {
        return *std::exchange(m_impl->pendingExit, std::nullopt);
    }
    return QApplication::exec();
}

std::optional<int> Application::PendingExitCode() const {
    return m_impl->pendingExit;
}

void Application::Quit(int exitCode) {
    if (QApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QApplication::exit(exitCode);
    } else {
        m_impl->pendingExit = exitCode;
    }
}

Window* Application::ActiveWindow() const {
    return m_impl->active;
}

int Application::RunDialog(Window& owner, const DialogTemplate& dialog) {
    if (CheckCreation()) return -1;
    if (m_impl->dialogRunner) return m_impl->dialogRunner(owner, dialog);
    const std::unique_ptr<QDialog> built = BuildDialog(owner, dialog);
    const int ended = built->exec();
    // The owner has the focus again, whatever the window manager would give it to.
    if (QWidget* widget = owner.Widget()) widget->activateWindow();
    return ended;
}

void Application::SetDialogRunner(DialogRunner runner) {
    m_impl->dialogRunner = std::move(runner);
}

void Application::SetErrorPrompt(ErrorPrompt prompt) {
    m_impl->errorPrompt = std::move(prompt);
}

void Application::InjectCreationFailure(int errorCode) {
    m_impl->injectedFailure = errorCode;
}

std::optional<int> Application::CheckCreation() {
    if (!m_impl->injectedFailure) return std::nullopt;
    const int errorCode = *std::exchange(m_impl->injectedFailure, std::nullopt);
    const ErrorAnswer answer =
        m_impl->errorPrompt ? m_impl->errorPrompt(errorCode) : AskTheUser(errorCode);
    if (answer == ErrorAnswer::Stop) Quit(errorCode);
    return errorCode;
}

void Application::BringToFront() {
    // A window the user minimized comes back first, the main window before its views.
    for (Window* window : m_impl->windows) {
        QWidget* widget = window->Widget();
        if (widget != nullptr && widget->isMinimized()) widget->showNormal();
    }
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr && m_impl->active != nullptr) front = m_impl->active->Widget();
    if (front == nullptr) return;
    front->raise();
    front->activateWindow();
}

std::string Application::DisplayName() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        return "display " + qEnvironmentVariable("DISPLAY").toStdString();
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString display =
            qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return "Wayland display " + display.toStdString();
    }
    return "the " + platform.toStdString() + " platform";
}

void Application::WindowShown(Window& window) {
    if (!Contains(m_impl->windows, &window)) m_impl->windows.push_back(&window);
    m_impl->active = &window;
}

void Application::WindowGone(Window& window) {
    std::erase(m_impl->windows, &window);
    if (m_impl->active != &window) return;
    // Its owner becomes active, or the nearest one above that is still shown.
    Window* next = window.Owner();
    while (next != nullptr && !Contains(m_impl->windows, next)) next = next->Owner();
    m_impl->active = next;
    // And the window manager is told: left to itself, it may give the focus to another.
    if (next != nullptr && next->IsShown()) next->Widget()->activateWindow();
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::Acquire(const std::string& name) {
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(RuntimeFile(name, ".lock")));
    // Held for as long as the program runs: stale only when its process is gone, never by
    // age. tryLock takes a lock over whose process no longer exists.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(std::move(lock)));
}

SingleInstanceLock::SingleInstanceLock(std::unique_ptr<QLockFile> lock) : m_lock(std::move(lock)) {}

SingleInstanceLock::~SingleInstanceLock() = default;

}  // namespace kelvara::platform
