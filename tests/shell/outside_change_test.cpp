// The history changed by another program while the window is open (kelvara add, import or
// set from a shell): the window reads it again and the open views show it at once, as a
// fresh start on that history would; a draw entry view keeps its selection and says so.
#include <optional>
#include <string>
#include <vector>

#include "history/builtin_history.h"
#include "history/draw_store.h"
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

TEST_F(OutsideChangeTest, TheEntryViewKeepsItsSelectionForTheNextNewDrawAndSaysSo) {
    AnalyzerWindow& entry = OpenEntry(201);
    // Numbers 1, 9 and 35 picked: the first column's first cell, (1,1) and the last cell.
    for (const auto& [x, y] : {std::pair{80, 150}, {120, 190}, {240, 400}})
        LeftClickAt(entry, x, y);
    const EntrySelection picked = Model().Selection();

    m_store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().Selection(), picked);
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    // Still the next new draw, now the one after the other program's: Friday February 28.
    EXPECT_EQ(Model().EntryBaseCount(), 437);
    EXPECT_EQ(Model().EntrySlot(), 201);
    EXPECT_EQ(Model().CalendarCursor(), 437);
    ASSERT_EQ(m_told.size(), 1u);
    EXPECT_NE(m_told[0].find("437 draws"), std::string::npos) << m_told[0];
    EXPECT_NE(m_told[0].find("Friday February 28, 1997"), std::string::npos) << m_told[0];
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

}  // namespace
}  // namespace kelvara::test_support
