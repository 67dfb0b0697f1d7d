// The stored history's versions: its application id, the CHECK constraints, each draw's date,
// the corrections journal, and the upgrade of a version 1 file on its first change (the ticket
// tables of version 3: ticket_store_test.cpp).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::LoadOk;
using test_support::MakeDatabase;
using test_support::ReadBytes;
using test_support::SeededDraw;
using test_support::TempFolder;

// Reads the first column of the first row as an integer, on a read-only connection of its own, so
// the answer comes from the file and not from the store under test. It is -1 when the statement
// gives no row.
int Pragma(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// SQL's result code on the file, without failing the test on an error.
int Try(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // sqlite3_exec stops at the first statement that fails and returns its code. Extended result
    // codes are off on a new connection, so a broken CHECK or NOT NULL gives plain
    // SQLITE_CONSTRAINT.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
}

TEST(StoreVersion, ANewHistoryCarriesThisProgramsApplicationIdAndVersion3) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    // The built-in history ends at index 435, so 436 appends a draw, and this first change writes
    // the file that the checks below read.
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    // "KLVA" as a big-endian number, as `file` shows it.
    EXPECT_EQ(Pragma(file, "PRAGMA application_id"), 0x4B4C5641);
    EXPECT_EQ(Pragma(file, "PRAGMA user_version"), 3);
    // The header bytes that `file` reads: application id at offset 68, user version at 60.
    const std::string bytes = ReadBytes(file);
    // The four bytes at offset 68 end at 72, and substr would throw on a file shorter than its
    // start, so the length is settled first.
    ASSERT_GT(bytes.size(), 72u);
    EXPECT_EQ(bytes.substr(68, 4), "KLVA");
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first one and be empty.
    EXPECT_EQ(bytes.substr(60, 4), std::string("\0\0\0\3", 4));
}

struct BadRowCase {
    const char* name;
    const char* values;  // idx, day, n1..n5 of a row written past the checks of this program
};

class ConstraintTest : public testing::TestWithParam<BadRowCase> {};

// Writes each bad row through a plain connection, where only the table's own constraints can stop
// it, then loads the file to see that the draws are as before.
TEST_P(ConstraintTest, TheFileItselfRefusesARowThatIsNoDraw) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    // The columns are named, so the values of a case follow this order and not the order in which
    // the table declares them.
    EXPECT_EQ(Try(file, std::string("INSERT INTO draws(idx, day, n1, n2, n3, n4, n5) VALUES (") +
                            GetParam().values + ")"),
              SQLITE_CONSTRAINT);
    // CommitDraw has also put draw 436 into the history in memory, so the two agree only if the
    // refused row left no trace.
    EXPECT_EQ(LoadOk(file), history);
}

// Index 437 is the next free one, so the rows that use it cannot fail on a taken key, and what is
// left to refuse is the fault in the case's name. The repeated number is tried both far apart (n1
// and n5) and side by side (n4 and n5), since a check of neighbours alone would miss the first.
// SQLite keeps 'x' as text even in an INTEGER column, so the text has to be refused by a
// constraint.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConstraintTest,
    testing::Values(BadRowCase{"number_36", "437, '2030-01-01', 1, 2, 3, 4, 36"},
                    BadRowCase{"number_0", "437, '2030-01-01', 0, 2, 3, 4, 5"},
                    BadRowCase{"repeated_number", "437, '2030-01-01', 1, 2, 3, 4, 1"},
                    BadRowCase{"last_two_equal", "437, '2030-01-01', 1, 2, 3, 5, 5"},
                    BadRowCase{"negative_index", "-1, '2030-01-01', 1, 2, 3, 4, 5"},
                    BadRowCase{"day_not_iso", "437, '01/01/2030', 1, 2, 3, 4, 5"},
                    BadRowCase{"no_day", "437, NULL, 1, 2, 3, 4, 5"},
                    BadRowCase{"text_number", "437, '2030-01-01', 1, 2, 3, 4, 'x'"}),
    [](const testing::TestParamInfo<BadRowCase>& info) { return info.param.name; });

TEST(StoreVersion, DatesAsTheyHappenedAreKeptAndReadBack) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    // Four days later than the schedule's day, so a store that worked the date out from the index
    // instead of keeping it would be caught.
    const DrawDate moved = *MakeDrawDate(1997, 3, 3);  // the schedule says 1997-02-27
    ASSERT_TRUE(
        CommitDraw(store, history, 436, SeededDraw(1), ChangeSource::CommandLine, moved).Ok());
    const DrawHistory loaded = LoadOk(file);
    EXPECT_EQ(loaded.DateOf(436), moved);
    EXPECT_FALSE(loaded.FollowsSchedule());
    // One moved date leaves the dates of the draws before it on the schedule.
    EXPECT_EQ(loaded.DateOf(435), DrawCalendar(435));

    // A date not after the newest is refused and nothing is written.
    DrawHistory again = loaded;
    // Draw 437 is offered the day that draw 436 already has: equal dates are refused too, not just
    // earlier ones. The commit gets a copy of the history, so that the loaded one stays as the
    // measure for the file.
    const StoreOutcome same =
        CommitDraw(store, again, 437, SeededDraw(2), ChangeSource::CommandLine, moved);
    EXPECT_EQ(same.status, StoreStatus::Refused);
    EXPECT_EQ(LoadOk(file), loaded);
}

TEST(StoreVersion, ADateOutOfOrderInTheFileIsNamedWithItsRow) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    // The new day is one before that of draw 435, 1997-02-26. It is a well-formed date, so the row
    // passes its own constraints and the update succeeds; the fault shows only beside the row
    // before it, which is what the load compares.
    ASSERT_EQ(Try(file, "UPDATE draws SET day = '1997-02-25' WHERE idx = 436"), SQLITE_OK);
    SqliteDrawStore reader(file);
    const HistoryLoad load = reader.Load();
    ASSERT_FALSE(load.Ok());
    // The message counts rows from 1 and indices from 0, so index 436 is row 437.
    EXPECT_NE(load.error.find("row 437 (index 436): date 1997-02-25 is not after"),
              std::string::npos)
        << load.error;
}

// Makes two corrections and one addition, checks their journal entries in the order they were
// made, then undoes them one by one until the built-in history is back and a further undo is
// refused.
TEST(StoreJournal, ChangesAreJournalledAndUndoneNewestFirst) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    const DrawHistory builtIn = history;
    const DrawRecord original435 = history.Draw(435);
    const DrawRecord original400 = history.Draw(400);
    const DrawRecord first{{1, 2, 3, 4, 5}};
    const DrawRecord later{{6, 7, 8, 9, 10}};
    const DrawRecord added = SeededDraw(3);
    // Draw 435 is corrected before draw 400, so the order of the changes differs from the order of
    // the indices, and an undo that went by index would be caught.
    ASSERT_TRUE(CommitDraw(store, history, 435, first, ChangeSource::CommandLine).Ok());
    ASSERT_TRUE(CommitDraw(store, history, 400, later, ChangeSource::Window).Ok());
    ASSERT_TRUE(CommitDraw(store, history, 436, added).Ok());

    std::string error;
    auto entries = store.Corrections(error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].index, 435);
    EXPECT_EQ((*entries)[0].old, original435);
    EXPECT_EQ((*entries)[0].replacement, first);
    EXPECT_EQ((*entries)[0].source, ChangeSource::CommandLine);
    EXPECT_EQ((*entries)[0].kind, JournalKind::Correction);
    EXPECT_EQ((*entries)[1].index, 400);
    EXPECT_EQ((*entries)[1].source, ChangeSource::Window);
    // Twenty characters with a Z at the end is the length of a UTC time to the second, such as
    // 1997-02-26T20:00:00Z.
    EXPECT_EQ((*entries)[1].at.size(), 20u) << (*entries)[1].at;
    EXPECT_EQ((*entries)[1].at.back(), 'Z');
    // An appended draw is journalled from the empty record of the next draw.
    EXPECT_EQ((*entries)[2].index, 436);
    EXPECT_EQ((*entries)[2].kind, JournalKind::Addition);
    EXPECT_EQ((*entries)[2].old, DrawRecord{});
    EXPECT_EQ((*entries)[2].replacement, added);

    // Undo takes away the added draw first, then the later correction, then the earlier one.
    const UndoOutcome removal = store.UndoNewestChange();
    ASSERT_TRUE(removal.outcome.Ok()) << removal.outcome.reason;
    EXPECT_EQ(removal.undone.kind, JournalKind::Addition);
    EXPECT_EQ(removal.undone.index, 436);
    // The expected history is built from the untouched copy with both corrections applied, so it
    // also shows that taking away draw 436 left them in place.
    DrawHistory expected = builtIn;
    expected.ReplaceDraw(435, first);
    expected.ReplaceDraw(400, later);
    EXPECT_EQ(LoadOk(file), expected);
    // The pairs stand in the order of undoing: 400 was corrected last, so its old numbers come
    // back first.
    for (const auto& [index, restored] :
         {std::pair{400, original400}, std::pair{435, original435}}) {
        const UndoOutcome undo = store.UndoNewestChange();
        ASSERT_TRUE(undo.outcome.Ok()) << undo.outcome.reason;
        ASSERT_EQ(undo.undone.index, index);
        EXPECT_EQ(LoadOk(file).Draw(index), restored);
    }
    EXPECT_EQ(LoadOk(file), builtIn);
    // The journal is not empty here, but the entries that the undoing wrote do not count as
    // changes to undo; otherwise this call would bring draw 435's correction back.
    const UndoOutcome none = store.UndoNewestChange();
    EXPECT_EQ(none.outcome.status, StoreStatus::Refused);
    EXPECT_NE(none.outcome.reason.find("the journal holds no change to undo; nothing was changed"),
              std::string::npos)
        << none.outcome.reason;
    entries = store.Corrections(error);
    // Three changes and three undos make six: an undo adds an entry of its own and keeps the one
    // it reverses.
    ASSERT_EQ(entries->size(), 6u);
    EXPECT_EQ((*entries)[3].source, ChangeSource::Undo);
    EXPECT_EQ((*entries)[3].kind, JournalKind::Removal);
    EXPECT_EQ((*entries)[3].old, added);
    // The link goes by the id of the reversed entry, here the addition of draw 436.
    EXPECT_EQ((*entries)[3].undoes, (*entries)[2].id);
    EXPECT_EQ((*entries)[4].kind, JournalKind::Correction);
    // The undo of a correction is journalled as a correction with the two records swapped: from
    // the later numbers back to the original ones.
    EXPECT_EQ((*entries)[4].old, later);
    EXPECT_EQ((*entries)[4].replacement, original400);
}

// A failure of the journal's insert, injected as SQLite lets a program refuse a statement:
// every connection opened meanwhile (SQLite's automatic extensions run on each) gets an
// authorizer that refuses writing into the corrections table.
class JournalRefused {
  public:
    // The registration holds for the whole process, so the destructor has to take it back, or the
    // connections of later tests would be refused as well.
    JournalRefused() { EXPECT_EQ(sqlite3_auto_extension(Entry()), SQLITE_OK); }
    ~JournalRefused() { sqlite3_cancel_auto_extension(Entry()); }
    // A copy would cancel the registration in its own destructor while the first object still
    // relies on it.
    JournalRefused(const JournalRefused&) = delete;
    JournalRefused& operator=(const JournalRefused&) = delete;

  private:
    static int Refuse(void*, int action, const char* table, const char*, const char*, const char*) {
        // SQLite passes a null name for some actions, and making a string from null is undefined,
        // so the null test comes first.
        const bool journal = table != nullptr && std::string(table) == "corrections";
        // Denying makes the statement fail when it is prepared. Reads and writes to other tables
        // go on, so the change gets as far as its journal entry.
        return action == SQLITE_INSERT && journal ? SQLITE_DENY : SQLITE_OK;
    }
    static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
        // The result goes back to SQLite, which fails the opening of the connection if it is not
        // SQLITE_OK.
        return sqlite3_set_authorizer(db, Refuse, nullptr);
    }
    // SQLite takes extension entry points as plain void functions and casts them back before the
    // call. Registering and cancelling must pass the same pointer, so both get it here.
    static void (*Entry())() { return reinterpret_cast<void (*)()>(&Install); }
};

TEST(StoreJournal, AChangeThatTheJournalDoesNotTakeIsNotStored) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    // The file is written before the refusal starts, so the commits below change a stored history
    // and do not have to create one.
    ASSERT_TRUE(store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok());
    DrawHistory history = *store.Load().history;
    std::string error;
    const auto before = store.Corrections(error);
    ASSERT_TRUE(before) << error;
    {
        // Automatic extensions run only when a connection is opened, so the refusal reaches this
        // older store object because it opens one for the change. The block ends the refusal
        // before the file is read again.
        const JournalRefused refused;
        const StoreOutcome corrected =
            CommitDraw(store, history, 435, DrawRecord{{1, 2, 3, 4, 5}}, ChangeSource::CommandLine);
        EXPECT_EQ(corrected.status, StoreStatus::Failed);
        EXPECT_NE(corrected.reason.find("cannot journal the correction of draw 435"),
                  std::string::npos)
            << corrected.reason;
        // The appended draw takes the other path, with a message of its own, and has to be rolled
        // back just as the correction was.
        const StoreOutcome appended = CommitDraw(store, history, 436, SeededDraw(1));
        EXPECT_EQ(appended.status, StoreStatus::Failed);
        EXPECT_NE(appended.reason.find("cannot journal the new draw 436"), std::string::npos)
            << appended.reason;
        EXPECT_EQ(history, BuiltInHistory()) << "the history in memory is left as it was";
    }
    EXPECT_EQ(LoadOk(file), BuiltInHistory());
    const auto after = store.Corrections(error);
    ASSERT_TRUE(after) << error;
    // The count is compared with the one from before, so the test does not depend on whether
    // replacing the history writes entries.
    EXPECT_EQ(after->size(), before->size());
}

// The store itself keeps the dates increasing, whatever its caller checked: an appended draw
// on the newest draw's day, or before it, is refused and nothing is written.
struct AppendDateCase {
    const char* name;
    int daysAfterNewest;
    StoreStatus status;
    // Googletest finds this by argument lookup and prints the case's name in a failure; without
    // it, it would print the bytes of the struct.
    friend void PrintTo(const AppendDateCase& row, std::ostream* os) { *os << row.name; }
};

class AppendDateTest : public testing::TestWithParam<AppendDateCase> {};

TEST_P(AppendDateTest, TheStoreRefusesADateNotAfterTheNewestDraws) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok());
    ASSERT_TRUE(store.Load().Ok());
    const DrawDate newest = BuiltInHistory().DateOf(435);  // Wednesday February 26, 1997
    // Counting in day numbers carries over the end of a month: offsets -1, 0 and 1 from 1997-02-26
    // give February 25, 26 and 27.
    const DrawDate date = DateOfDayNumber(DayNumber(newest) + GetParam().daysAfterNewest);
    // The change is built by hand and given straight to StoreDraw, so a refusal comes from the
    // store and not from CommitDraw.
    const DrawChange change{436, SeededDraw(1), 436, {}, ChangeSource::CommandLine, date};
    const StoreOutcome outcome = store.StoreDraw(change);
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.reason;
    const DrawHistory stored = LoadOk(file);
    if (GetParam().status == StoreStatus::Stored) {
        // Indices 0 to 435 are 436 draws, and the new one makes 437. The check is fatal because
        // DateOf(436) below needs that draw to be there.
        ASSERT_EQ(stored.DrawCount(), 437);
        EXPECT_EQ(stored.DateOf(436), date);
    } else {
        EXPECT_NE(outcome.reason.find("is not after the newest draw's date 1997-02-26"),
                  std::string::npos)
            << outcome.reason;
        EXPECT_EQ(stored, BuiltInHistory());
    }
}

// Offsets -1, 0 and 1 stand on both sides of the limit and on it, so a comparison that let equal
// dates through would fail. The lambda's names become part of the test names, which have to be
// unique.
INSTANTIATE_TEST_SUITE_P(Dates, AppendDateTest,
                         testing::Values(AppendDateCase{"TheNewestDrawsDay", 0,
                                                        StoreStatus::Refused},
                                         AppendDateCase{"TheDayBefore", -1, StoreStatus::Refused},
                                         AppendDateCase{"TheDayAfter", 1, StoreStatus::Stored}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreUpgrade, AVersion1FileIsReadAsItIsAndUpgradedByItsFirstChange) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const DrawHistory builtIn = BuiltInHistory();
    MakeDatabase(file, builtIn.DrawArchive());
    // The whole file is kept as bytes, so that even a changed version number in the header would
    // show after the reads below.
    const std::string before = ReadBytes(file);

    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(*load.history, builtIn);
    std::string error;
    // A version 1 file has no journal table, and reading it gives an empty list and not an error.
    EXPECT_TRUE(store.Corrections(error)->empty());
    EXPECT_EQ(ReadBytes(file), before) << "reading changed the file";
    EXPECT_FALSE(fs::exists(store.UpgradeBackupFile(1)));

    DrawHistory history = std::move(*load.history);
    const DrawRecord corrected{{1, 2, 3, 4, 5}};
    ASSERT_TRUE(CommitDraw(store, history, 435, corrected, ChangeSource::CommandLine).Ok());
    // Straight to the newest version in the one transaction: no copy of a version 2 between.
    EXPECT_EQ(Pragma(file, "PRAGMA user_version"), 3);
    EXPECT_FALSE(fs::exists(store.UpgradeBackupFile(2)));
    EXPECT_EQ(Pragma(file, "PRAGMA application_id"), kStoreApplicationId);
    const DrawHistory upgraded = LoadOk(file);
    // A version 1 row holds no date, so the upgrade fills in the schedule's day for each draw; the
    // two checks below rest on that.
    EXPECT_EQ(upgraded, history);
    EXPECT_TRUE(upgraded.FollowsSchedule());
    EXPECT_EQ(upgraded.DateOf(0), DrawCalendar(0));
    // The one entry is the correction itself: the upgrade writes none of its own.
    EXPECT_EQ(store.Corrections(error)->size(), 1u);
    // The copy beside it is the version 1 file as it was.
    ASSERT_TRUE(fs::exists(store.UpgradeBackupFile(1)));
    EXPECT_EQ(Pragma(store.UpgradeBackupFile(1), "PRAGMA user_version"), 1);
    // The copy still has draw 435 as it was before the correction, so it was taken before the
    // change.
    EXPECT_EQ(LoadOk(store.UpgradeBackupFile(1)), builtIn);
}

struct RecentCase {
    const char* name;
    const char* sql;      // what is done to a stored history of 500 draws; empty: nothing
    const char* refusal;  // empty when the newest 200 draws are read as the whole load gives them
};

class RecentLoadTest : public testing::TestWithParam<RecentCase> {};

TEST_P(RecentLoadTest, ReadsTheNewestDrawsAloneAndChecksTheWholeFilesRange) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    std::vector<DrawRecord> archive;
    // The index serves as the seed, so the archive is the same on each run. Of indices 0 to 499,
    // the newest 200 are 300 to 499.
    for (unsigned d = 0; d < 500; ++d) archive.push_back(SeededDraw(d));
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.ReplaceHistory(archive).Ok());
    // The cases hold C strings, so the first character tells whether there is one; comparing the
    // pointers would not.
    if (*GetParam().sql != '\0') {
        ASSERT_EQ(Try(file, GetParam().sql), SQLITE_OK);
    }

    SqliteDrawStore reader(file);
    const RecentLoad recent = reader.LoadRecent();
    if (*GetParam().refusal == '\0') {
        ASSERT_TRUE(recent.Ok()) << recent.error;
        EXPECT_EQ(recent.drawCount, 500);
        // The short read has to give the same as a full load cut down to its newest draws, dates
        // included if the recent draws compare them.
        EXPECT_EQ(*recent.draws, BuildRecentDraws(LoadOk(file)));
    } else {
        EXPECT_FALSE(recent.Ok());
        EXPECT_NE(recent.error.find(GetParam().refusal), std::string::npos) << recent.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecentLoadTest,
    testing::Values(
        RecentCase{"sound", "", ""},
        RecentCase{"gap_among_the_old_draws", "DELETE FROM draws WHERE idx = 10",
                   "the indices do not run from 0 to 498 without a gap"},
        RecentCase{"gap_at_the_start", "DELETE FROM draws WHERE idx = 0",
                   "(they run from 1 to 499)"},
        RecentCase{"bad_number_among_the_newest",
                   "PRAGMA ignore_check_constraints=1; UPDATE draws SET n5 = 36 WHERE idx = 400",
                   "row 401 (index 400): number 36 is outside 1 to 35"},
        RecentCase{"first_of_the_newest_on_the_day_before_it",
                   "UPDATE draws SET day = (SELECT day FROM draws WHERE idx = 299) "
                   "WHERE idx = 300",
                   "row 301 (index 300): date 1996-09-20 is not after"},
        RecentCase{"date_out_of_order_among_the_newest",
                   "UPDATE draws SET day = '1990-01-01' WHERE idx = 450",
                   "row 451 (index 450): date 1990-01-01 is not after"}),
    [](const testing::TestParamInfo<RecentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kelvara
