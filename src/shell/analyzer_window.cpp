/*
 * Turns a view state into a working window and routes what happens in it. The constructor takes
 * caption, menu and buttons from the state's layout, then runs its create routine; painting,
 * clicks, keys and commands later look up the routines of the same state, and a missing routine is
 * skipped. A command goes to the state's own routine first and to the shared table only if that
 * one declines it. In a view, Escape and a close request become the exit button's command, so they
 * take the same path as a click.
 */
#include "shell/analyzer_window.h"

#include <string>

#include "resources/artwork.h"
#include "resources/menus.h"
#include "shell/kv.h"
#include "shell/shared_command_table.h"
#include "shell/view_table.h"

namespace kelvara {
namespace {

constexpr const char* kMessageCaption = "Kelvara Lottery Analyzer";

}  // namespace

AnalyzerWindow::AnalyzerWindow(KV& kv, ViewState view, AnalyzerWindow* owner)
    : m_kv(kv),
      m_view(view),
      m_owner(owner),
      m_bitmap(view == ViewState::MainOnly ? resources::TitlePicture() : QImage()),
      m_window(
          kv.Application(), owner != nullptr ? &owner->Window() : nullptr,
          std::string(ViewLayoutOf(view).caption),
          view == ViewState::MainOnly ? platform::WindowKind::Main : platform::WindowKind::View,
          *this) {
    const ViewLayout& layout = ViewLayoutOf(view);
    // Set before the create routine below runs, because that routine gets this model through its
    // context and may depend on the current view.
    kv.Model().SetView(view);
    for (const ButtonPlace& button : layout.buttons) {
        m_window.AddButton(button.id, std::string(button.caption), button.x, button.y, button.width,
                           button.height);
    }
    // The layout's menu name must match a known menu exactly: the result is dereferenced at once,
    // here and again for F1 in KeyPressed.
    m_window.SetMenu(*resources::FindMenu(layout.menu));
    if (const auto create = RoutinesOf(view).create) {
        ViewContext context = Context();
        create(context);
    }
}

ViewContext AnalyzerWindow::Context() {
    return {m_kv.Model(), *this};
}

void AnalyzerWindow::SendCommand(int id) {
    m_kv.SendCommand(id);
}

DrawStore* AnalyzerWindow::Store() {
    return m_kv.Store();
}

namespace {

using MessageBox = void (platform::Application::*)(platform::Window& owner,
                                                   const std::string& caption,
                                                   const std::string& text);

// To the tests' recorder when one is set, else in a message box over the window.
void Tell(KV& kv, platform::Window& window, const std::string& message, MessageBox box) {
    if (const KV::StoreProblemReporter& reporter = kv.StoreProblemHook()) {
        reporter(message);
        return;
    }
    (kv.Application().*box)(window, kMessageCaption, message);
}

}  // namespace

void AnalyzerWindow::ReportStoreProblem(const std::string& message) {
    Tell(m_kv, m_window, message, &platform::Application::ShowWarning);
}

void AnalyzerWindow::Inform(const std::string& message) {
    Tell(m_kv, m_window, message, &platform::Application::ShowInformation);
}

bool AnalyzerWindow::Ask(const std::string& question) {
    if (const KV::QuestionAnswerer& answerer = m_kv.QuestionHook()) return answerer(question);
    return m_kv.Application().AskYesNo(m_window, kMessageCaption, question);
}

void AnalyzerWindow::Paint(platform::DeviceContext& dc) {
    if (const auto paint = RoutinesOf(m_view).paint) {
        ViewContext context = Context();
        paint(context, dc);
    }
}

void AnalyzerWindow::Command(int id) {
    m_kv.TraceCommand(*this, id);
    ViewContext context = Context();
    // True means the view used the command, and the shared table must not see it as well. That
    // routine may have closed this window, so the return touches no member.
    if (const auto own = RoutinesOf(m_view).ownCommand; own != nullptr && own(context, id)) {
        return;
    }
    CommandContext commandContext{m_kv, *this};
    DispatchSharedCommand(commandContext, id);
}

void AnalyzerWindow::LeftButtonDown(int x, int y) {
    if (const auto click = RoutinesOf(m_view).leftButtonDown) {
        ViewContext context = Context();
        click(context, x, y);
    }
}

namespace {

// The command of a window's only Help item; 0 when its Help popup offers a choice.
int OnlyHelpItem(const platform::MenuTemplate& menu) {
    // A Help popup with one item yields that item's command, so F1 can run it directly; with two
    // or more items, or no such popup, the result is 0 and F1 opens the menu instead.
    for (const platform::MenuPopup& popup : menu.popups) {
        if (popup.title == "Help" && popup.items.size() == 1) return popup.items[0].commandId;
    }
    return 0;
}

}  // namespace

bool AnalyzerWindow::KeyPressed(const platform::KeyPress& key) {
    switch (key.key) {
        case platform::Key::Escape:
            // The main window has no exit button to stand in for, so Escape is reported as unused.
            if (m_view == ViewState::MainOnly) return false;
            Command(IsFollowUpView(m_view) ? kExitSubViewButton : kExitViewButton);
            return true;
        case platform::Key::Help: {
            const int item = OnlyHelpItem(*resources::FindMenu(ViewLayoutOf(m_view).menu));
            if (item == 0) {
                m_window.OpenHelpMenu();
            } else if (m_window.GetMenuItemState(item) == platform::MenuItemState::Enabled) {
                // A grayed item cannot be chosen, nor by its key.
                Command(item);
            }
            // F1 counts as used even when its item is grayed and nothing ran. Neither F1 nor
            // Escape reaches the view's key routine below.
            return true;
        }
        default:
            break;
    }
    if (const auto keyPressed = RoutinesOf(m_view).keyPressed) {
        ViewContext context = Context();
        return keyPressed(context, key);
    }
    return false;
}

void AnalyzerWindow::CloseRequested() {
    if (m_view == ViewState::MainOnly) {
        m_kv.EndProgram();
        return;
    }
    Command(IsFollowUpView(m_view) ? kExitSubViewButton : kExitViewButton);
}

}  // namespace kelvara
