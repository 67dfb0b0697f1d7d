/*
 * Runs the SQLite store of draws against real files in temporary folders, from no database at all
 * to changed, imported and damaged ones. In most tests Load gives a history, CommitDraw writes one
 * draw through the store and brings that history up to date, and a second store or LoadOk reads
 * the file back for comparison. A store is loaded before a draw is committed through it, because
 * the commit works on the loaded history. Two tables of cases alter the file behind the store: one
 * asks whether the change is noticed, the other whether damage is refused with its reason. The
 * last fixture checks which path is chosen for the history.
 */
#include "history/store/sqlite_draw_store.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "history/builtin_history.h"
#include "history/store/history_file.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

using test_support::LoadOk;
using test_support::MakeDatabase;
using test_support::ReadBytes;
using test_support::RunSql;
using test_support::SeededDraw;
using test_support::TempFolder;
using test_support::WriteBytes;

TEST(SqliteDrawStore, NoDatabaseRunsOnTheBuiltInHistoryAndCreatesNothing) {
    TempFolder folder;
    const auto file = folder / "data" / "kelvara" / "history.sqlite3";
    SqliteDrawStore store(file);
    const HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(load.origin, HistoryOrigin::BuiltIn);
    EXPECT_EQ(*load.history, BuiltInHistory());
    // Asks for the topmost missing folder, so even a parent folder made in passing would fail the
    // test.
    EXPECT_FALSE(std::filesystem::exists(folder / "data"));
}

TEST(SqliteDrawStore, FirstChangeCreatesTheFolderAndTheSeededDatabase) {
    TempFolder folder;
    const auto file = folder / "data" / "kelvara" / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    const DrawRecord draw = SeededDraw(1);
    // The built-in draws have the indices 0 to 435, so 436 adds a draw. The next line replaces one
    // instead: index 300 is among the last 200, by then 237 to 436.
    ASSERT_TRUE(CommitDraw(store, history, 436, draw).Ok());
    ASSERT_TRUE(CommitDraw(store, history, 300, SeededDraw(2)).Ok());

    // A fresh store has nothing in memory from the first one, so what it loads must come from the
    // file.
    SqliteDrawStore again(file);
    const HistoryLoad load = again.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    EXPECT_EQ(load.origin, HistoryOrigin::Stored);
    EXPECT_EQ(*load.history, history);
    EXPECT_EQ(load.history->Draw(64), BuiltInHistory().Draw(64));  // stored order kept
    EXPECT_EQ(load.history->Draw(436), draw);
    // Only the database and its WAL companions; no file left from building it.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("history.sqlite3", 0), 0u);
        EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos);
    }
}

TEST(SqliteDrawStore, ChangeByAnotherProgramMeanwhileWritesNothing) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore mine(file);
    DrawHistory myHistory = *mine.Load().history;
    ASSERT_TRUE(CommitDraw(mine, myHistory, 436, SeededDraw(1)).Ok());

    SqliteDrawStore other(file);
    DrawHistory otherHistory = *other.Load().history;
    ASSERT_TRUE(CommitDraw(other, otherHistory, 437, SeededDraw(2)).Ok());

    const DrawHistory before = myHistory;
    // Both programs read draws up to 436 and both add 437. Without the check, this write would
    // meet the other program's draw at the same index.
    const StoreOutcome outcome = CommitDraw(mine, myHistory, 437, SeededDraw(3));
    EXPECT_EQ(outcome.status, StoreStatus::Changed);
    EXPECT_NE(outcome.reason.find("another program changed the history"), std::string::npos);
    // A refused commit must leave the history in memory as it was too, or the program would show a
    // draw that the file does not hold.
    EXPECT_EQ(myHistory, before);
    EXPECT_EQ(LoadOk(file), otherHistory);
}

TEST(SqliteDrawStore, RefusesADrawOlderThanTheLastTwoHundred) {
    TempFolder folder;
    SqliteDrawStore store(folder / "history.sqlite3");
    DrawHistory history = *store.Load().history;
    // Of the draws 0 to 435 the last 200 are 236 to 435, so 235 is the nearest index that is
    // refused.
    const StoreOutcome outcome = CommitDraw(store, history, 235, SeededDraw(1));
    EXPECT_EQ(outcome.status, StoreStatus::Failed);
    EXPECT_NE(outcome.reason.find("not one of the last 200"), std::string::npos);
    // The refusal comes before the database is made, so a bad index leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "history.sqlite3"));
}

TEST(SqliteDrawStore, ImportReplacesTheHistoryAfterCopyingTheOldOne) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());

    std::vector<DrawRecord> imported;
    // 300 draws take the place of 437, so an old row left behind would show when the archives are
    // compared.
    for (unsigned i = 0; i < 300; ++i) imported.push_back(SeededDraw(i + 100));
    // Starts as the opposite of the expected answer, so the check below proves that the call has
    // set it. The next test does the same the other way round.
    BackupKind backup = BackupKind::None;
    const StoreOutcome outcome = store.ReplaceHistory(imported, &backup);
    ASSERT_TRUE(outcome.Ok()) << outcome.reason;
    EXPECT_EQ(backup, BackupKind::Copied);
    EXPECT_EQ(LoadOk(file).DrawArchive(), imported);
    // The backup must hold the state just before the import, including the draw committed above,
    // and not the built-in draws alone.
    EXPECT_EQ(LoadOk(store.BackupFile()), history);
}

TEST(SqliteDrawStore, ImportWithoutADatabaseCreatesIt) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    // Draws may repeat each other's numbers, and 250 is above the least of 200 that a history
    // needs.
    std::vector<DrawRecord> imported(250, SeededDraw(7));
    BackupKind backup = BackupKind::Copied;
    ASSERT_TRUE(store.ReplaceHistory(imported, &backup).Ok());
    EXPECT_EQ(backup, BackupKind::None);
    EXPECT_EQ(LoadOk(file).DrawArchive(), imported);
    EXPECT_FALSE(std::filesystem::exists(store.BackupFile()));
}

// Whether the history changed since the store read it, as the window's watch asks: by the
// file's and its log's identity, size and time, from a stamp taken as the store reads.
struct ChangeCheckCase {
    const char* name;
    // A plain function pointer, so a case's lambda can capture nothing and works from the file's
    // path alone.
    void (*act)(const std::filesystem::path& file);  // what another program does meanwhile
    bool changed;
    friend void PrintTo(const ChangeCheckCase& row, std::ostream* os) { *os << row.name; }
};

class ChangeCheck : public testing::TestWithParam<ChangeCheckCase> {};

TEST_P(ChangeCheck, TellsAChangeSinceTheReadingAndForgetsItAtTheNext) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    {
        // This store goes out of scope before the tested one is made, so its end cannot fall
        // between the reading and the check.
        SqliteDrawStore first(file);
        DrawHistory history = *first.Load().history;
        ASSERT_TRUE(CommitDraw(first, history, 436, SeededDraw(1)).Ok());
    }
    SqliteDrawStore store(file);
    // Before the first reading the answer is yes, so a caller that reads whenever it is told of a
    // change also makes its first reading.
    EXPECT_TRUE(store.ChangedSinceRead()) << "nothing was read yet";
    ASSERT_TRUE(store.Load().Ok());
    EXPECT_FALSE(store.ChangedSinceRead());
    GetParam().act(file);
    EXPECT_EQ(store.ChangedSinceRead(), GetParam().changed);
    std::string error;
    // The result is not looked at, as in one case the file is gone by now. What counts is that the
    // reading takes a new stamp; otherwise the same change would be reported again and again.
    store.Reload(error);
    EXPECT_FALSE(store.ChangedSinceRead()) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, ChangeCheck,
    testing::Values(
        ChangeCheckCase{"Nothing", [](const std::filesystem::path&) {}, false},
        ChangeCheckCase{"AnotherProgramReadsIt",
                        [](const std::filesystem::path& file) { LoadOk(file); }, false},
        ChangeCheckCase{"AnotherProgramAddsADraw",
                        [](const std::filesystem::path& file) {
                            SqliteDrawStore other(file);
                            DrawHistory history = *other.Load().history;
                            ASSERT_TRUE(CommitDraw(other, history, 437, SeededDraw(2)).Ok());
                        },
                        true},
        ChangeCheckCase{"ACopyPutInItsPlace",
                        [](const std::filesystem::path& file) {
                            // The copy has the same bytes and size, so a comparison of contents
                            // would find nothing; the rename puts another file under the name.
                            const auto copy = std::filesystem::path(file.string() + ".copy");
                            std::filesystem::copy_file(file, copy);
                            std::filesystem::rename(copy, file);
                        },
                        true},
        ChangeCheckCase{"Removed",
                        [](const std::filesystem::path& file) { std::filesystem::remove(file); },
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeCheck, AHistoryMadeWhereThereWasNoneIsAChange) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.Load().Ok());
    // The absence of the file is remembered as well: still no file means no change, and a file
    // that appears later is one.
    EXPECT_FALSE(store.ChangedSinceRead());
    SqliteDrawStore other(file);
    DrawHistory history = *other.Load().history;
    ASSERT_TRUE(CommitDraw(other, history, 436, SeededDraw(1)).Ok());
    EXPECT_TRUE(store.ChangedSinceRead());
}

// Damaged files: each refused with its own reason, and left exactly as it was.
struct DamagedCase {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* what;  // part of the error after the file's name
    friend void PrintTo(const DamagedCase& row, std::ostream* os) { *os << row.name; }
};

std::vector<DrawRecord> Draws(int count) {
    std::vector<DrawRecord> draws;
    for (int d = 0; d < count; ++d) draws.push_back(SeededDraw(static_cast<unsigned>(d)));
    return draws;
}

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithItsReasonAndLeftUnchanged) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    GetParam().make(file);
    const std::string before = ReadBytes(file);
    // Makes sure the case did build a file; two empty readings would compare equal below and prove
    // nothing.
    ASSERT_FALSE(before.empty());

    SqliteDrawStore store(file);
    const HistoryLoad load = store.Load();
    ASSERT_FALSE(load.Ok());
    EXPECT_EQ(load.error.rfind(file.string() + ": ", 0), 0u) << load.error;
    EXPECT_NE(load.error.find(GetParam().what), std::string::npos) << load.error;

    // The failed load gave no history for CommitDraw to work on, so the draw goes to the store
    // directly.
    const StoreOutcome stored = store.StoreDraw({436, SeededDraw(1), 436});
    EXPECT_EQ(stored.status, StoreStatus::Refused);
    EXPECT_NE(stored.reason.find(GetParam().what), std::string::npos) << stored.reason;
    // The 300 draws are valid in themselves, so the refusal comes from the file in place: an
    // import does not write over a file that it cannot read as a history.
    EXPECT_EQ(store.ReplaceHistory(Draws(300)).status, StoreStatus::Refused);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(store.BackupFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    testing::Values(
        DamagedCase{"Truncated",
                    [](const std::filesystem::path& file) {
                        // With 5000 draws the file has many pages. Cut in half, it lacks pages
                        // that its header and its tables still refer to.
                        MakeDatabase(file, Draws(5000));
                        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
                    },
                    "cannot be read: database disk image is malformed"},
        DamagedCase{"NotADatabase",
                    [](const std::filesystem::path& file) {
                        // SQLite knows its files by a fixed text in the first bytes, which this
                        // CSV text does not have.
                        WriteBytes(file, "index,date,n1,n2,n3,n4,n5\n0,1994-11-18,1,2,3,4,5\n");
                    },
                    "file is not a database"},
        DamagedCase{"EmptyDatabase",
                    [](const std::filesystem::path& file) {
                        // SQLite writes nothing to a new file until something is stored. Making
                        // and dropping a table leaves a valid database without tables, not a file
                        // of zero bytes.
                        RunSql(file,
                               "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); DROP TABLE t;");
                    },
                    "an empty database"},
        DamagedCase{"DuplicateNumber",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // Rows are counted from 1 and indices from 0, hence row 18 for index 17.
                        // The expected text stops at "number" because the doubled value depends on
                        // the seed.
                        RunSql(file, "UPDATE draws SET n2 = n4 WHERE idx = 17");
                    },
                    "row 18 (index 17): number"},
        DamagedCase{"Zero",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        RunSql(file, "UPDATE draws SET n3 = 0 WHERE idx = 400");
                    },
                    "row 401 (index 400): number 0 is outside 1 to 35"},
        DamagedCase{"ThirtySix",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // 36 is the first value above the range, as 0 in the case before is the
                        // first below it.
                        RunSql(file, "UPDATE draws SET n5 = 36 WHERE idx = 0");
                    },
                    "row 1 (index 0): number 36 is outside 1 to 35"},
        DamagedCase{"NotAWholeNumber",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // SQLite keeps text that it cannot convert even in an integer column, so
                        // the update succeeds and the fault shows when the row is read.
                        RunSql(file, "UPDATE draws SET n1 = 'seven' WHERE idx = 3");
                    },
                    "row 4 (index 3): n1 is not a whole number"},
        DamagedCase{"IndexGap",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // The indices 0 to 249 fill rows 1 to 250, so row 251 is the first to
                        // differ: it holds 251 where 250 should be.
                        RunSql(file, "DELETE FROM draws WHERE idx = 250");
                    },
                    "row 251 (index 251): index 250 was expected: the indices have a gap"},
        DamagedCase{"TwoDrawsOnOneDay",
                    [](const std::filesystem::path& file) {
                        SqliteDrawStore store(file);
                        ASSERT_TRUE(store.ReplaceHistory(Draws(437)).Ok());
                        // The last draw gets the day of the one before it. Equal days are refused
                        // too: each date must be later than the previous one.
                        RunSql(file,
                               "UPDATE draws SET day = (SELECT day FROM draws WHERE idx = 435) "
                               "WHERE idx = 436");
                    },
                    "row 437 (index 436): date 1997-02-26 is not after the date of the draw "
                    "before it"},
        DamagedCase{"FewerThan200",
                    [](const std::filesystem::path& file) { MakeDatabase(file, Draws(199)); },
                    "holds 199 draws; a history needs at least 200"},
        DamagedCase{"MoreThan28000",
                    [](const std::filesystem::path& file) { MakeDatabase(file, Draws(28001)); },
                    "row 28001 (index 28000): more than 28000 draws"},
        DamagedCase{"UnknownSchemaVersion",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // Version 3 is the newest that is read, so 4 is the first to be refused.
                        // The tables are untouched; the number alone decides.
                        RunSql(file, "PRAGMA user_version = 4");
                    },
                    "has schema version 4, newer than this program, which reads versions 1 to 3"},
        DamagedCase{"VersionTwoOfAnotherProgram",
                    [](const std::filesystem::path& file) {
                        MakeDatabase(file, Draws(436));
                        // The same file is accepted as version 1. Marked as version 2 it must also
                        // carry the program's application id, which MakeDatabase does not set.
                        RunSql(file, "PRAGMA user_version = 2");
                    },
                    "its application id is not this program's"},
        DamagedCase{"NoDrawTable",
                    [](const std::filesystem::path& file) {
                        // Version 1 gets the file past the version check, so the missing table is
                        // what stops it.
                        RunSql(file, "PRAGMA user_version = 1; CREATE TABLE other(x);");
                    },
                    "has no draw table"}),
    [](const auto& info) { return std::string(info.param.name); });

// The environment is this process's own; each case sets what it needs and restores it.
class HistoryFileTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"KELVARA_HISTORY", "XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer be used. An unset variable is kept as nullopt, apart from one set to empty
            // text.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    // Runs after a failed assertion as well, so a failing test does not hand its variables on to
    // the next.
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

  private:
    // Each variable's name with its value from before the test, or nullopt where it was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(HistoryFileTest, OptionThenEnvironmentThenDataFolder) {
    // The sources are set from the weakest to the strongest and stay set, so each new answer shows
    // that the latest one wins over those before it.
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(HistoryFilePath(""), "/home/ann/.local/share/kelvara/history.sqlite3");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(HistoryFilePath(""), "/home/ann/.local/share/kelvara/history.sqlite3");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(HistoryFilePath(""), "/data/kelvara/history.sqlite3");
    setenv("KELVARA_HISTORY", "/srv/draws.sqlite3", 1);
    EXPECT_EQ(HistoryFilePath(""), "/srv/draws.sqlite3");
    // The option wins over all three variables, and its relative path is returned as given, unlike
    // the relative XDG_DATA_HOME above.
    EXPECT_EQ(HistoryFilePath("mine.sqlite3"), "mine.sqlite3");
}

}  // namespace
}  // namespace kelvara
