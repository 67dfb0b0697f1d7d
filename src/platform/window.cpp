#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cassert>
#include <map>
#include <optional>
#include <vector>

#include "platform/application.h"
#include "platform/window_frame.h"

namespace kelvara::platform {
namespace {

// The one repaint a window has posted and not yet run.
QEvent::Type RepaintEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const QRect kClientRect(0, 0, Window::kClientWidth, Window::kClientHeight);

}  // namespace

class TopLevelWidget;
class ClientAreaWidget;

struct Window::Impl {
    Application& application;
    Window* self;
    Window* owner;
    std::vector<Window*> owned;
    std::string caption;
    WindowKind kind;
    WindowHandler& handler;

    // The widgets may outlive this object by one turn of the event loop (deferred
    // deletion), and an owner's going takes them with it: hence guarded pointers.
    QPointer<TopLevelWidget> top;
    QPointer<ClientAreaWidget> client;
    QPointer<QMenuBar> menuBar;
    std::map<int, QPointer<QPushButton>> buttons;
    std::map<int, QPointer<QAction>> actions;
    // Every connection to the widgets goes through it, so they all end with this object.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();

    QImage image{Window::kClientWidth, Window::kClientHeight, QImage::Format_RGB32};
    // Shared by every context drawing on the image: its views draw the same texts again.
    std::shared_ptr<ShapedTexts> shapedTexts = std::make_shared<ShapedTexts>();
    QRegion dirty;
    bool repaintPosted = false;
    bool shown = false;

    Impl(Application& app, Window* window, Window* ownerWindow, std::string text,
         WindowKind windowKind, WindowHandler& windowHandler)
        : application(app),
          self(window),
          owner(ownerWindow),
          caption(std::move(text)),
          kind(windowKind),
          handler(windowHandler) {}
};

namespace {

std::optional<KeyPress> KeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) return std::nullopt;
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return KeyPress{Key::Digit, key - Qt::Key_0};
    switch (key) {
        case Qt::Key_Escape:
            return KeyPress{Key::Escape};
        case Qt::Key_F1:
            return KeyPress{Key::Help};
        case Qt::Key_Backspace:
            return KeyPress{Key::Backspace};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyPress{Key::Enter};
        case Qt::Key_Space:
            return KeyPress{Key::Space};
        default:
            return std::nullopt;
    }
}

}  // namespace

// The top-level widget: a close request from the window manager goes to the handler,
// which decides.
class TopLevelWidget final : public QWidget {
  public:
    TopLevelWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
        installEventFilter(this);
    }
    Window::Impl* impl = nullptr;

    // Sees every key typed in the window and its buttons before they do: a button would take
    // Space for itself, and ignores Enter as a button that is never the default does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || impl == nullptr) return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<KeyPress> key = KeyOf(*keyEvent);
        if (!key) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        // The handler may destroy the window: nothing of it is touched afterwards.
        if (impl->handler.KeyPressed(*key)) return true;
        if (key->key == Key::Enter && button != nullptr) {
            button->click();
            return true;
        }
        return false;
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // The handler may destroy the window: nothing of it is touched afterwards.
        if (impl != nullptr) impl->handler.CloseRequested();
    }
};

// The client area: shows the backing image, runs the posted repaint, reports left clicks.
class ClientAreaWidget final : public QWidget {
  public:
    explicit ClientAreaWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(Window::kClientWidth, Window::kClientHeight);
    }
    Window::Impl* impl = nullptr;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == RepaintEventType()) {
            if (impl != nullptr) {
                impl->repaintPosted = false;
                impl->self->PaintPending();
            }
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        if (impl == nullptr) return;
        QPainter painter(this);
        // A scaled screen gets square blocks of pixels, never a blur.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRect& rect : event->region()) painter.drawImage(rect, impl->image, rect);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (impl == nullptr || event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        const QPoint at = event->position().toPoint();
        impl->handler.LeftButtonDown(at.x(), at.y());
    }
};

Window::Window(Application& application, Window* owner, std::string caption, WindowKind kind,
               WindowHandler& handler)
    : m_impl(std::make_unique<Impl>(application, this, owner, std::move(caption), kind, handler)) {
    m_impl->image.fill(QColor(kLightGrey.r, kLightGrey.g, kLightGrey.b));
    if (owner != nullptr) owner->m_impl->owned.push_back(this);

    // A fixed-size frame: no sizing border to drag.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (kind == WindowKind::Main) {
        flags |=
            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    }
    // The owner as Qt parent: the window stays above it and goes with it.
    QWidget* parent = owner != nullptr ? owner->Widget() : nullptr;
    auto* top = new TopLevelWidget(parent, flags);
    top->impl = m_impl.get();
    top->setWindowTitle(QString::fromStdString(m_impl->caption));
    QPalette palette = top->palette();
    palette.setColor(QPalette::Window, QColor(kLightGrey.r, kLightGrey.g, kLightGrey.b));
    top->setPalette(palette);

    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* client = new ClientAreaWidget(top);
    client->impl = m_impl.get();
    layout->addWidget(client);

    // As wide as it will be from the start: a menu bar laid out at the narrow width of a new
    // child widget would take two rows until the window is shown.
    top->resize(kClientWidth, kClientHeight);

    m_impl->top = top;
    m_impl->client = client;
}

Window::~Window() {
    m_impl->application.WindowGone(*this);
    if (m_impl->owner != nullptr) std::erase(m_impl->owner->m_impl->owned, this);
    for (Window* owned : m_impl->owned) owned->m_impl->owner = nullptr;
    if (m_impl->client) m_impl->client->impl = nullptr;
    if (m_impl->top) {
        m_impl->top->impl = nullptr;
        m_impl->top->hide();
        // We may be inside one of the widget's own signals: it goes at the next turn.
        m_impl->top->deleteLater();
    }
    m_impl->receiver.reset();
}

void Window::AddButton(int id, const std::string& caption, int x, int y, int width, int height) {
    assert(m_impl->client && "the window's widgets are gone");
    auto* button = new QPushButton(QString::fromStdString(caption), m_impl->client);
    button->setGeometry(x, y, width, height);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(m_impl->top);
    QObject::connect(button, &QPushButton::clicked, m_impl->receiver.get(),
                     [this, id] { DeliverCommand(id); });
    m_impl->buttons[id] = button;
}

namespace {

void AddItems(QMenu& menu, const std::vector<MenuItem>& items, QObject* receiver,
              std::map<int, QPointer<QAction>>& actions, Window& window) {
    for (const MenuItem& item : items) {
        if (item.commandId == 0) {
            QMenu* popup = menu.addMenu(QString::fromStdString(item.text));
            AddItems(*popup, item.items, receiver, actions, window);
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        const int id = item.commandId;
        QObject::connect(action, &QAction::triggered, receiver,
                         [&window, id] { window.DeliverCommand(id); });
        actions.try_emplace(id, action);
    }
}

}  // namespace

namespace {

// Puts the popups after the bar's separator at its right end, as the menu bars of the
// classic look do; the rest is the application's style.
class RightEndMenuStyle final : public QProxyStyle {
  public:
    // A style of the application's kind of its own, which it owns: a proxy without one would
    // draw in the platform's default style.
    RightEndMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DrawMenuBarSeparator) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

void Window::SetMenu(const MenuTemplate& menu) {
    assert(m_impl->top && "the window's widgets are gone");
    if (m_impl->menuBar) delete m_impl->menuBar;
    m_impl->actions.clear();
    auto* bar = new QMenuBar(m_impl->top);
    // Part of the window on every desktop, never moved into a global menu.
    bar->setNativeMenuBar(false);
    bar->setObjectName(QString::fromStdString(menu.name));
    auto* style = new RightEndMenuStyle;
    style->setParent(bar);
    bar->setStyle(style);
    // The "Help" popup stands at the right end, after a separator, in the same bar: Alt and
    // the arrow keys reach it as every other popup, also where it is the only one.
    for (const bool help : {false, true}) {
        if (help) bar->addSeparator();
        for (const MenuPopup& popup : menu.popups) {
            if ((popup.title == "Help") != help) continue;
            QMenu* qmenu = bar->addMenu(QString::fromStdString(popup.title));
            AddItems(*qmenu, popup.items, m_impl->receiver.get(), m_impl->actions, *this);
        }
    }
    static_cast<QVBoxLayout*>(m_impl->top->layout())->setMenuBar(bar);
    m_impl->menuBar = bar;
}

void Window::SetMenuItemState(int commandId, MenuItemState state) {
    if (QAction* action = MenuAction(commandId))
        action->setEnabled(state == MenuItemState::Enabled);
}

MenuItemState Window::GetMenuItemState(int commandId) const {
    const QAction* action = MenuAction(commandId);
    return action != nullptr && !action->isEnabled() ? MenuItemState::Grayed
                                                     : MenuItemState::Enabled;
}

void Window::OpenHelpMenu() {
    if (!m_impl->menuBar) return;
    // The "Help" popup is the bar's last.
    const QList<QAction*> popups = m_impl->menuBar->actions();
    if (popups.isEmpty() || popups.last()->isSeparator()) return;
    m_impl->menuBar->setFocus(Qt::ShortcutFocusReason);
    m_impl->menuBar->setActiveAction(popups.last());
}

bool Window::Show() {
    if (!m_impl->top) return false;
    if (m_impl->application.CheckCreation()) return false;
    // A new window comes up on top by itself; one shown again is brought forward.
    if (m_impl->top->isVisible()) m_impl->top->raise();
    // The frame at (0,0) of the screen, with its caption and what the kind asks for.
    PlaceFrameAt(*m_impl->top, 0, 0);
    RequestFrame(*m_impl->top,
                 m_impl->kind == WindowKind::Main ? FrameKind::Main : FrameKind::View);
    m_impl->top->show();
    // Kept above its owner by the window manager: raising the owner cannot hide it. After the
    // show, where Qt takes away what it did not write itself.
    if (m_impl->owner != nullptr && m_impl->owner->Widget() != nullptr) {
        RequestTransientFor(*m_impl->top, *m_impl->owner->Widget());
    }
    m_impl->top->activateWindow();
    const bool first = !m_impl->shown;
    m_impl->shown = true;
    m_impl->application.WindowShown(*this);
    if (first) Invalidate({0, 0, kClientWidth, kClientHeight});
    return true;
}

bool Window::IsShown() const {
    return m_impl->shown && m_impl->top && m_impl->top->isVisible();
}

void Window::Invalidate(const Rect& area) {
    const QRect rect =
        QRect(area.left, area.top, area.Width(), area.Height()).intersected(kClientRect);
    if (rect.isEmpty()) return;
    m_impl->dirty += rect;
    if (m_impl->repaintPosted || !m_impl->client) return;
    m_impl->repaintPosted = true;
    QCoreApplication::postEvent(m_impl->client, new QEvent(RepaintEventType()));
}

void Window::PaintPending() {
    if (m_impl->dirty.isEmpty()) return;
    const QRegion region = std::exchange(m_impl->dirty, QRegion());
    {
        DeviceContext dc(m_impl->image, region, {}, m_impl->shapedTexts);
        m_impl->handler.Paint(dc);
    }
    if (m_impl->client) m_impl->client->update(region);
}

std::unique_ptr<DeviceContext> Window::GetDC() {
    QPointer<ClientAreaWidget> client = m_impl->client;
    return std::make_unique<DeviceContext>(
        m_impl->image, QRegion(),
        [client] {
            if (client) client->update();
        },
        m_impl->shapedTexts);
}

void Window::SendCommand(int id) {
    // The active window of ours, or the nearest one above it that is shown.
    Window* target = m_impl->application.ActiveWindow();
    while (target != nullptr && !target->IsShown()) target = target->Owner();
    (target != nullptr ? target : this)->DeliverCommand(id);
}

void Window::DeliverCommand(int id) {
    m_impl->handler.Command(id);
}

void Window::Beep() {
    QApplication::beep();
}

Window* Window::Owner() const {
    return m_impl->owner;
}

const std::string& Window::Caption() const {
    return m_impl->caption;
}

QImage& Window::BackingImage() {
    return m_impl->image;
}

QWidget* Window::Widget() const {
    return m_impl->top;
}

QWidget* Window::ClientWidget() const {
    return m_impl->client;
}

QPushButton* Window::Button(int id) const {
    const auto found = m_impl->buttons.find(id);
    return found != m_impl->buttons.end() ? found->second.data() : nullptr;
}

QAction* Window::MenuAction(int commandId) const {
    const auto found = m_impl->actions.find(commandId);
    return found != m_impl->actions.end() ? found->second.data() : nullptr;
}

QMenuBar* Window::MenuBar() const {
    return m_impl->menuBar;
}

}  // namespace kelvara::platform
