// The journal and the schema as history log and history undo meet them: a file whose version
// or id is not this program's refused as its load refuses it, damaged entries named, an import
// of an earlier release (with no entry of its own) still ending the journal's era, version 2
// tables made otherwise never written into, and the days a draw may fall on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <regex>
#include <string>

#include "history/builtin_history.h"
#include "history/draw_date_range.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::LoadOk;
using test_support::ReadBytes;
using test_support::RunSql;
using test_support::SeededDraw;
using test_support::TempFolder;

// A stored built-in history with draw 435 corrected to 1 2 3 4 5 (journal entry 1).
DrawHistory MakeCorrected(const fs::path& file) {
    // No file exists yet in the callers' fresh folders, so the load hands back the built-in
    // history; the commit after it is what creates the file.
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    // Draws are counted from 0 and the built-in history holds 436, so 435 is the last one: the
    // commit replaces a draw and writes a journal entry, it does not append. The commit also
    // changes `history` itself, which is why callers can compare the returned value with a later
    // load.
    EXPECT_TRUE(
        CommitDraw(store, history, 435, DrawRecord{{1, 2, 3, 4, 5}}, ChangeSource::CommandLine)
            .Ok());
    return history;
}

// ---- files history log must refuse -------------------------------------------------------

struct RefusedFileCase {
    const char* name;
    // Run after the store that made the file is gone, so the next store meets the change on
    // opening.
    const char* sql;  // what makes the stored history one this program does not read
    // A fragment of the load's error, looked for anywhere in it.
    const char* said;
    // Found by GoogleTest through argument-dependent lookup; without it a failing case would be
    // printed as the raw bytes of its pointers.
    friend void PrintTo(const RefusedFileCase& row, std::ostream* os) { *os << row.name; }
};

class RefusedJournal : public testing::TestWithParam<RefusedFileCase> {};

TEST_P(RefusedJournal, IsRefusedInTheWordsOfTheLoad) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeCorrected(file);
    // Only the file header changes here: the tables and their rows stay sound, so the refusal can
    // come from the version or the id alone.
    RunSql(file, GetParam().sql);
    SqliteDrawStore store(file);
    const HistoryLoad load = store.Load();
    ASSERT_FALSE(load.Ok());
    EXPECT_NE(load.error.find(GetParam().said), std::string::npos) << load.error;
    std::string error;
    EXPECT_FALSE(store.Corrections(error));
    // Equal, not merely similar: a reader of the journal gets the very text the load gave, file
    // name included. The same holds for the two calls below.
    EXPECT_EQ(error, load.error);
    EXPECT_FALSE(store.Imports(error));
    EXPECT_EQ(error, load.error);
    EXPECT_FALSE(store.NewestUndoable(error));
    EXPECT_EQ(error, load.error);
}

// A version above the newest and a foreign id are refused as such. 0 is what SQLite reports for a
// database in which no version was ever set, so it gets words of its own.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedJournal,
    testing::Values(RefusedFileCase{"NewerVersion", "PRAGMA user_version=4",
                                    "has schema version 4, newer than this program"},
                    RefusedFileCase{"ForeignApplicationId", "PRAGMA application_id=7",
                                    "its application id is not this program's"},
                    RefusedFileCase{"NoVersion", "PRAGMA user_version=0",
                                    "it has no schema version"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- damaged entries ---------------------------------------------------------------------

struct DamagedEntryCase {
    const char* name;
    // Spliced between SET and WHERE, so it must be a valid SQL assignment, or several with commas
    // between them.
    const char* set;  // the columns of journal entry 1 as another program left them
    // The end of the message; the test puts the entry and its draw in front of it.
    const char* said;
    friend void PrintTo(const DamagedEntryCase& row, std::ostream* os) { *os << row.name; }
};

class DamagedEntry : public testing::TestWithParam<DamagedEntryCase> {};

// Never shown as another number (300 as 44), never undone: the entry is named.
TEST_P(DamagedEntry, IsNamedByLogAndUndo) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const DrawHistory corrected = MakeCorrected(file);
    // SQLite keeps what it is given here: 300 fits an INTEGER column, and a text such as 'x' that
    // cannot be turned into a number stays text. The damage is therefore really in the row when
    // the journal is read.
    RunSql(file, std::string("UPDATE corrections SET ") + GetParam().set + " WHERE id = 1");
    const std::string said =
        std::string("the corrections journal is damaged: entry 1 (draw 435): ") + GetParam().said;
    SqliteDrawStore store(file);
    std::string error;
    EXPECT_FALSE(store.Corrections(error));
    // The log's error is compared whole, while the undo's reason below need only contain the same
    // words.
    EXPECT_EQ(error, file.string() + ": " + said);
    const UndoOutcome undo = store.UndoNewestChange();
    EXPECT_FALSE(undo.outcome.Ok());
    EXPECT_NE(undo.outcome.reason.find(said), std::string::npos) << undo.outcome.reason;
    // The damage is confined to the journal: the draws still load, with the correction in place,
    // which also shows that the failed undo put nothing back.
    EXPECT_EQ(LoadOk(file), corrected);
}

// Entry 1 holds the new numbers 1 2 3 4 5. Setting new1 to 2 makes them 2 2 3 4 5, a repeat with
// every number in range; setting new3 to 0 makes them 1 2 0 4 5, which has its own message instead
// of the range one. The last case leaves the numbers alone and changes only the kind of entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedEntry,
    testing::Values(
        DamagedEntryCase{"AboveByte", "old1 = 300", "number 300 is outside 1 to 35"},
        DamagedEntryCase{"OutsideTheNumbers", "new5 = 36", "number 36 is outside 1 to 35"},
        DamagedEntryCase{"Negative", "old2 = -1", "number -1 is outside 1 to 35"},
        DamagedEntryCase{"Repeated", "new1 = 2", "number 2 appears twice"},
        DamagedEntryCase{"ZeroBesideNumbers", "new3 = 0", "a number 0 stands beside other numbers"},
        DamagedEntryCase{"Text", "old4 = 'x'", "old4 is not a whole number"},
        DamagedEntryCase{"UndoOfNothing", "source = 'undo'", "an undo that names no entry"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the journal's eras ------------------------------------------------------------------

struct EraCase {
    const char* name;
    // Written into the SQL as it stands, in the same UTC form as the correction's time.
    const char* importAt;  // an import recorded by an earlier release, with no entry of its own
    bool undone;           // whether undo takes back the correction made at 2020-01-01T12:00:00Z
    friend void PrintTo(const EraCase& row, std::ostream* os) { *os << row.name; }
};

class EarlierReleasesImport : public testing::TestWithParam<EraCase> {};

TEST_P(EarlierReleasesImport, EndsTheEraByItsTime) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeCorrected(file);
    // The correction's time is pinned first, so that the comparison does not depend on the clock.
    // The import then goes into `imports` only; with no row in `corrections`, its time is all that
    // can place it among the changes.
    RunSql(file, std::string("UPDATE corrections SET at = '2020-01-01T12:00:00Z';"
                             "INSERT INTO imports(file, sha256, at, lines, draws, off_schedule) "
                             "VALUES ('old.csv', '00', '") +
                     GetParam().importAt + "', 436, 436, 0)");
    SqliteDrawStore store(file);
    const UndoOutcome undo = store.UndoNewestChange();
    if (GetParam().undone) {
        EXPECT_TRUE(undo.outcome.Ok()) << undo.outcome.reason;
        // The correction was the only change, so taking it back gives the built-in draws again.
        EXPECT_EQ(LoadOk(file), BuiltInHistory());
    } else {
        // Refused, not Failed: the undo is declined by rule, and the reason names the import and
        // its time.
        EXPECT_EQ(undo.outcome.status, StoreStatus::Refused);
        EXPECT_NE(undo.outcome.reason.find(std::string("(an import) at ") + GetParam().importAt),
                  std::string::npos)
            << undo.outcome.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Imports, EarlierReleasesImport,
    testing::Values(EraCase{"AnHourLater", "2020-01-01T13:00:00Z", false},
                    EraCase{"AnHourEarlier", "2020-01-01T11:00:00Z", true},
                    // Not told apart: what may have come before it is never undone.
                    EraCase{"InTheSameSecond", "2020-01-01T12:00:00Z", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An import of this release has an entry of its own: a change in its second is told apart.
TEST(JournalEras, AnImportsOwnEntryOrdersWhatShareItsSecond) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeCorrected(file);
    SqliteDrawStore store(file);
    // An import of the same draws the program starts with, so it also puts draw 435 back to its
    // built-in numbers.
    ASSERT_TRUE(store.ReplaceHistory(BuiltInHistory(), ImportFile{"new.csv", "00", 436, 0}).Ok());
    // Loaded anew because the import replaced the stored draws; the next commit must start from
    // them.
    DrawHistory history = *store.Load().history;
    const DrawRecord after{{6, 7, 8, 9, 10}};
    ASSERT_TRUE(CommitDraw(store, history, 400, after, ChangeSource::CommandLine).Ok());
    // With every time made equal, only the order of the journal's entries can tell that the change
    // to draw 400 came after the import.
    RunSql(file,
           "UPDATE corrections SET at = '2020-01-01T12:00:00Z';"
           "UPDATE imports SET at = '2020-01-01T12:00:00Z'");
    const UndoOutcome undo = store.UndoNewestChange();
    ASSERT_TRUE(undo.outcome.Ok()) << undo.outcome.reason;
    EXPECT_EQ(undo.undone.index, 400);
    // The only change left to undo is the correction of draw 435, which lies before the import's
    // entry, so the undo stops there.
    const UndoOutcome next = store.UndoNewestChange();
    EXPECT_EQ(next.outcome.status, StoreStatus::Refused);
    EXPECT_EQ(LoadOk(file), BuiltInHistory());
    std::string error;
    const auto entries = store.Corrections(error);
    ASSERT_TRUE(entries) << error;
    // Oldest first: the correction of 435, the start of the import, the change to 400, and the
    // undo of it. The refused second undo adds no entry.
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ((*entries)[1].kind, JournalKind::ImportStart);
    EXPECT_EQ((*entries)[1].index, 436);
}

// ---- version 2 tables made otherwise -----------------------------------------------------

struct TableShapeCase {
    const char* name;
    // Points into a string that must outlive the tests; the cases take c_str() of constants at
    // namespace scope.
    const char* sql;    // remakes a table of a sound version 2 history, its rows kept
    const char* table;  // the table found at fault; empty: one this program writes into
    friend void PrintTo(const TableShapeCase& row, std::ostream* os) { *os << row.name; }
};

class MadeOtherwise : public testing::TestWithParam<TableShapeCase> {};

TEST_P(MadeOtherwise, IsReadWhereItsRowsCheckOutButNeverWrittenInto) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const DrawHistory stored = MakeCorrected(file);
    RunSql(file, GetParam().sql);
    // Taken before the store opens the file, so that the comparison at the end covers the loads as
    // well as the refused writes.
    const std::string before = ReadBytes(file);
    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(*load.history, stored);
    const StoreOutcome appended = CommitDraw(store, *load.history, 436, SeededDraw(3));
    // The one table that differs in blanks alone counts as this program's own, and the append must
    // go through; the checks below are for the refused tables.
    if (std::string(GetParam().table).empty()) {
        EXPECT_TRUE(appended.Ok()) << appended.reason;
        return;
    }
    EXPECT_EQ(appended.status, StoreStatus::Failed);
    EXPECT_NE(appended.reason.find(std::string("its table '") + GetParam().table +
                                   "' is not made as this program makes it"),
              std::string::npos)
        << appended.reason;
    // An undo and an import would write as well, so each must meet the same refusal as the append.
    EXPECT_EQ(store.UndoNewestChange().outcome.status, StoreStatus::Failed);
    EXPECT_EQ(store.ReplaceHistory(BuiltInHistory().DrawArchive()).status, StoreStatus::Failed);
    EXPECT_EQ(ReadBytes(file), before);
    // The refusal comes before a copy is made, or at least leaves none behind.
    EXPECT_FALSE(fs::exists(store.BackupFile()));
}

// The columns and constraints of the version 2 draws table as this program makes it.
constexpr const char* kDrawColumns =
    "idx INTEGER PRIMARY KEY CHECK (idx >= 0), "
    "day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'), "
    "n1 INTEGER NOT NULL CHECK (n1 BETWEEN 1 AND 35), "
    "n2 INTEGER NOT NULL CHECK (n2 BETWEEN 1 AND 35), "
    "n3 INTEGER NOT NULL CHECK (n3 BETWEEN 1 AND 35), "
    "n4 INTEGER NOT NULL CHECK (n4 BETWEEN 1 AND 35), "
    "n5 INTEGER NOT NULL CHECK (n5 BETWEEN 1 AND 35), "
    "CHECK (n1 NOT IN (n2, n3, n4, n5) AND n2 NOT IN (n3, n4, n5) AND n3 NOT IN (n4, n5) "
    "AND n4 <> n5)";

// The old table is renamed to free its name, then its rows are copied and it is dropped. SELECT *
// copies by position, so `create` must list the columns in the order of the original.
std::string RemadeDraws(const std::string& create) {
    return "ALTER TABLE draws RENAME TO kept; " + create +
           "; INSERT INTO draws SELECT * FROM kept; DROP TABLE kept;";
}

const std::string kWithoutChecks = RemadeDraws(
    "CREATE TABLE draws(idx INTEGER PRIMARY KEY, day TEXT NOT NULL, n1 INTEGER NOT NULL, "
    "n2 INTEGER NOT NULL, n3 INTEGER NOT NULL, n4 INTEGER NOT NULL, n5 INTEGER NOT NULL)");
// Columns and constraints are the same as in this program's table; only the option after the
// closing bracket differs, so comparing columns alone would not notice it.
const std::string kWithoutRowid =
    RemadeDraws(std::string("CREATE TABLE draws(") + kDrawColumns + ") WITHOUT ROWID");
// Every comma and blank becomes a comma and a line break, even inside the NOT IN lists, so the
// text differs throughout while the statement means the same.
const std::string kOtherBlanks =
    RemadeDraws(std::string("CREATE TABLE draws(\n    ") +
                std::regex_replace(std::string(kDrawColumns), std::regex(", "), ",\n    ") + "\n)");
// The source column has no CHECK here. The id and the `undoes` column are copied along with the
// rest, so the entries keep their numbers.
const std::string kSourceUnchecked =
    "ALTER TABLE corrections RENAME TO kept; CREATE TABLE corrections(id INTEGER PRIMARY KEY, "
    "idx INTEGER NOT NULL CHECK (idx >= 0), old1 INTEGER NOT NULL, old2 INTEGER NOT NULL, "
    "old3 INTEGER NOT NULL, old4 INTEGER NOT NULL, old5 INTEGER NOT NULL, new1 INTEGER NOT NULL, "
    "new2 INTEGER NOT NULL, new3 INTEGER NOT NULL, new4 INTEGER NOT NULL, "
    "new5 INTEGER NOT NULL, at TEXT NOT NULL, source TEXT NOT NULL, undoes INTEGER); "
    "INSERT INTO corrections SELECT * FROM kept; DROP TABLE kept;";

INSTANTIATE_TEST_SUITE_P(
    Tables, MadeOtherwise,
    testing::Values(TableShapeCase{"DrawsWithoutChecks", kWithoutChecks.c_str(), "draws"},
                    TableShapeCase{"DrawsWithoutRowid", kWithoutRowid.c_str(), "draws"},
                    TableShapeCase{"CorrectionsWithoutTheirSourceCheck", kSourceUnchecked.c_str(),
                                   "corrections"},
                    TableShapeCase{"TheSameStatementWithOtherBlanks", kOtherBlanks.c_str(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the days a draw may fall on ---------------------------------------------------------

TEST(DrawDays, TheStoreStoresNoDrawOutsideThem) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok());
    ASSERT_TRUE(store.Load().Ok());
    // Builds the change by hand to choose its date. MakeDrawDate is dereferenced unchecked, so
    // only days that exist in the calendar may be passed.
    const auto append = [&](int year, int month, int day) {
        const DrawChange change{436,
                                SeededDraw(1),
                                436,
                                {},
                                ChangeSource::CommandLine,
                                *MakeDrawDate(year, month, day)};
        return store.StoreDraw(change);
    };
    const StoreOutcome past = append(9999, 12, 25);
    EXPECT_EQ(past.status, StoreStatus::Refused);
    EXPECT_NE(past.reason.find("the date 9999-12-25 is outside 1900-01-01 to 9999-12-24"),
              std::string::npos)
        << past.reason;
    // The refused append left nothing, so index 436 is still free for the next one, which falls on
    // the last permitted day.
    EXPECT_EQ(LoadOk(file), BuiltInHistory());
    EXPECT_TRUE(append(9999, 12, 24).Ok());

    // An import with its own dates, one of them past the last day.
    std::vector<DrawDate> dates = BuiltInHistory().DrawDates();
    // The last of the 436 dates belongs to draw 435, the one the reason must name.
    dates.back() = *MakeDrawDate(9999, 12, 31);
    const StoreOutcome imported = store.ReplaceHistory(
        DrawHistory::FromArchive(BuiltInHistory().DrawArchive(), dates), std::nullopt);
    EXPECT_EQ(imported.status, StoreStatus::Refused);
    EXPECT_NE(imported.reason.find("draw 435 falls on 9999-12-31, outside 1900-01-01 to "
                                   "9999-12-24"),
              std::string::npos)
        << imported.reason;
    // 436 built-in draws and the one appended above. Had the import gone through, there would be
    // 436: one bad date refuses the whole of it.
    EXPECT_EQ(LoadOk(file).DrawCount(), 437);
}

struct StoredDayCase {
    const char* name;
    // Counted from 0; the message also gives the row counted from 1, so index 435 is row 436.
    int index;
    const char* day;
    friend void PrintTo(const StoredDayCase& row, std::ostream* os) { *os << row.name; }
};

class StoredDayOutside : public testing::TestWithParam<StoredDayCase> {};

TEST_P(StoredDayOutside, IsADamagedRow) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeCorrected(file);
    // Both days have the digits and dashes the column's CHECK asks for, so SQLite accepts the
    // update and it is left to the load to find them out of range.
    RunSql(file, std::string("UPDATE draws SET day = '") + GetParam().day +
                     "' WHERE idx = " + std::to_string(GetParam().index));
    SqliteDrawStore store(file);
    const HistoryLoad load = store.Load();
    ASSERT_FALSE(load.Ok());
    const std::string row = "row " + std::to_string(GetParam().index + 1) + " (index " +
                            std::to_string(GetParam().index) + "): date " + GetParam().day +
                            " is outside 1900-01-01 to 9999-12-24";
    EXPECT_NE(load.error.find(row), std::string::npos) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Days, StoredDayOutside,
                         testing::Values(StoredDayCase{"LastDayOf9999", 435, "9999-12-31"},
                                         StoredDayCase{"Before1900", 0, "1899-12-31"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last day leaves room for one more week: 9999-12-24 and 7 days is 9999-12-31, while a day
// later would reach year 10000, which a four-digit year cannot hold.
TEST(DrawDays, TheRangeIsOneAWeekBeforeTheEndOfYear9999) {
    EXPECT_EQ(DrawDaysText(), "1900-01-01 to 9999-12-24");
    EXPECT_TRUE(IsWithinDrawDays(*MakeDrawDate(1900, 1, 1)));
    EXPECT_FALSE(IsWithinDrawDays(*MakeDrawDate(1899, 12, 31)));
    EXPECT_TRUE(IsWithinDrawDays(*MakeDrawDate(9999, 12, 24)));
    EXPECT_FALSE(IsWithinDrawDays(*MakeDrawDate(9999, 12, 25)));
    // The draw after one on the last day, whatever its weekdays, is still in year 9999.
    std::vector<DrawDate> dates = BuiltInHistory().DrawDates();
    dates.back() = *MakeDrawDate(9999, 12, 24);
    const DrawHistory history = DrawHistory::FromArchive(BuiltInHistory().DrawArchive(), dates);
    // Index 436 is one past the last stored draw, so its date is worked out from the one before
    // it.
    EXPECT_EQ(history.DateOf(436).year, 9999);
}

}  // namespace
}  // namespace kelvara
