/*
 * Keeps at most three windows around one model: the main window, one view over it and one
 * follow-up view over that. Start shows the main window, Open fills the slot that fits the view,
 * and Close and EndProgram empty the slots from the top of the stack down. ReloadChangedHistory
 * has the store's history read into the model, then has the open windows painted from it.
 */
#include "shell/kv.h"

#include <QApplication>
#include <QGuiApplication>
#include <cassert>

#include "history/draw_store.h"
#include "resources/artwork.h"
#include "shell/analyzer_window.h"
#include "shell/view_table.h"
#include "views/command_ids.h"
#include "views/view_routines.h"

namespace kelvara {

KV::KV(platform::Application& application, DrawHistory history, DrawStore* store)
    : m_application(application), m_model(std::move(history)), m_store(store) {
    // The result is kept because a constructor has none to return: Start opens no window while it
    // is false, and FontProblem words the reason.
    m_fontLoaded = m_application.SetDefaultFont(resources::DefaultFontData(),
                                                resources::kDefaultFontPixelSize);
    // The window layer has no icon of its own: every window takes the application's.
    QApplication::setWindowIcon(resources::ProgramIconSet());
}

std::string KV::FontProblem() const {
    return "the window's font cannot be registered on the Qt platform " +
           QGuiApplication::platformName().toStdString() +
           ", which takes no font of a program's own; use another platform (xcb, wayland or "
           "offscreen in QT_QPA_PLATFORM)";
}

KV::~KV() {
    // A view is constructed with a pointer to its owner beneath, so the owner has to go last.
    // Resetting here, not in member destruction, also means the windows end while the trace and
    // the two hooks, declared after them, still exist.
    m_sub.reset();
    m_top.reset();
    m_main.reset();
}

bool KV::Start() {
    assert(m_main == nullptr);
    // Every text would be drawn in a font that is not there.
    if (!m_fontLoaded) return false;
    m_main = std::make_unique<AnalyzerWindow>(*this, ViewState::MainOnly, nullptr);
    if (!m_main->Window().Show()) {
        m_main.reset();
        return false;
    }
    return true;
}

int KV::Run() {
    return m_application.Run();
}

AnalyzerWindow* KV::Open(ViewState view, AnalyzerWindow& owner) {
    // DrawEntry (13) goes into the follow-up slot, Patterns (6) into the other. The slot has to be
    // empty, as the assignment below would destroy a window still in it.
    std::unique_ptr<AnalyzerWindow>& slot = IsFollowUpView(view) ? m_sub : m_top;
    assert(slot == nullptr);
    slot = std::make_unique<AnalyzerWindow>(*this, view, &owner);
    if (!slot->Window().Show()) {
        slot.reset();
        return nullptr;
    }
    return slot.get();
}

AnalyzerWindow* KV::OpenThroughButtons(ViewState view,
                                       const std::function<void()>& beforeFollowUp) {
    if (m_main == nullptr || view == ViewState::MainOnly) return m_main.get();
    // FrequencyChart (11) is reached through the view its layout names as owner; SkipTable (9) has
    // no view beneath it and is its own top view.
    const ViewState topView = IsFollowUpView(view) ? ViewLayoutOf(view).owner : view;
    m_main->Window().DeliverCommand(ViewLayoutOf(topView).openedBy);
    // The command hands back no window, so the slot tells whether the view was opened.
    if (m_top == nullptr) return nullptr;
    if (beforeFollowUp) beforeFollowUp();
    if (!IsFollowUpView(view)) return m_top.get();
    m_top->Window().DeliverCommand(kOpenFollowUpButton);
    return m_sub.get();
}

void KV::Close(AnalyzerWindow& view) {
    // Windows are told apart by address, and one in neither slot, such as the main window, is left
    // alone. A view that is closed is destroyed here, so the caller's reference must not be used
    // afterwards.
    if (&view == m_sub.get()) {
        m_sub.reset();
    } else if (&view == m_top.get()) {
        m_sub.reset();
        m_top.reset();
    }
}

void KV::EndProgram() {
    m_sub.reset();
    m_top.reset();
    m_main.reset();
    m_application.Quit(0);
}

void KV::SendCommand(int id) {
    if (m_main != nullptr) m_main->Window().SendCommand(id);
}

bool KV::ReloadChangedHistory() {
    if (m_store == nullptr) return false;
    // A file that cannot be read now is left alone: the next save says why.
    const ReloadOutcome reload = m_model.ReloadHistory(*m_store);
    // Unchanged history returns before any window is touched, so the check made every second
    // causes no repaint.
    if (!reload.ok || !reload.changed) return false;
    // Painted again from a blank client area, as on first show: a paint draws over what is
    // there, and marks of the old history (the pattern map's) must not stay.
    for (AnalyzerWindow* window : {m_main.get(), m_top.get(), m_sub.get()}) {
        if (window == nullptr) continue;
        window->Window().BackingImage().fill(
            qRgb(platform::kLightGrey.r, platform::kLightGrey.g, platform::kLightGrey.b));
        window->Window().Invalidate(
            {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    }
    // Comes after the loop because the notice may run a message box with its own event loop: by
    // then the windows are already marked for repainting.
    if (m_sub != nullptr && m_sub->View() == ViewState::DrawEntry) {
        m_sub->Inform(EntryReloadNotice(m_model, reload));
    }
    return true;
}

void KV::ReportLoadProblem(const std::string& loadError) {
    if (m_main == nullptr) return;
    m_main->ReportStoreProblem(loadError +
                               "\n\nThe built-in history is shown; the file is left as it is.");
}

void KV::TraceCommand(const AnalyzerWindow& window, int id) const {
    // Calling an empty std::function would throw, and the trace is normally unset.
    if (m_trace) m_trace(window, id);
}

}  // namespace kelvara
