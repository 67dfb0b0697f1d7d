/*
 * Starts the whole program offscreen on a given history, opens one view in it and lets a benchmark
 * repeat paints or commands on that view's window. The constructor throws if either step fails and
 * paints once itself, so the first paint stays outside the timed loop.
 */
#include "support/view_bench.h"

#include <QtGlobal>
#include <stdexcept>

#include "platform/application.h"
#include "platform/window.h"

namespace kelvara::bench {
namespace {

// Made once and never destroyed: the benchmark's static objects go after Qt's own.
platform::Application& BenchApplication() {
    static platform::Application* application = [] {
        // Qt chooses its platform while the application is constructed, so this must be set before
        // then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps using argc and argv after construction, so they are static to live as long as
        // the application.
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return new platform::Application(argc, argv, "KV");
    }();
    return *application;
}

}  // namespace

OpenView::OpenView(ViewState view, const DrawHistory& history)
    : m_kv(std::make_unique<KV>(BenchApplication(), history)) {
    if (!m_kv->Start()) throw std::runtime_error("the main window could not be created");
    m_window = m_kv->OpenThroughButtons(view);
    if (m_window == nullptr) throw std::runtime_error("the view could not be created");
    FullPaint();
}

OpenView::~OpenView() = default;

void OpenView::FullPaint() {
    // Invalidating only marks the area; PaintPending then paints it within this call, so the loop
    // times the paint itself.
    m_window->Window().Invalidate(
        {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    m_window->Window().PaintPending();
}

void OpenView::Command(int id) {
    m_window->Window().DeliverCommand(id);
}

}  // namespace kelvara::bench
