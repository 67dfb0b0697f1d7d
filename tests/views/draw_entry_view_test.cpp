// The draw entry view on the offscreen platform: what it shows when it opens, the numbers a
// click picks and drops, and saving, kept by the store or refused with the view left as it was.
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/draw_entry.h"
#include "drawn_text_check.h"
#include "history/builtin_history.h"
#include "history/draw_store.h"
#include "history/store/sqlite_draw_store.h"
#include "platform/device_context.h"
#include "shell/history_watch.h"
#include "shell_fixture.h"
#include "views/palette.h"

namespace kelvara::test_support {
namespace {

// Grey is the colour a mark's frame is left in once its number is dropped, so it tells an erased
// frame from a red one.
constexpr platform::Rgb kGrey{192, 192, 192};
constexpr platform::Rgb kRed{255, 0, 0};
constexpr platform::Rgb kBlue{0, 0, 255};
constexpr platform::Rgb kYellow{255, 255, 0};

// The blanks belong to the drawn text. With them this message has 37 characters against the 34 of
// the other, and the tests look for it at x = 54, three pixels left of the red one at 57.
constexpr std::string_view kValid = "    Data is VALID and CAN be Saved   ";
constexpr std::string_view kInvalid = "Data is INVALID and CAN'T be Saved";

// A point inside number n's cell: column (n - 1) div 7, row (n - 1) mod 7, pitch 41 by 39 from
// (74,140).
struct Point {
    int x, y;
};
Point CellOf(int number) {
    // The added 10 moves the point off the cell's corner. Number 17 has column 16 div 7 = 2 and
    // row 16 mod 7 = 2, which gives (82 + 84, 78 + 150) = (166, 228).
    return {41 * ((number - 1) / 7) + 74 + 10, 39 * ((number - 1) % 7) + 140 + 10};
}

// The mark of number n is a frame of width 4 along (41c + 80, 39r + 146)-(41c + 106, 39r + 172);
// these points lie on its top and left sides, clear of the cell's number and outline.
bool IsMarked(const QImage& image, int number, platform::Rgb colour = kRed) {
    const int c = (number - 1) / 7;
    const int r = (number - 1) % 7;
    // Both sides must have the colour, so a half drawn or half erased frame does not count. For
    // number 17 the points are (175, 224) on the top side and (162, 237) on the left.
    return Pixel(image, 41 * c + 93, 39 * r + 146) == ToQRgb(colour) &&
           Pixel(image, 41 * c + 80, 39 * r + 159) == ToQRgb(colour);
}

// Checks the cells in number order, so the result is ascending whatever the order of the clicks.
// Only red frames count; a frame erased in grey is left out.
std::vector<int> MarkedNumbers(const QImage& image) {
    std::vector<int> marked;
    for (int n = 1; n <= 35; ++n) {
        if (IsMarked(image, n)) marked.push_back(n);
    }
    return marked;
}

// Box j (1..5) shows its number in four characters at (52j + 6, 77): two blanks before a
// one-digit number, one before a two-digit one, one blank after.
bool BoxShows(const QImage& image, int j, int number) {
    // 8 gives "  8 " and 17 gives " 17 ". An empty slot is the number 0 and is expected as "  0 ",
    // not as blanks.
    const std::string text = (number < 10 ? "  " : " ") + std::to_string(number) + " ";
    return ShowsText(image, 52 * j + 6, 77, text, kBlue);
}

// Needs at least five numbers in the order of the boxes. Empty slots come first, so a selection of
// 4 and 30 is passed as 0, 0, 0, 4, 30.
bool BoxesShow(const QImage& image, const std::vector<int>& numbers) {
    for (int j = 1; j <= 5; ++j) {
        if (!BoxShows(image, j, numbers[j - 1])) return false;
    }
    return true;
}

// The slots are compared as they stand, so callers give them ascending with the zeros in front.
EntrySelection Selection(std::array<std::uint8_t, 5> slots) {
    return EntrySelection{slots};
}

class DrawEntryViewTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Problem messages are collected here, so a test can check both their wording and that
        // exactly one, or none, was reported.
        m_kv->SetStoreProblemReporter(
            [this](const std::string& message) { m_reports.push_back(message); });
    }

    void UseStore(DrawStore& store, DrawHistory history = BuiltInHistory()) {
        Restart(std::move(history), &store);
        m_kv->SetStoreProblemReporter(
            [this](const std::string& message) { m_reports.push_back(message); });
    }

    // Clicks the cells one after another. A click on a marked number drops it, so on the newest
    // draw (8, 17, 27, 30, 35) the picks 17 and 12 take out 17 and then put 12 in.
    void Pick(AnalyzerWindow& entry, const std::vector<int>& numbers) {
        for (const int n : numbers) {
            const Point at = CellOf(n);
            LeftClickAt(entry, at.x, at.y);
        }
    }

    // True for whichever sub view is open; tests that need to know it is the draw entry view also
    // check CurrentView().
    bool EntryOpen() { return m_kv->SubView() != nullptr; }

    std::vector<std::string> m_reports;
};

// Slot 201 is the draw after the newest, which has no numbers yet. With 436 draws it is index 436
// - 201 + 201 = 436, dated the day after the newest.
TEST_F(DrawEntryViewTest, OpensOnTheNextNewDrawEmptyAndInvalid) {
    AnalyzerWindow& entry = OpenEntry(201);
    const QImage& image = Painted(entry);
    EXPECT_TRUE(ShowsText(image, 41, 7, "Enter New Data for:", {0, 0, 127}));
    EXPECT_TRUE(ShowsText(image, 80, 33, "Thursday February 27, 1997", kYellow));
    EXPECT_TRUE(BoxesShow(image, {0, 0, 0, 0, 0}));
    EXPECT_TRUE(MarkedNumbers(image).empty());
    EXPECT_TRUE(ShowsText(image, 57, 114, kInvalid, kRed));

    // With an invalid selection the button has no effect at all: the view stays, no draw is added,
    // and no message is reported, unlike a valid selection that cannot be stored.
    Click(entry, kSaveNewDataButton);
    EXPECT_TRUE(EntryOpen());
    EXPECT_EQ(Model().History().DrawCount(), 436);
    EXPECT_TRUE(m_reports.empty());
}

// Slot 200 is index 436 - 201 + 200 = 435, the newest built-in draw. Its stored numbers form the
// starting selection, so it is valid before any click.
TEST_F(DrawEntryViewTest, OpensOnTheNewestDrawWithItsNumbersMarkedAndValid) {
    AnalyzerWindow& entry = OpenEntry(200);
    const QImage& image = Painted(entry);
    EXPECT_TRUE(ShowsText(image, 80, 33, "Wednesday February 26, 1997", kYellow));
    EXPECT_TRUE(BoxesShow(image, {8, 17, 27, 30, 35}));
    EXPECT_EQ(MarkedNumbers(image), (std::vector<int>{8, 17, 27, 30, 35}));
    EXPECT_TRUE(ShowsText(image, 54, 114, kValid, kBlue));
}

struct ClickCase {
    const char* name;
    int x, y;
    int picked;  // 0: nothing
    friend void PrintTo(const ClickCase& row, std::ostream* os) { *os << row.name; }
};

class DrawEntryClickTest : public DrawEntryViewTest,
                           public ::testing::WithParamInterface<ClickCase> {};

// Each case opens an empty entry, so one click leaves at most one number, and that stands in the
// last slot and the fifth box.
TEST_P(DrawEntryClickTest, PicksTheNumberOfTheCellUnderTheFullPitch) {
    const ClickCase& c = GetParam();
    AnalyzerWindow& entry = OpenEntry(201);
    LeftClickAt(entry, c.x, c.y);
    const QImage& image = Painted(entry);
    if (c.picked == 0) {
        EXPECT_EQ(Model().Selection(), EntrySelection{});
        EXPECT_TRUE(MarkedNumbers(image).empty());
        EXPECT_TRUE(BoxesShow(image, {0, 0, 0, 0, 0}));
    } else {
        // One picked number is not yet a valid selection, so the red message is expected below for
        // hits and misses alike.
        EXPECT_EQ(Model().Selection(),
                  Selection({0, 0, 0, 0, static_cast<std::uint8_t>(c.picked)}));
        EXPECT_EQ(MarkedNumbers(image), std::vector<int>{c.picked});
        EXPECT_TRUE(BoxesShow(image, {0, 0, 0, 0, c.picked}));
    }
    EXPECT_TRUE(ShowsText(image, 57, 114, kInvalid, kRed));
}

// The cases sit on both sides of the grid's limits. Across, x = 74 to 278 counts, as 74 + 5 * 41 -
// 1 = 278. Down, y = 143 is the first that picks, although the cells are reckoned from 140.
// Inside, (120, 190) is column 46 div 41 = 1 and row 50 div 39 = 1, so number 7 * 1 + 1 + 1 = 9.
INSTANTIATE_TEST_SUITE_P(Clicks, DrawEntryClickTest,
                         ::testing::Values(ClickCase{"FirstCell", 80, 150, 1},
                                           ClickCase{"LastCell", 240, 400, 35},
                                           ClickCase{"SecondColumnSecondRow", 120, 190, 9},
                                           ClickCase{"TopBorderAt141", 74, 141, 0},
                                           ClickCase{"TopBorderAt142", 74, 142, 0},
                                           ClickCase{"JustBelowTheTopBorder", 74, 143, 1},
                                           ClickCase{"GapRightOfACellCountsForIt", 114, 150, 1},
                                           ClickCase{"GapBelowACellCountsForIt", 80, 178, 1},
                                           ClickCase{"JustRightOfTheLastColumn", 278, 150, 29},
                                           ClickCase{"PastTheLastColumn", 279, 150, 0},
                                           ClickCase{"LeftOfTheGrid", 60, 150, 0},
                                           ClickCase{"OnTheLeftEdgeAt73", 73, 150, 0},
                                           ClickCase{"JustRightOfTheLeftEdge", 74, 150, 1},
                                           ClickCase{"BelowTheGrid", 80, 411, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawEntryViewTest, DroppingAMarkedNumberErasesItsFrameAndTurnsTheMessageRed) {
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17});
    // A copy, not a reference as in the other tests; it has to be assigned again after the next
    // clicks to show them.
    QImage image = Painted(entry);
    EXPECT_TRUE(IsMarked(image, 17, kGrey));
    EXPECT_EQ(MarkedNumbers(image), (std::vector<int>{8, 27, 30, 35}));
    // The numbers left are packed towards the end: without 17 the first box shows 0 and 8 moves
    // into the second.
    EXPECT_TRUE(BoxesShow(image, {0, 8, 27, 30, 35}));
    EXPECT_TRUE(ShowsText(image, 57, 114, kInvalid, kRed));

    // A sixth number is refused while the selection is full.
    Pick(entry, {12, 1});
    image = Painted(entry);
    // 12 takes the free slot and is sorted in between 8 and 27. The click on 1 then finds five
    // numbers and changes nothing.
    EXPECT_EQ(Model().Selection(), Selection({8, 12, 27, 30, 35}));
    EXPECT_EQ(MarkedNumbers(image), (std::vector<int>{8, 12, 27, 30, 35}));
    EXPECT_TRUE(BoxesShow(image, {8, 12, 27, 30, 35}));
    // The blue message with its blanks covers every pixel of the longer red one.
    EXPECT_TRUE(ShowsText(image, 54, 114, kValid, kBlue));
}

TEST_F(DrawEntryViewTest, AFullRepaintKeepsTheSelectionAndPicksNothing) {
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4});
    const QImage& image = Repainted(entry);
    EXPECT_EQ(Model().Selection(), Selection({0, 0, 0, 4, 30}));
    EXPECT_EQ(MarkedNumbers(image), (std::vector<int>{4, 30}));
    // A redraw that no new press asked for applies no click again.
    m_kv->SendCommand(CmEntryRedraw);
    EXPECT_EQ(Model().Selection(), Selection({0, 0, 0, 4, 30}));
}

// Picks change only the selection. The history and the working copy of the recent draws are both
// compared, since either could have taken the edit.
TEST_F(DrawEntryViewTest, ExitWithoutSavingLeavesTheHistoryAsItWas) {
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17, 12});
    Click(entry, kExitSubViewButton);
    EXPECT_FALSE(EntryOpen());
    EXPECT_EQ(Model().CurrentView(), ViewState::EntryDateSelection);
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_EQ(Model().Recent(), BuildRecentDraws(BuiltInHistory()));
}

class DrawEntrySaveTest : public DrawEntryViewTest {
  protected:
    void SetUp() override {
        DrawEntryViewTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_file = m_folder.filePath("history.sqlite3").toStdString();
        // The store is built here and not with the fixture, because its path is known only once
        // the temporary folder exists.
        m_store.emplace(m_file);
        // The file is loaded before the shell gets the store. The tests count on the loaded file
        // and the shell's built-in history agreeing on the same 436 draws.
        ASSERT_TRUE(m_store->Load().Ok());
        UseStore(*m_store);
    }

    // Reads the file through a second store, so the result comes from the disk and not from the
    // model or from m_store. A failed load is recorded as a test failure, and the built-in history
    // is returned so that the caller can go on.
    DrawHistory OnDisk() {
        SqliteDrawStore reader(m_file);
        HistoryLoad load = reader.Load();
        EXPECT_TRUE(load.Ok()) << load.error;
        return load.Ok() ? *load.history : BuiltInHistory();
    }

    // Members are destroyed in reverse order, so m_store goes before the folder that holds its
    // file. Keep the folder declared first.
    QTemporaryDir m_folder;
    std::string m_file;
    std::optional<SqliteDrawStore> m_store;
};

TEST_F(DrawEntrySaveTest, SavingTheNextNewDrawStoresItAndTheDateViewShowsIt) {
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    Click(entry, kSaveNewDataButton);

    // The clicks came as 30, 4, 17, 9, 22; the draw is stored in ascending order.
    const DrawRecord stored{{4, 9, 17, 22, 30}};
    EXPECT_FALSE(EntryOpen());
    EXPECT_TRUE(m_reports.empty());
    EXPECT_EQ(Model().CurrentView(), ViewState::EntryDateSelection);
    ASSERT_EQ(Model().History().DrawCount(), 437);
    EXPECT_EQ(Model().History().Draw(436), stored);
    EXPECT_EQ(OnDisk(), Model().History());
    // The date view now covers the last 200 draws of 437 and stands on the stored draw.
    EXPECT_EQ(Model().Recent(), BuildRecentDraws(Model().History()));
    EXPECT_EQ(Model().Recent()[200], stored);
    EXPECT_EQ(Model().EntryBaseCount(), 437);
    // The stored draw is now the newest, so the slot goes from 201 to 200 while the cursor stays
    // at 436, because the base count grew by one: 437 - 201 + 200 = 436.
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), 436);
    EXPECT_EQ(Model().CalendarCursor(), Model().EntryBaseCount() - 201 + Model().EntrySlot());

    // One draw ahead is the next new draw after the stored one, empty.
    AnalyzerWindow& dates = WindowOf(ViewState::EntryDateSelection);
    Click(dates, kOneDrawAheadButton);
    EXPECT_EQ(Model().CalendarCursor(), 437);
    Click(dates, kOpenFollowUpButton);
    EXPECT_EQ(Model().Selection(), EntrySelection{});
}

// Saving on slot 200 writes over draw 435 instead of adding one, so count, slot and cursor all
// stay as they were.
TEST_F(DrawEntrySaveTest, SavingACorrectionReplacesTheDrawAndKeepsTheCount) {
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17, 12});
    Click(entry, kSaveNewDataButton);

    const DrawRecord corrected{{8, 12, 27, 30, 35}};
    EXPECT_FALSE(EntryOpen());
    ASSERT_EQ(Model().History().DrawCount(), 436);
    EXPECT_EQ(Model().History().Draw(435), corrected);
    EXPECT_EQ(Model().Recent()[200], corrected);
    EXPECT_EQ(OnDisk(), Model().History());
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), 435);
}

// The next new draw, 436, added by another program while the view enters numbers for it: the
// save is refused, the view now stands on that draw with the other program's numbers and says
// so, and the next Save asks before it puts the view's numbers in their place.
TEST_F(DrawEntrySaveTest, ADrawAddedByAnotherProgramIsNamedAndSaveAsksBeforeReplacingIt) {
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    const DrawRecord theirs{{1, 2, 3, 4, 5}};
    SqliteDrawStore other(m_file);
    DrawHistory otherHistory = *other.Load().history;
    ASSERT_TRUE(CommitDraw(other, otherHistory, 436, theirs).Ok());

    Click(entry, kSaveNewDataButton);
    ASSERT_TRUE(EntryOpen());
    EXPECT_TRUE(m_questions.empty());
    ASSERT_EQ(m_reports.size(), 1u);
    const std::string& told = m_reports[0];
    EXPECT_NE(told.find("not saved"), std::string::npos) << told;
    EXPECT_NE(told.find("read again"), std::string::npos) << told;
    EXPECT_NE(told.find("Draw 436 of Thursday February 27, 1997, the draw you are entering, was "
                        "added by another program with 1 2 3 4 5. Your numbers (4 9 17 22 30) "
                        "are still selected; Save asks before it puts them in place of those."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("ave again"), std::string::npos) << told;
    ASSERT_EQ(Model().History().DrawCount(), 437);
    EXPECT_EQ(OnDisk(), Model().History());
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), 436);
    EXPECT_EQ(Model().Selection(), Selection({4, 9, 17, 22, 30}));

    // No: theirs stay, and so does the view with its numbers.
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0],
              "Another program added draw 436 of Thursday February 27, 1997 since you began: it "
              "holds 1 2 3 4 5.\n\nPut your numbers 4 9 17 22 30 in place of those?");
    ASSERT_TRUE(EntryOpen());
    EXPECT_EQ(OnDisk().Draw(436), theirs);
    EXPECT_EQ(OnDisk().DrawCount(), 437);

    // Yes: the view's numbers become draw 436, and nothing is added after it.
    m_answer = true;
    Click(entry, kSaveNewDataButton);
    EXPECT_EQ(m_questions.size(), 2u);
    EXPECT_FALSE(EntryOpen());
    ASSERT_EQ(OnDisk().DrawCount(), 437);
    EXPECT_EQ(OnDisk().Draw(436), (DrawRecord{{4, 9, 17, 22, 30}}));
    EXPECT_EQ(OnDisk(), Model().History());
}

// Another program corrects the draw being corrected: the save is refused with the draw's new
// numbers named, and the next Save asks before it overwrites them.
TEST_F(DrawEntrySaveTest, ACorrectionByAnotherProgramIsNamedAndSaveAsksBeforeOverwritingIt) {
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17, 12});
    const DrawRecord theirs{{10, 11, 12, 13, 14}};
    SqliteDrawStore other(m_file);
    DrawHistory otherHistory = *other.Load().history;
    ASSERT_TRUE(CommitDraw(other, otherHistory, 435, theirs, ChangeSource::CommandLine).Ok());

    Click(entry, kSaveNewDataButton);
    ASSERT_TRUE(EntryOpen());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("read again"), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[0].find("Draw 435 of Wednesday February 26, 1997, the draw you are "
                                "correcting, now holds 10 11 12 13 14."),
              std::string::npos)
        << m_reports[0];
    EXPECT_EQ(m_reports[0].find("ave again"), std::string::npos) << m_reports[0];
    EXPECT_EQ(OnDisk().Draw(435), theirs);
    EXPECT_EQ(Model().History().Draw(435), theirs);
    EXPECT_EQ(OnDisk(), Model().History());

    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0],
              "Another program changed draw 435 of Wednesday February 26, 1997 since you began: it "
              "holds 10 11 12 13 14.\n\nPut your numbers 8 12 27 30 35 in place of those?");
    EXPECT_EQ(OnDisk().Draw(435), theirs);
    m_answer = true;
    Click(entry, kSaveNewDataButton);
    EXPECT_FALSE(EntryOpen());
    EXPECT_EQ(OnDisk().Draw(435), (DrawRecord{{8, 12, 27, 30, 35}}));
}

class DrawEntryHistoryTest : public DrawEntrySaveTest {
  protected:
    // The stored history grown by these draws after the built-in ones, as the window reads it.
    void StartOnGrown(const std::vector<DrawRecord>& added) {
        DrawHistory history = *m_store->Load().history;
        for (const DrawRecord& draw : added) {
            ASSERT_TRUE(CommitDraw(*m_store, history, history.DrawCount(), draw).Ok());
        }
        HistoryLoad load = m_store->Load();
        ASSERT_TRUE(load.Ok()) << load.error;
        UseStore(*m_store, std::move(*load.history));
    }

    // Another program corrects draw `index`, as `kelvara set` does.
    void OtherProgramSets(DrawIndex index, const DrawRecord& draw) {
        SqliteDrawStore shell(m_file);
        DrawHistory history = *shell.Load().history;
        ASSERT_TRUE(CommitDraw(shell, history, index, draw, ChangeSource::CommandLine).Ok());
    }
};

// The case: numbers picked for draw 436, and `set 436` from a shell, seen by the
// window's check of the history before any Save: the view names the draw and its new numbers,
// says that it is the draw being corrected, and Save asks before it overwrites the shell's
// correction.
TEST_F(DrawEntryHistoryTest, TheShellsCorrectionOfTheEditedDrawIsToldAtOnceAndSaveAsks) {
    StartOnGrown({DrawRecord{{1, 2, 3, 4, 5}}});
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {1, 6});
    OtherProgramSets(436, DrawRecord{{7, 8, 9, 10, 11}});

    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0],
              "Another program changed the stored history, and it was read again. It holds 437 "
              "draws now. Draw 436 of Thursday February 27, 1997, the draw you are correcting, "
              "now holds 7 8 9 10 11. Your numbers (2 3 4 5 6) are still selected; Save asks "
              "before it puts them in place of those.");
    EXPECT_EQ(Model().Selection(), Selection({2, 3, 4, 5, 6}));
    // The entry view shows the numbers still being entered, its date unchanged.
    const QImage& image = Painted(entry);
    EXPECT_TRUE(BoxesShow(image, {2, 3, 4, 5, 6}));
    EXPECT_TRUE(ShowsText(image, 80, 33, "Thursday February 27, 1997", kYellow));

    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(EntryOpen());
    EXPECT_EQ(OnDisk().Draw(436), (DrawRecord{{7, 8, 9, 10, 11}}));
}

// The history file removed under the open window (rm history.sqlite3*) while the view enters
// the next new draw, 437: the window's check reads the store again, which gives the built-in
// history, and the view says that the file is gone, not that another program changed draws.
TEST_F(DrawEntryHistoryTest, TheRemovedFileIsToldAsGoneWithTheBuiltInHistoryShown) {
    StartOnGrown({DrawRecord{{1, 2, 3, 4, 5}}});
    HistoryWatch watch(*m_kv, std::chrono::hours(1));
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m_file + suffix);

    ASSERT_TRUE(watch.Check());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0],
              "The history file is gone: another program removed it, so the built-in history of "
              "436 draws is shown now, and the next save makes a new file from it. Draw 437 of "
              "Friday February 28, 1997, the draw you were entering, is gone. Your numbers (4 9 "
              "17 22 30) are still selected, now for the next new draw, draw 436 of Thursday "
              "February 27, 1997; Save asks before it stores them there.");
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_TRUE(ShowsText(Painted(entry), 80, 33, "Thursday February 27, 1997", kYellow));

    // Yes: a new file, the built-in history with the numbers as its next draw.
    m_answer = true;
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_FALSE(EntryOpen());
    ASSERT_EQ(OnDisk().DrawCount(), 437);
    EXPECT_EQ(OnDisk().Draw(436), (DrawRecord{{4, 9, 17, 22, 30}}));
}

// While the view corrects draw 437, another program corrects draw 436: in whichever order the
// window's check of the history and the Save come, the view's correction is stored at the first
// Save, without a question, and the other program's correction stays; the message of a check
// that comes first names the other draw and its numbers.
struct UnrelatedCase {
    const char* name;
    bool checkBeforeSave;
    friend void PrintTo(const UnrelatedCase& row, std::ostream* os) { *os << row.name; }
};

class UnrelatedChangeTest : public DrawEntryHistoryTest,
                            public ::testing::WithParamInterface<UnrelatedCase> {};

TEST_P(UnrelatedChangeTest, TheViewsCorrectionIsStoredAtTheFirstSave) {
    StartOnGrown({DrawRecord{{1, 2, 3, 4, 5}}, DrawRecord{{6, 7, 8, 9, 10}}});
    AnalyzerWindow& entry = OpenEntry(200);
    ASSERT_EQ(Model().CalendarCursor(), 437);
    Pick(entry, {6, 11});
    const DrawRecord theirs{{1, 2, 3, 4, 6}};
    OtherProgramSets(436, theirs);

    if (GetParam().checkBeforeSave) {
        ASSERT_TRUE(m_kv->ReloadChangedHistory());
        ASSERT_EQ(m_reports.size(), 1u);
        EXPECT_EQ(m_reports[0],
                  "Another program changed the stored history, and it was read again: draw 436 "
                  "of Thursday February 27, 1997 now holds 1 2 3 4 6. It holds 438 draws now. "
                  "Your numbers are still selected for draw 437 of Friday February 28, 1997.");
    }
    Click(entry, kSaveNewDataButton);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_FALSE(EntryOpen());
    const DrawHistory disk = OnDisk();
    EXPECT_EQ(disk.Draw(437), (DrawRecord{{7, 8, 9, 10, 11}}));
    EXPECT_EQ(disk.Draw(436), theirs);
    // The window shows what is stored, the other program's draw too, by the next check at
    // the latest.
    m_kv->ReloadChangedHistory();
    EXPECT_EQ(Model().History(), disk);
}

INSTANTIATE_TEST_SUITE_P(Orders, UnrelatedChangeTest,
                         ::testing::Values(UnrelatedCase{"SaveBeforeTheCheck", false},
                                           UnrelatedCase{"CheckBeforeTheSave", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// This fixture starts the shell without a store. The selection is valid, so the missing store
// alone stops the save, and the picks are kept.
TEST_F(DrawEntryViewTest, WithoutAStoreNothingIsSavedAndTheUserIsTold) {
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17, 12});
    Click(entry, kSaveNewDataButton);
    EXPECT_TRUE(EntryOpen());
    EXPECT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_EQ(Model().Selection(), Selection({8, 12, 27, 30, 35}));
}

struct FailureCase {
    const char* name;
    StoreStatus status;
    // 201 saves a new draw, 200 a correction of the newest one.
    int slot;
    friend void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.name; }
};

class DrawEntryFailureTest : public DrawEntryViewTest,
                             public ::testing::WithParamInterface<FailureCase> {
  protected:
    ScriptedStore m_store;
};

TEST_P(DrawEntryFailureTest, TheViewStaysOpenWithItsSelectionAndTheUserIsTold) {
    const FailureCase& c = GetParam();
    // The outcome is set before the shell gets the store, and every save in the test ends with it.
    m_store.outcome = {c.status, "history.sqlite3: the reason"};
    UseStore(m_store);
    AnalyzerWindow& entry = OpenEntry(c.slot);
    // Slot 201 starts empty and needs five picks. Slot 200 starts full, so dropping 17 and adding
    // 12 is enough for a valid selection that differs from the stored draw.
    const std::vector<int> picks =
        c.slot == 201 ? std::vector<int>{30, 4, 17, 9, 22} : std::vector<int>{17, 12};
    Pick(entry, picks);
    const EntrySelection picked = Model().Selection();
    Click(entry, kSaveNewDataButton);

    // One click makes one attempt; a failed save is not tried again without the user.
    EXPECT_EQ(m_store.calls, 1);
    ASSERT_TRUE(EntryOpen());
    EXPECT_EQ(Model().CurrentView(), ViewState::DrawEntry);
    EXPECT_EQ(Model().Selection(), picked);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("history.sqlite3: the reason"), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[0].find("not saved"), std::string::npos) << m_reports[0];
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_EQ(Model().Recent(), BuildRecentDraws(BuiltInHistory()));
    EXPECT_EQ(Model().EntryBaseCount(), 436);
    // 436 for slot 201 and 435 for slot 200: the failed save has not moved the view to another
    // draw.
    EXPECT_EQ(Model().CalendarCursor(), 436 - 201 + c.slot);
    // The view still shows the picked numbers as valid, ready to be saved again.
    const QImage& image = Repainted(entry);
    EXPECT_EQ(MarkedNumbers(image).size(), 5u);
    EXPECT_TRUE(ShowsText(image, 54, 114, kValid, kBlue));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DrawEntryFailureTest,
    ::testing::Values(FailureCase{"NewDrawNotWritten", StoreStatus::Failed, 201},
                      FailureCase{"CorrectionNotWritten", StoreStatus::Failed, 200},
                      FailureCase{"StoringIsOff", StoreStatus::Refused, 201}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawEntryViewTest, AChangeByAnotherProgramReloadsTheHistoryAndSaysSo) {
    // The other program added draw 436 meanwhile.
    ScriptedStore store;
    store.outcome = {StoreStatus::Changed, "history.sqlite3: another program changed the history"};
    store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}});
    UseStore(store);
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    Click(entry, kSaveNewDataButton);

    ASSERT_TRUE(EntryOpen());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("another program changed the history"), std::string::npos);
    EXPECT_NE(m_reports[0].find("read again"), std::string::npos) << m_reports[0];
    EXPECT_EQ(Model().History(), *store.onDisk);
    EXPECT_EQ(Model().Recent(), BuildRecentDraws(*store.onDisk));
    EXPECT_EQ(Model().Selection(), Selection({4, 9, 17, 22, 30}));
    // The draw of the date the numbers were for, now the other program's.
    EXPECT_EQ(Model().EntryBaseCount(), 437);
    EXPECT_EQ(Model().EntrySlot(), 200);
    EXPECT_EQ(Model().CalendarCursor(), 436);
    EXPECT_TRUE(Model().EditedDrawChanged());
}

// The stored history shortened by another program (an import of fewer draws) while the view
// enters the next new draw: the numbers are now for the next new draw of the shorter history,
// whose shorter date covers the longer one shown before: nothing of "Thursday February 27,
// 1997" is left beside "Sunday February 23, 1997".
TEST_F(DrawEntryViewTest, AShortenedHistoryMovesTheNewDrawAndItsDateCoversTheOldOne) {
    ScriptedStore store;
    std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
    archive.resize(432);
    store.onDisk = DrawHistory::FromArchive(archive);
    store.changed = true;
    UseStore(store);
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    ASSERT_TRUE(m_kv->ReloadChangedHistory());
    EXPECT_EQ(Model().CalendarCursor(), 432);
    EXPECT_EQ(Model().EntrySlot(), 201);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0],
              "Another program changed the stored history, and it was read again: draws 432 to "
              "435 are gone. It holds 432 draws now. Draw 436 of Thursday February 27, 1997, the "
              "draw you were entering, is gone. Your numbers (4 9 17 22 30) are still selected, "
              "now for the next new draw, draw 432 of Sunday February 23, 1997; Save asks before "
              "it stores them there.");
    EXPECT_TRUE(ShowsText(Painted(entry), 80, 33, "Sunday February 23, 1997", kYellow,
                          TextWidthOf("Thursday February 27, 1997")));
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0],
              "The draw you began with, draw 436 of Thursday February 27, 1997, is gone.\n\n"
              "Store your numbers 4 9 17 22 30 as the next new draw, draw 432 of Sunday "
              "February 23, 1997?");
    EXPECT_EQ(store.calls, 0);
}

TEST_F(DrawEntryViewTest, AfterAReloadACorrectionStaysOnItsDraw) {
    ScriptedStore store;
    store.outcome = {StoreStatus::Changed, "history.sqlite3: another program changed the history"};
    store.onDisk = BuiltInPlus({DrawRecord{{1, 2, 3, 4, 5}}, DrawRecord{{6, 7, 8, 9, 10}}});
    UseStore(store);
    AnalyzerWindow& entry = OpenEntry(200);
    Pick(entry, {17, 12});
    Click(entry, kSaveNewDataButton);

    ASSERT_TRUE(EntryOpen());
    EXPECT_EQ(Model().History().DrawCount(), 438);
    EXPECT_EQ(Model().CalendarCursor(), 435);
    // The cursor stays on draw 435 while the count grows by two, so the slot gives way: 435 - 438
    // + 201 = 198. Keeping slot 200 would have moved the correction to draw 437.
    EXPECT_EQ(Model().EntrySlot(), 198);
    EXPECT_EQ(Model().CalendarCursor(), Model().EntryBaseCount() - 201 + Model().EntrySlot());
    EXPECT_EQ(Model().Selection(), Selection({8, 12, 27, 30, 35}));
}

// The store reports a change but onDisk is left unset, so there is no history to read back. The
// model keeps the one it has, and the message differs from that of a reload that worked.
TEST_F(DrawEntryViewTest, AReloadThatFailsKeepsTheHistoryInMemory) {
    ScriptedStore store;
    store.outcome = {StoreStatus::Changed, "history.sqlite3: another program changed the history"};
    UseStore(store);
    AnalyzerWindow& entry = OpenEntry(201);
    Pick(entry, {30, 4, 17, 9, 22});
    Click(entry, kSaveNewDataButton);

    ASSERT_TRUE(EntryOpen());
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("could not be read again"), std::string::npos) << m_reports[0];
    EXPECT_EQ(Model().History(), BuiltInHistory());
    EXPECT_EQ(Model().EntrySlot(), 201);
}

}  // namespace
}  // namespace kelvara::test_support
