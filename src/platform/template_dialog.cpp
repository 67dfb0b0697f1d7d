#include "platform/template_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "platform/window.h"
#include "platform/window_frame.h"

namespace kelvara::platform {
namespace {

// Escape and the close button end it as a cancel (2) would.
class TemplateDialog final : public QDialog {
  public:
    static constexpr int kCancelId = 2;
    explicit TemplateDialog(QWidget* parent) : QDialog(parent) {}
    // QDialog sends Escape and its close event through reject(), which by itself would end with 0.
    void reject() override { done(kCancelId); }
};

// Width and height are converted on their own, so equal template widths stay equal in pixels
// wherever they stand. With an average width of 7, a box from 1 to 3 starts at 2 and is 4 wide,
// ending at 6, although X(3) is 5.
QRect ToPixels(const DialogUnits& units, const Rect& box) {
    return QRect(units.X(box.left), units.Y(box.top), units.X(box.Width()), units.Y(box.Height()));
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// TextsFit measures with the labels BuildDialog shows, so a change to wrapping or margins here
// affects both alike. Plain text keeps characters such as < literal. The dialog owns the label.
QLabel* AddText(QDialog& dialog, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    return label;
}

bool IsText(const DialogControl& control) {
    return control.kind == DialogControlKind::Text ||
           control.kind == DialogControlKind::CenteredText;
}

// Whether every static text, wrapped at its box's width, needs no more than its height.
bool TextsFit(const DialogTemplate& dialog, const DialogUnits& units) {
    // Never shown; it owns the trial labels and takes them with it on each return.
    QDialog scratch;
    for (const DialogControl& control : dialog.controls) {
        if (!IsText(control)) continue;
        const QString text = ToQString(control.text);
        const QLabel* label = AddText(scratch, text, Qt::AlignLeft);
        const int width = units.X(control.box.Width());
        // A word longer than the line overflows it instead of wrapping.
        const int needed = label->fontMetrics()
                               .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text)
                               .width();
        // Both tests are needed: the height counts wrapped lines only, while the measured width
        // shows a single word that is too long.
        if (label->heightForWidth(width) > units.Y(control.box.Height()) || needed > width) {
            return false;
        }
    }
    return true;
}

// Room in a caption beside its text: the window menu's icon, the close button, their margins.
constexpr int kCaptionRoom = 56;

// Whether the caption's text fits the caption of a dialog of this width: the window manager's
// font may be a tenth wider than ours.
bool CaptionFits(const DialogTemplate& dialog, const DialogUnits& units) {
    const int text =
        QFontMetrics(QApplication::font()).horizontalAdvance(ToQString(dialog.caption));
    return units.X(dialog.box.Width()) >= text * 11 / 10 + kCaptionRoom;
}

// The frame the window manager puts around a window of ours, as the owner's shows it
// (nothing before it is shown, or offscreen).
QMargins FrameOf(const QWidget* widget) {
    if (widget == nullptr || !widget->isVisible()) return {};
    const QRect frame = widget->frameGeometry();
    const QRect inner = widget->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

}  // namespace

QPoint DialogPosition(const Window& owner, QPoint wanted, QSize size) {
    // Widened dialog units make some dialogs wider than their templates: such a dialog
    // moves left (or up) until its frame ends at the screen's edge, never past its left.
    const QMargins frame = FrameOf(owner.Widget());
    const int right = Window::kScreenWidth - frame.right() - size.width();
    const int bottom = Window::kScreenHeight - frame.bottom() - size.height();
    // The lower bound is applied last, so it wins for a dialog too big for the screen. With a
    // right margin of 1 and a width of 500, the limit is 139: a wanted 200 becomes 139.
    return QPoint(std::max(frame.left(), std::min(wanted.x(), right)),
                  std::max(frame.top(), std::min(wanted.y(), bottom)));
}

DialogUnits DialogFontUnits() {
    const QFontMetrics metrics(QApplication::font());
    return DialogUnits{metrics.averageCharWidth(), metrics.height()};
}

DialogUnits DialogUnitsFor(const DialogTemplate& dialog) {
    DialogUnits units = DialogFontUnits();
    const int widest = 2 * units.averageCharWidth;
    while ((!TextsFit(dialog, units) || !CaptionFits(dialog, units)) &&
           units.averageCharWidth < widest) {
        ++units.averageCharWidth;
    }
    return units;
}

std::unique_ptr<QDialog> BuildDialog(Window& owner, const DialogTemplate& dialog) {
    const DialogUnits units = DialogUnitsFor(dialog);
    auto built = std::make_unique<TemplateDialog>(owner.Widget());
    built->setObjectName(ToQString(dialog.name));
    built->setWindowTitle(ToQString(dialog.caption));
    built->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    built->setModal(true);
    const QSize size(units.X(dialog.box.Width()), units.Y(dialog.box.Height()));
    built->setFixedSize(size);
    const QPoint origin = owner.ClientWidget() != nullptr
                              ? owner.ClientWidget()->mapToGlobal(QPoint(0, 0))
                              : QPoint();
    built->move(DialogPosition(
        owner, origin + QPoint(units.X(dialog.box.left), units.Y(dialog.box.top)), size));

    for (const DialogControl& control : dialog.controls) {
        const QRect box = ToPixels(units, control.box);
        switch (control.kind) {
            case DialogControlKind::Text:
                AddText(*built, ToQString(control.text), Qt::AlignLeft)->setGeometry(box);
                break;
            case DialogControlKind::CenteredText:
                AddText(*built, ToQString(control.text), Qt::AlignHCenter)->setGeometry(box);
                break;
            case DialogControlKind::BlackFrame: {
                auto* frame = new QFrame(built.get());
                frame->setFrameStyle(QFrame::Box | QFrame::Plain);
                frame->setLineWidth(1);
                QPalette palette = frame->palette();
                palette.setColor(QPalette::WindowText, Qt::black);
                frame->setPalette(palette);
                frame->setGeometry(box);
                frame->lower();
                break;
            }
            case DialogControlKind::Icon: {
                auto* icon = new QLabel(built.get());
                icon->setPixmap(QPixmap::fromImage(control.image));
                icon->setGeometry(QRect(box.topLeft(), control.image.size()));
                break;
            }
            case DialogControlKind::PushButton: {
                auto* button = new QPushButton(ToQString(control.text), built.get());
                button->setObjectName(QStringLiteral("button_%1").arg(control.id));
                button->setGeometry(box);
                // Enter chooses OK, as in every dialog of the old window system.
                button->setAutoDefault(false);
                button->setDefault(control.id == 1);
                const int id = control.id;
                QDialog* target = built.get();
                QObject::connect(button, &QPushButton::clicked, target,
                                 [target, id] { target->done(id); });
                break;
            }
        }
    }
    RequestFrame(*built, FrameKind::Dialog);
    return built;
}

}  // namespace kelvara::platform
