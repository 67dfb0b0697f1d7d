// The history changed by another program while the window is open (kelvara add, import or
// set from a shell): the window reads it again and the open views show it at once, as a
// fresh start on that history would; a draw entry view keeps its selection and says so. The
// watch that asks the store, once a second and at every activation, and never stands a
// second message box over the first.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "history/builtin_history.h"
#include "history/draw_store.h"
#include "history/store/sqlite_draw_store.h"
#include "shell/history_watch.h"
#include "shell_fixture.h"
#include "views/command_ids.h"

namespace kelvara::test_support {
namespace {

class OutsideChangeTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_store.onDisk = BuiltInHistory();
        UseStore();
    }

    void UseStore() {
        Restart(BuiltInHistory(), &m_store);
        m_kv->SetStoreProblemReporter(
            [this](const std::string& message) { m_told.push_back(message); });
    }

    // The view as a fresh start on the grown history draws it.
    QImage FreshPicture(ViewState view, const DrawHistory& history) {
        Restart(history);
        return Repainted(OpenByButtons(view)).copy();
    }

    // The stored history as another program left it.
    ScriptedStore m_store;
    std::vector<std::string> m_told;
};

struct ViewCase {
    const char* name;
    ViewState view;
};

class OutsideChangeViewTest : public OutsideChangeTest,
                              public ::testing::WithParamInterface<ViewCase> {};

TEST_P(OutsideChangeViewTest, TheOpenViewShowsTheChangedHistoryAtOnce) {
    const DrawHistory grown =
        BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}, DrawRecord{{1, 6, 7, 8, 9}}});
    AnalyzerWindow& window = OpenByButtons(GetParam().view);
    Painted(window);
    m_store.onDisk = grown;
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().History(), grown);
    EXPECT_EQ(Model().Recent(), BuildRecentDraws(grown));
    const QImage shown = Painted(window).copy();
    EXPECT_TRUE(m_told.empty());
    EXPECT_EQ(shown, FreshPicture(GetParam().view, grown));
}

INSTANTIATE_TEST_SUITE_P(Views, OutsideChangeViewTest,
                         ::testing::Values(ViewCase{"FrequencyAnalyzer",
                                                    ViewState::FrequencyAnalyzer},
                                           ViewCase{"OverdueChart", ViewState::OverdueChart},
                                           ViewCase{"Patterns", ViewState::Patterns},
                                           ViewCase{"SkipTable", ViewState::SkipTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutsideChangeTest, AnUnchangedHistoryIsLeftAlone) {
    AnalyzerWindow& window = OpenByButtons(ViewState::FrequencyAnalyzer);
    Painted(window);
    EXPECT_FALSE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_TRUE(m_told.empty());
}

TEST_F(OutsideChangeTest, AnUnreadableFileLeavesTheHistoryInMemory) {
    OpenByButtons(ViewState::FrequencyAnalyzer);
    m_store.onDisk.reset();
    EXPECT_FALSE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().History(), BuiltInHistory());
}

// The next new draw, 436, added by another program while the entry view enters it: the view
// stays on the draw of that date, now the other program's, keeps the numbers picked, names
// the draw with its numbers, and Save asks before it puts the picked numbers in their place.
TEST_F(OutsideChangeTest, TheEntryViewOnADrawAnotherProgramAddedNamesItAndSaveAsks) {
    AnalyzerWindow& entry = OpenEntry(201);
    // Numbers 1, 9 and 35 picked: the first column's first cell, (1,1) and the last cell.
    for (const auto& [x, y] : {std::pair{80, 150}, {120, 190}, {240, 400}})
        LeftClickAt(entry, x, y);
    const EntrySelection picked = Model().Selection();

    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().Selection(), picked);
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    EXPECT_EQ(Model().EntryBaseCount(), 437);
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), 436);
    ASSERT_EQ(m_told.size(), 1u);
    EXPECT_EQ(m_told[0],
              "Another program changed the stored history, and it was read again. It holds 437 "
              "draws now. Draw 436 of Thursday February 27, 1997, the draw you are entering, was "
              "added by another program with 1 2 3 4 5. Your numbers (1 9 35) are still "
              "selected; Save asks before it puts them in place of those.");

    // Two more numbers make the selection valid; Save then asks, and No stores nothing.
    for (const auto& [x, y] : {std::pair{80, 190}, {80, 230}}) LeftClickAt(entry, x, y);
    m_store.outcome = {StoreStatus::Stored, {}};
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_store.calls, 0);
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    m_answer = true;
    Click(entry, kSaveNewDataButton);
    EXPECT_EQ(m_store.calls, 1);
    EXPECT_EQ(Model().CurrentView(), ViewState::EntryDateSelection);
    EXPECT_EQ(Model().History().Draw(436), (DrawRecord{{1, 2, 3, 9, 35}}));
}

// Another program changes the edited draw again while Save's question about its first change
// is open (the question's box runs the event loop, where the window's check reads it): the Yes
// given to the question about the first change stores nothing, and the next Save asks about
// the second.
TEST_F(OutsideChangeTest, AYesToAQuestionOverAnOlderChangeStoresNothing) {
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    AnalyzerWindow& entry = OpenEntry(200);
    // 17 out and 12 in: 8 12 27 30 35 for draw 435.
    for (const auto& [x, y] : {std::pair{166, 228}, {125, 306}}) LeftClickAt(entry, x, y);
    ASSERT_EQ(Model().Selection(), (EntrySelection{{8, 12, 27, 30, 35}}));
    std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
    archive[435] = DrawRecord{{1, 2, 3, 4, 5}};
    m_store.onDisk = DrawHistory::FromArchive(archive);
    m_store.changed = true;
    ASSERT_TRUE(watch.Check());

    m_store.outcome = {StoreStatus::Stored, {}};
    m_kv->SetQuestionAnswerer([&](const std::string& question) {
        m_questions.push_back(question);
        if (m_questions.size() == 1) {
            archive[435] = DrawRecord{{6, 7, 8, 9, 10}};
            m_store.onDisk = DrawHistory::FromArchive(archive);
            m_store.changed = true;
            EXPECT_TRUE(watch.Check());
        }
        return true;
    });
    Click(entry, kSaveNewDataButton);
    EXPECT_EQ(m_store.calls, 0);
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    ASSERT_EQ(m_told.size(), 2u);
    EXPECT_NE(m_told[1].find("now holds 6 7 8 9 10"), std::string::npos) << m_told[1];

    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 2u);
    EXPECT_NE(m_questions[1].find("it holds 6 7 8 9 10"), std::string::npos) << m_questions[1];
    EXPECT_EQ(m_store.calls, 1);
    EXPECT_EQ(Model().CurrentView(), ViewState::EntryDateSelection);
}

// The history file removed under the open window: the store gives the built-in history, and
// the entry view says that the file is gone and the built-in history is shown, not that
// another program changed some draws.
TEST_F(OutsideChangeTest, TheHistoryFileRemovedIsToldAsSuch) {
    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    Restart(*m_store.onDisk, &m_store);
    m_kv->SetStoreProblemReporter(
        [this](const std::string& message) { m_told.push_back(message); });
    AnalyzerWindow& entry = OpenEntry(200);
    ASSERT_EQ(Model().CalendarCursor(), 436);
    m_store.onDisk = BuiltInHistory();
    m_store.noFile = true;
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    ASSERT_EQ(m_told.size(), 1u);
    EXPECT_EQ(m_told[0],
              "The history file is gone: another program removed it, so the built-in history of "
              "436 draws is shown now, and the next save makes a new file from it. Draw 436 of "
              "Thursday February 27, 1997, the draw you were correcting, is gone. Your numbers "
              "(1 2 3 4 5) are still selected, now for draw 435 of Wednesday February 26, 1997, "
              "which holds 8 17 27 30 35; Save asks before it puts them in place of those.");
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_EQ(Model().CalendarCursor(), 435);
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_store.calls, 0);
}

// "1 Draw Ahead" pressed in the entry date view just after another program added draw 436,
// before or after the window's check read it: either way the view stands on that draw and
// shows what a fresh start on the grown history shows there, never the draw after it.
TEST_F(OutsideChangeTest, OneDrawAheadJustAfterAnotherProgramsDrawStandsOnThatDraw) {
    const DrawHistory grown = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    const QImage fresh = FreshPicture(ViewState::EntryDateSelection, grown);
    for (const bool pressFirst : {true, false}) {
        SCOPED_TRACE(pressFirst ? "pressed, then read" : "read, then pressed");
        m_store.onDisk = BuiltInHistory();
        UseStore();
        HistoryWatch watch(*m_kv, std::chrono::hours(1));
        Click(Main(), kEnterDataButton);
        AnalyzerWindow& dates = WindowOf(ViewState::EntryDateSelection);
        Painted(dates);
        m_store.onDisk = grown;
        m_store.changed = true;
        if (pressFirst) Click(dates, kOneDrawAheadButton);
        ASSERT_TRUE(watch.Check());
        if (!pressFirst) Click(dates, kOneDrawAheadButton);
        EXPECT_EQ(Model().CalendarCursor(), 436);
        EXPECT_EQ(Model().EntrySlot(), 200);
        EXPECT_EQ(Painted(dates), fresh);
    }
}

TEST_F(OutsideChangeTest, TheEntryDateViewStaysOnItsDraw) {
    Click(Main(), kEnterDataButton);
    AnalyzerWindow& dates = WindowOf(ViewState::EntryDateSelection);
    Click(dates, kOneDrawBackButton);  // draw 434, slot 199
    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}, DrawRecord{{1, 6, 7, 8, 9}}});
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().CalendarCursor(), 434);
    EXPECT_EQ(Model().EntrySlot(), 197);
    EXPECT_EQ(Model().CalendarCursor(), Model().EntryBaseCount() - 201 + Model().EntrySlot());
}

// The watch alone: it reads again exactly when the store says that the history changed since
// it was read.
struct WatchCase {
    const char* name;
    bool changed;
    int reloads;
    friend void PrintTo(const WatchCase& row, std::ostream* os) { *os << row.name; }
};

class HistoryWatchCaseTest : public OutsideChangeTest,
                             public ::testing::WithParamInterface<WatchCase> {};

TEST_P(HistoryWatchCaseTest, ReadsAgainOnlyWhenTheStoreSaysItChanged) {
    const DrawHistory grown = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    m_store.onDisk = grown;
    m_store.changed = GetParam().changed;
    EXPECT_EQ(watch.Check(), GetParam().changed);
    EXPECT_EQ(m_store.reloads, GetParam().reloads);
    EXPECT_EQ(Model().History(), GetParam().changed ? grown : BuiltInHistory());
    // Read: the store's answer is no until the next change.
    EXPECT_FALSE(watch.Check());
    EXPECT_EQ(m_store.reloads, GetParam().reloads);
}

INSTANTIATE_TEST_SUITE_P(Answers, HistoryWatchCaseTest,
                         ::testing::Values(WatchCase{"Unchanged", false, 0},
                                           WatchCase{"Changed", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutsideChangeTest, WithoutAStoreTheWatchHasNothingToAsk) {
    Restart(BuiltInHistory());
    HistoryWatch watch(*m_kv, std::chrono::milliseconds(1));
    EXPECT_FALSE(watch.Check());
}

// The watch on the stored file itself: another program's draw is seen at the next check, a
// reading of the file by another program is not a change.
TEST_F(OutsideChangeTest, TheWatchOnTheStoredFileSeesAnotherProgramsDraw) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("history.sqlite3").toStdString();
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, DrawRecord{{1, 2, 3, 4, 5}}).Ok());
    HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    Restart(std::move(*load.history), &store);
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    EXPECT_FALSE(watch.Check());

    SqliteDrawStore other(file);
    DrawHistory theirs = *other.Load().history;
    EXPECT_FALSE(watch.Check()) << "another program's reading is no change";
    ASSERT_TRUE(CommitDraw(other, theirs, 437, DrawRecord{{6, 7, 8, 9, 10}}).Ok());
    EXPECT_TRUE(watch.Check());
    EXPECT_EQ(Model().History(), theirs);
    EXPECT_FALSE(watch.Check());
}

// Waits, with the event loop running, until `done` or a generous limit.
template <typename Done>
bool RunEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

TEST_F(OutsideChangeTest, TheTimerChecksByItself) {
    HistoryWatch watch(*m_kv, std::chrono::milliseconds(1));
    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    m_store.changed = true;
    ASSERT_TRUE(RunEventsUntil([&] { return m_store.reloads > 0; }));
    EXPECT_EQ(Model().History(), *m_store.onDisk);
}

TEST_F(OutsideChangeTest, AnActivationOfTheProgramChecksAtOnce) {
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    m_store.changed = true;
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(m_store.reloads, 0);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(m_store.reloads, 1);
    EXPECT_EQ(Model().History(), *m_store.onDisk);
}

// A reload that tells the user of its change runs the event loop in its message box, where
// the timer and activations check again. Another program's second change made meanwhile is
// read once the box has ended, in a box of its own, never in a second box over the first.
TEST_F(OutsideChangeTest, ACheckDuringAReloadsMessageBoxWaitsForTheBoxToEnd) {
    OpenEntry(201);
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    const DrawHistory once = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    const DrawHistory twice =
        BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}, DrawRecord{{6, 7, 8, 9, 10}}});
    int boxesOpen = 0;
    int mostOpen = 0;
    bool checkedInTheBox = false;
    m_kv->SetStoreProblemReporter([&](const std::string& message) {
        m_told.push_back(message);
        mostOpen = std::max(mostOpen, ++boxesOpen);
        if (m_told.size() == 1) {
            // While the first box is open: the second change, and the timer's next check.
            m_store.onDisk = twice;
            m_store.changed = true;
            checkedInTheBox = watch.Check();
            EXPECT_EQ(m_store.reloads, 1) << "read again while the box was open";
        }
        --boxesOpen;
    });
    m_store.onDisk = once;
    m_store.changed = true;
    EXPECT_TRUE(watch.Check());
    EXPECT_FALSE(checkedInTheBox);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(m_store.reloads, 2);
    ASSERT_EQ(m_told.size(), 2u);
    EXPECT_NE(m_told[0].find("437 draws"), std::string::npos) << m_told[0];
    EXPECT_NE(m_told[1].find("438 draws"), std::string::npos) << m_told[1];
    EXPECT_EQ(Model().History(), twice);
}

}  // namespace
}  // namespace kelvara::test_support
