// render: a view drawn offscreen by the same code as the window, its client area encoded as
// a PNG in memory (the command line writes it where it belongs).
#include "gui/render_view.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"

namespace kelvara::gui {
namespace {

void KeepQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "kelvara: %s\n", message.toLocal8Bit().constData());
    }
}

// The views draw with a handful of colours: a palette picture holds the same pixels in a
// quarter of the bytes, which the PNG encoder filters and compresses four times faster. A
// picture of more than 256 colours stays as it is.
QImage Compact(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> colours;
    // Most pixels repeat their left neighbour's colour; a new one is looked up among the few.
    QRgb last = 0;
    int lastIndex = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            if (lastIndex < 0 || line[x] != last) {
                last = line[x];
                lastIndex = static_cast<int>(colours.indexOf(last));
                if (lastIndex < 0) {
                    if (colours.size() == 256) return rgb;
                    lastIndex = static_cast<int>(colours.size());
                    colours.push_back(last);
                }
            }
            out[x] = static_cast<uchar>(lastIndex);
        }
    }
    indexed.setColorTable(colours);
    return indexed;
}

}  // namespace

std::string RenderView(RenderRequest& request, std::string& png) {
    // No display is needed: the offscreen platform draws the same pixels. Its notes are no
    // business of the user: stderr carries our own message only.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(KeepQuiet);
    int argc = 1;
    char name[] = "kelvara";
    char* argv[] = {name, nullptr};
    platform::Application application(argc, argv, "KV");
    KV kv(application, std::move(*request.history));
    if (!kv.Start()) return "the main window could not be created";
    AnalyzerModel& model = kv.Model();
    if (request.number) model.SetTestedNumber(*request.number);

    // Opened through the buttons that open them in the window.
    const ViewState view = request.view;
    AnalyzerWindow* window = kv.OpenThroughButtons(view, [&] {
        if (request.index) model.SelectDraw(kv.TopView()->View(), *request.index);
    });
    if (window == nullptr) return "the view could not be created";
    if (request.span) model.SetSpan(*request.span);
    if (request.set) {
        if (view == ViewState::DrawEntry) {
            // The selection in ascending order, as picking leaves it.
            model.SetEntrySelection(EntrySelection{*request.set});
        } else {
            model.SetRandomSet(*request.set);
        }
    }

    platform::Window& target = window->Window();
    target.Invalidate({0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    target.PaintPending();
    const QImage image = Compact(target.ClientWidget()->grab().toImage());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return "the picture could not be encoded as PNG";
    }
    png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return {};
}

}  // namespace kelvara::gui
