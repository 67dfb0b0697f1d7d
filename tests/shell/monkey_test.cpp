// A monkey at the real windows: thousands of random user events (push buttons of any open
// window, the front window's enabled menu items, left clicks anywhere in a view, the window
// manager's close on a view, and now and then a new draw entered and saved), with the
// program's invariants checked after every one. A fixed seed, printed on failure;
// KELVARA_MONKEY_SEED and KELVARA_MONKEY_EVENTS override it and the count.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/draw_entry.h"
#include "history/store/sqlite_draw_store.h"
#include "shell/view_table.h"
#include "shell_fixture.h"
#include "views/date_selection_view.h"

namespace kelvara::test_support {
namespace {

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

void ActionsOf(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            ActionsOf(action->menu(), out);
        } else if (!action->isSeparator()) {
            out.push_back(action);
        }
    }
}

class MonkeyTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_store =
            std::make_unique<SqliteDrawStore>(m_dir.filePath("history.sqlite3").toStdString());
        HistoryLoad load = m_store->Load();
        ASSERT_TRUE(load.Ok()) << load.error;
        Restart(std::move(*load.history), m_store.get());
        // The real help and About dialogs, built from their templates and run modally.
        TestApplication().SetDialogRunner(nullptr);
    }

    std::vector<AnalyzerWindow*> OpenWindows() const {
        std::vector<AnalyzerWindow*> windows;
        for (AnalyzerWindow* w : {m_kv->MainWindow(), m_kv->TopView(), m_kv->SubView()}) {
            if (w != nullptr) windows.push_back(w);
        }
        return windows;
    }

    // The window of ours in front: the one the user's menu choices reach.
    AnalyzerWindow* FrontWindow() const {
        AnalyzerWindow* front = m_kv->MainWindow();
        if (m_kv->TopView() != nullptr) front = m_kv->TopView();
        if (m_kv->SubView() != nullptr) front = m_kv->SubView();
        return front;
    }

    template <typename T>
    T& Pick(std::vector<T>& items) {
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(m_random)];
    }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }

    void ClickSomeButton(std::ostream& log) {
        std::vector<AnalyzerWindow*> windows = OpenWindows();
        AnalyzerWindow* window = Pick(windows);
        std::vector<QPushButton*> buttons;
        for (QPushButton* button : window->Window().ClientWidget()->findChildren<QPushButton*>()) {
            buttons.push_back(button);
        }
        if (buttons.empty()) return;
        QPushButton* button = Pick(buttons);
        log << "button '" << button->text().toStdString() << "' of view " << ToInt(window->View());
        button->click();
    }

    void ChooseSomeMenuItem(std::ostream& log) {
        AnalyzerWindow* window = FrontWindow();
        std::vector<QAction*> actions;
        for (QAction* top : window->Window().MenuBar()->actions()) {
            if (top->menu() != nullptr) ActionsOf(top->menu(), actions);
        }
        std::vector<QAction*> enabled;
        for (QAction* action : actions) {
            if (action->isEnabled()) enabled.push_back(action);
        }
        if (enabled.empty()) return;
        QAction* action = Pick(enabled);
        log << "menu '" << action->text().toStdString() << "' of view " << ToInt(window->View());
        // A help item runs its dialog modally; the user closes it again, from inside its loop.
        QTimer::singleShot(0, &m_timerContext, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->close();
                ++m_dialogsClosed;
            }
        });
        action->trigger();
    }

    void ClickSomePoint(std::ostream& log) {
        std::vector<AnalyzerWindow*> windows = OpenWindows();
        AnalyzerWindow* window = Pick(windows);
        const int x = Between(0, platform::Window::kClientWidth - 1);
        const int y = Between(0, platform::Window::kClientHeight - 1);
        log << "click at (" << x << "," << y << ") in view " << ToInt(window->View());
        LeftClickAt(*window, x, y);
    }

    void CloseSomeView(std::ostream& log) {
        std::vector<AnalyzerWindow*> views;
        for (AnalyzerWindow* w : {m_kv->TopView(), m_kv->SubView()}) {
            if (w != nullptr) views.push_back(w);
        }
        if (views.empty()) return;
        AnalyzerWindow* view = Pick(views);
        log << "window manager closes view " << ToInt(view->View());
        view->Window().Widget()->close();
    }

    // A person enters the next draw: from the main window to the entry view on the next
    // new draw, five numbers of the grid clicked, saved. Only when nothing is open.
    void EnterNewDraw(std::ostream& log) {
        if (Model().CurrentView() != ViewState::MainOnly) return;
        const int before = Model().History().DrawCount();
        if (before >= DrawHistory::kMaxDraws) return;
        log << "enter a new draw";
        Click(Main(), kEnterDataButton);
        AnalyzerWindow& dateView = WindowOf(ViewState::EntryDateSelection);
        Click(dateView, kOneDrawAheadButton);
        Click(dateView, kOpenFollowUpButton);
        AnalyzerWindow& entry = WindowOf(ViewState::DrawEntry);
        std::vector<int> numbers(35);
        for (int n = 1; n <= 35; ++n) numbers[n - 1] = n;
        std::shuffle(numbers.begin(), numbers.end(), m_random);
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const int c = (numbers[i] - 1) / 7;
            const int r = (numbers[i] - 1) % 7;
            // The middle of the number's cell in the grid of pitch 41 x 39 from (74,140).
            LeftClickAt(entry, 41 * c + 92, 39 * r + 158);
        }
        Click(entry, kSaveNewDataButton);
        QCoreApplication::processEvents();
        m_expectSaved = before + 1;
        Click(WindowOf(ViewState::EntryDateSelection), kExitViewButton);
    }

    // What must hold after every event; an empty text when it all does.
    std::string BrokenInvariant() {
        std::ostringstream broken;
        const AnalyzerModel& model = Model();
        AnalyzerWindow* top = m_kv->TopView();
        AnalyzerWindow* sub = m_kv->SubView();
        if (m_kv->MainWindow() == nullptr) return "the main window is gone";
        if (QApplication::activeModalWidget() != nullptr) broken << "a dialog is still open; ";
        const ViewState expected = sub != nullptr   ? sub->View()
                                   : top != nullptr ? top->View()
                                                    : ViewState::MainOnly;
        if (model.CurrentView() != expected) {
            broken << "ViewState " << ToInt(model.CurrentView()) << " but the front window shows "
                   << ToInt(expected) << "; ";
        }
        if (top != nullptr && !IsTopLevelView(top->View())) broken << "top view not top-level; ";
        if (sub != nullptr) {
            if (top == nullptr || sub->Owner() != top ||
                ViewLayoutOf(sub->View()).owner != top->View()) {
                broken << "follow-up view without its date view; ";
            }
        }
        const bool viewOpen = top != nullptr;
        for (int item : {int(kAboutItem), kViewHelpItems.first, kViewHelpItems.last}) {
            if (IsGrayed(Main(), item) != viewOpen)
                broken << "main item " << item << " grayed " << !viewOpen << "; ";
        }
        if (top != nullptr && IsDateSelectionView(top->View())) {
            for (int item : {kGoBackItems.first, kGoForwardItems.last, kChartDateHelpItem,
                             kEntryDateHelpItem, kTrendDateHelpItem}) {
                if (top->Window().MenuAction(item) != nullptr &&
                    IsGrayed(*top, item) != (sub != nullptr)) {
                    broken << "date view item " << item << " grayed " << (sub == nullptr) << "; ";
                }
            }
        }
        // Only what the Qt side shows: one window a slot, no strays left behind.
        if (model.TestedNumber() < 1 || model.TestedNumber() > 35)
            broken << "TestedNumber " << model.TestedNumber() << "; ";
        if (model.DrawsToTest() < 0 || model.DrawsToTest() > 6)
            broken << "DrawsToTest " << model.DrawsToTest() << "; ";
        const DrawHistory& history = model.History();
        if (history.DrawCount() < DrawHistory::kRingSlots ||
            history.DrawCount() > DrawHistory::kMaxDraws) {
            broken << "DrawCount " << history.DrawCount() << "; ";
        }
        const RecentDraws rebuilt = BuildRecentDraws(history);
        for (int s = 1; s <= RecentDraws::kNewestSlot; ++s) {
            if (!(rebuilt[s] == model.Recent()[s])) {
                broken << "RecentDraws slot " << s << " differs from the history; ";
                break;
            }
        }
        if (!(model.Recent()[RecentDraws::kNextSlot] == DrawRecord{}))
            broken << "slot 201 not empty; ";
        if (top != nullptr && top->View() == ViewState::EntryDateSelection) {
            if (model.CalendarCursor() !=
                    model.EntryBaseCount() - RecentDraws::kNextSlot + model.EntrySlot() ||
                model.EntrySlot() < 1 || model.EntrySlot() > RecentDraws::kNextSlot) {
                broken << "entry selection invariant; ";
            }
        }
        if (m_expectSaved != 0) {
            if (history.DrawCount() != m_expectSaved)
                broken << "the saved draw is not in the history; ";
            m_expectSaved = 0;
            if (std::string stored = StoredDiffers(); !stored.empty()) broken << stored;
        }
        return broken.str();
    }

    // The database holds exactly the history in memory: every draw reported stored is there.
    std::string StoredDiffers() {
        SqliteDrawStore reader(m_dir.filePath("history.sqlite3").toStdString());
        HistoryLoad load = reader.Load();
        if (!load.Ok()) return "the database cannot be read: " + load.error + "; ";
        if (load.history->DrawArchive() != Model().History().DrawArchive()) {
            return "the database differs from the history in memory; ";
        }
        return {};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteDrawStore> m_store;
    std::mt19937 m_random;
    int m_expectSaved = 0;
    int m_dialogsClosed = 0;
    // Timers of this test go with it.
    QObject m_timerContext;
};

TEST_F(MonkeyTest, TwentyThousandRandomEventsKeepEveryInvariant) {
    const unsigned long seed = EnvNumber("KELVARA_MONKEY_SEED", 1994);
    const unsigned long events = EnvNumber("KELVARA_MONKEY_EVENTS", 20000);
    m_random.seed(static_cast<std::mt19937::result_type>(seed));
    std::ostringstream log;
    int saves = 0;
    int restarts = 0;
    for (unsigned long event = 0; event < events; ++event) {
        log.str({});
        const int roll = Between(0, 999);
        if (roll < 400) {
            ClickSomeButton(log);
        } else if (roll < 650) {
            ChooseSomeMenuItem(log);
        } else if (roll < 970) {
            ClickSomePoint(log);
        } else if (roll < 995) {
            CloseSomeView(log);
        } else {
            EnterNewDraw(log);
            saves += m_expectSaved != 0;
        }
        // The repaints and the deferred deletions the message loop would run.
        QCoreApplication::processEvents();
        if (m_kv->MainWindow() == nullptr) {
            // "Exit Program" or the main window's close: the program ended with code 0, and
            // the user starts it again on what the database holds.
            ASSERT_EQ(TestApplication().Run(), 0) << "seed " << seed << ", event " << event;
            ASSERT_EQ(StoredDiffers(), "") << "seed " << seed << ", event " << event;
            HistoryLoad load = m_store->Load();
            ASSERT_TRUE(load.Ok()) << load.error;
            Restart(std::move(*load.history), m_store.get());
            ++restarts;
        }
        const std::string broken = BrokenInvariant();
        ASSERT_TRUE(broken.empty())
            << "seed " << seed << ", event " << event << " (" << log.str() << "): " << broken;
    }
    EXPECT_GT(saves, 0) << "seed " << seed << ": the monkey never saved a draw";
    EXPECT_GT(restarts, 0) << "seed " << seed << ": the monkey never ended the program";
    EXPECT_GT(m_dialogsClosed, 0) << "seed " << seed << ": the monkey never opened a dialog";
    EXPECT_EQ(StoredDiffers(), "") << "seed " << seed;
}

}  // namespace
}  // namespace kelvara::test_support
