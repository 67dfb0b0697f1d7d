// The store against files another program or a careless user left: companions of a deleted
// history, a file moved under its name, another program's correction, a schema not its own,
// a pending rollback, stale temporary files and a dangling link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::LoadOk;
using test_support::MakeDatabase;
using test_support::ReadBytes;
using test_support::RunSql;
using test_support::SeededDraw;
using test_support::TempFolder;
using test_support::WriteBytes;

// Uses += and not /, so the suffix joins the file name itself: "history.sqlite3" and "-wal" give
// "history.sqlite3-wal", the name SQLite gives a companion, and not a file inside a folder.
fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path beside = file;
    beside += suffix;
    return beside;
}

// A stored history of the built-in draws and `extra` more, made through the store.
DrawHistory MakeStored(const fs::path& file, unsigned seed, int extra = 1) {
    // The store lives only inside this function, so a caller that goes on to rename, copy or
    // delete the file does so after this store object is gone.
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    for (int i = 0; i < extra; ++i) {
        // The index equal to the current count appends. The built-in history ends at draw 435, so
        // with seed 50 and extra 3 this stores draws 436, 437 and 438 from seeds 50, 51 and 52.
        EXPECT_TRUE(CommitDraw(store, history, history.DrawCount(), SeededDraw(seed + i)).Ok());
    }
    return history;
}

// Leaves `file` gone with a write-ahead log (and its index) that holds commits of the deleted
// history, as a writer that died before it could fold them in leaves them.
void LeaveCommittedLog(const fs::path& file, const fs::path& spare) {
    MakeStored(file, 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Automatic checkpoints are switched off first, so the update stays in the log. It sets draws
    // 0 to 4 to 1 2 3 4 5, a mark that would show up in draw 0 of a new history if the old log
    // were ever applied to it.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA wal_autocheckpoint=0; UPDATE draws SET n1=1, n2=2, n3=3, "
                           "n4=4, n5=5 WHERE idx < 5",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The copies are taken while the connection is still open: closing the last connection folds
    // the log into the database and deletes both companions. They go under the spare name so that
    // the close cannot touch them.
    fs::copy_file(Beside(file, "-wal"), Beside(spare, "-wal"));
    fs::copy_file(Beside(file, "-shm"), Beside(spare, "-shm"));
    sqlite3_close(db);
    // The database goes, and so do any companions the close left; remove simply returns false for
    // a file that is not there. The saved pair can then take the original names beside no database
    // at all.
    fs::remove(file);
    fs::remove(Beside(file, "-wal"));
    fs::remove(Beside(file, "-shm"));
    fs::rename(Beside(spare, "-wal"), Beside(file, "-wal"));
    fs::rename(Beside(spare, "-shm"), Beside(file, "-shm"));
}

// What is left beside the name of a history that is gone.
enum class Left {
    CommittedLog,  // the -wal and -shm of a writer that died before folding its commits in
    Junk,          // a few bytes
    Empty,         // no bytes (what a reader of an earlier release left)
    InUse,         // a -shm that a running program holds locked, as SQLite does while open
};

// One row of the leftover test: what lies beside the missing history, and whether the store must
// refuse because of it. A companion not listed in files is absent when the store runs.
struct LeftoverCase {
    const char* name;
    std::vector<std::pair<const char*, Left>> files;  // suffix and what it holds
    // The suffixes the refusal names; none when a new history is made, the leftovers gone.
    std::vector<const char*> named;
};

class LeftoverCompanionTest : public testing::TestWithParam<LeftoverCase> {};

// A child that holds a read lock on the whole file until it is killed, as a program's SQLite
// holds one on the -shm of the history it has open.
pid_t HoldLocked(const fs::path& file) {
    // The pipe tells the parent when the lock is really held. Without it the store could run
    // before the child had locked the file, and the case would test nothing.
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    // The lock has to belong to another process. Record locks taken with fcntl never conflict
    // within one process, so one taken here would be invisible to a store running in the same test
    // program.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(file.c_str(), O_RDONLY);
        // The zeroed start and length stay as they are: from SEEK_SET, a length of 0 covers the
        // file to its end however far it grows, so even the empty file of this case is locked.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // The child leaves through _exit, so it runs none of the exit handlers or buffered output
        // it inherited from the test program.
        if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
        if (write(ready[1], "r", 1) != 1) _exit(2);
        for (;;) pause();
    }
    // The parent gives up its own write end before reading. If the child dies early, no writer is
    // left and the read returns 0, which fails the expectation and does not block forever.
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    return child;
}

// Each case begins with the committed pair, trims or rewrites it to match its row, then tries both
// an append and, where refusal is expected, an import. A refusal must name the file in the way and
// leave everything as it was; otherwise a new history must appear.
TEST_P(LeftoverCompanionTest, IsNamedWhereItMayHoldOrShareAnythingAndElseMakesWay) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    LeaveCommittedLog(file, folder / "spare");
    // Gives an empty optional for a suffix the row does not list. That compares unequal to every
    // Left value, so the tests below need no separate check for it.
    const auto has = [&](const char* suffix) {
        for (const auto& [s, left] : GetParam().files) {
            if (std::string(s) == suffix) return std::optional<Left>(left);
        }
        return std::optional<Left>();
    };
    // For "index_alone" this removes the -wal, keeps the -shm as it was left, and finds no
    // -journal to remove. For "junk_log" it replaces the -wal by four bytes and removes the -shm.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::optional<Left> left = has(suffix);
        if (!left || *left != Left::CommittedLog) fs::remove(Beside(file, suffix));
        if (left == Left::Junk) WriteBytes(Beside(file, suffix), "junk");
        if (left == Left::Empty || left == Left::InUse) WriteBytes(Beside(file, suffix), "");
    }
    std::optional<pid_t> holder;
    // Locked after the loop has put the file in place, since the lock belongs to that file and
    // would not follow a later one of the same name.
    if (has("-shm") == Left::InUse) holder = HoldLocked(Beside(file, "-shm"));
    // Taken before the store is made, so that a refused change can be shown to have left each
    // listed companion byte for byte the same.
    std::map<std::string, std::string> before;
    for (const auto& [suffix, left] : GetParam().files)
        before[suffix] = ReadBytes(Beside(file, suffix));

    SqliteDrawStore store(file);
    // Loading succeeds with no database there and yields the built-in draws. The leftovers are
    // judged when something is to be written.
    DrawHistory history = *store.Load().history;
    const StoreOutcome appended = CommitDraw(store, history, 436, SeededDraw(7));
    if (GetParam().named.empty()) {
        EXPECT_TRUE(appended.Ok()) << appended.reason;
        EXPECT_EQ(LoadOk(file), history);
        // Made anew: nothing of the earlier history's is applied to it.
        EXPECT_EQ(LoadOk(file).Draw(0), BuiltInHistory().Draw(0));
    } else {
        // An import replaces all draws, yet it is refused for the same leftovers as an append: it
        // too would create a database beside them.
        EXPECT_EQ(appended.status, StoreStatus::Failed);
        const StoreOutcome imported = store.ReplaceHistory(BuiltInHistory().DrawArchive());
        EXPECT_EQ(imported.status, StoreStatus::Failed);
        for (const char* suffix : GetParam().named) {
            const fs::path left = Beside(file, suffix);
            EXPECT_NE(appended.reason.find(left.string()), std::string::npos) << appended.reason;
            EXPECT_NE(imported.reason.find(left.string()), std::string::npos) << imported.reason;
        }
        for (const auto& [suffix, bytes] : before) {
            EXPECT_EQ(ReadBytes(Beside(file, suffix.c_str())), bytes) << suffix;
        }
        // A refused change must not leave a new database behind, because SQLite could then take
        // the old log or journal for that database's own. The caller's history must also stay
        // without the draw that was not stored.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(history, BuiltInHistory());
    }
    // The child never ends by itself. It is killed after the last check, so the lock lasts as long
    // as the store is used, and waitpid then reaps it.
    if (holder) {
        kill(*holder, SIGKILL);
        waitpid(*holder, nullptr, 0);
    }
}

// The dividing line is whether a file may hold data or be shared. A log counts even without its
// index, which SQLite can rebuild from it; an index alone holds no draws, so it blocks only while
// locked; an empty log or journal holds nothing.
INSTANTIATE_TEST_SUITE_P(
    Companions, LeftoverCompanionTest,
    testing::Values(LeftoverCase{"committed_log",
                                 {{"-wal", Left::CommittedLog}, {"-shm", Left::CommittedLog}},
                                 {"-wal"}},
                    LeftoverCase{"log_without_index", {{"-wal", Left::CommittedLog}}, {"-wal"}},
                    LeftoverCase{"junk_log", {{"-wal", Left::Junk}}, {"-wal"}},
                    LeftoverCase{"rollback_journal", {{"-journal", Left::Junk}}, {"-journal"}},
                    LeftoverCase{"index_in_use", {{"-shm", Left::InUse}}, {"-shm"}},
                    LeftoverCase{"empty_log_beside_an_index_in_use",
                                 {{"-wal", Left::Empty}, {"-shm", Left::InUse}},
                                 {"-shm"}},
                    // What a reader of an earlier release left: nothing of the history's.
                    LeftoverCase{
                        "empty_log_and_index", {{"-wal", Left::Empty}, {"-shm", Left::Junk}}, {}},
                    LeftoverCase{"index_alone", {{"-shm", Left::CommittedLog}}, {}},
                    LeftoverCase{"empty_journal", {{"-journal", Left::Empty}}, {}}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return info.param.name; });

// The path stays the same while the file behind it changes, so a store that compared names alone
// would write into a history its caller never read.
TEST(StoreFileIdentity, AHistoryMovedUnderItsNameIsNotWrittenAndIsReadAgain) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file, 1);
    SqliteDrawStore window(file);
    DrawHistory held = *window.Load().history;
    // Saved once before, as a window that has been open a while has.
    ASSERT_TRUE(CommitDraw(window, held, 300, SeededDraw(8)).Ok());
    // The other history has 439 draws and the held one 437, so the two differ in length as well as
    // in content and a mix-up cannot pass unseen.
    const DrawHistory other = MakeStored(folder / "other.sqlite3", 50, 3);
    fs::rename(folder / "other.sqlite3", file);

    // The outcome is Changed and not Failed: it tells the caller that the history on disk is
    // another one, which can be cured by reading again, as the steps below do.
    const StoreOutcome appended = CommitDraw(window, held, held.DrawCount(), SeededDraw(9));
    EXPECT_EQ(appended.status, StoreStatus::Changed) << appended.reason;
    EXPECT_NE(appended.reason.find("no longer the file that was read"), std::string::npos)
        << appended.reason;
    EXPECT_EQ(LoadOk(file), other);

    // Read again, the window writes into the file that now bears the name.
    std::string error;
    std::optional<DrawHistory> reloaded = window.Reload(error);
    ASSERT_TRUE(reloaded) << error;
    EXPECT_EQ(*reloaded, other);
    ASSERT_TRUE(CommitDraw(window, *reloaded, reloaded->DrawCount(), SeededDraw(9)).Ok());
    EXPECT_EQ(LoadOk(file), *reloaded);
}

// An import needs no earlier draws to work from, but it would still wipe out a history the store
// has not read. The refusal has to come before a backup is made, so no backup file may exist
// either.
TEST(StoreFileIdentity, AnImportIntoAMovedHistoryIsNotWritten) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file, 1);
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.Load().Ok());
    const DrawHistory other = MakeStored(folder / "other.sqlite3", 50, 3);
    fs::rename(folder / "other.sqlite3", file);

    EXPECT_EQ(store.ReplaceHistory(BuiltInHistory().DrawArchive()).status, StoreStatus::Changed);
    EXPECT_EQ(LoadOk(file), other);
    EXPECT_FALSE(fs::exists(store.BackupFile()));
}

// The window always corrects draw 436; the row chooses which draw the other program corrects
// first, and so whether the two collide.
struct CorrectionCase {
    const char* name;
    DrawIndex theirs;  // the draw another program corrects meanwhile
    StoreStatus expected;
};

class ConcurrentCorrectionTest : public testing::TestWithParam<CorrectionCase> {};

// Both stores read the same history before either writes. The check is per draw: a change
// elsewhere in the file does not block a correction, but a change to the very draw being corrected
// does.
TEST_P(ConcurrentCorrectionTest, OnlyADrawAsTheCallerHeldItIsOverwritten) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file, 1);
    SqliteDrawStore window(file);
    DrawHistory held = *window.Load().history;

    SqliteDrawStore command(file);
    DrawHistory theirs = *command.Load().history;
    const DrawRecord correction{{10, 11, 12, 13, 14}};
    ASSERT_TRUE(
        CommitDraw(command, theirs, GetParam().theirs, correction, ChangeSource::CommandLine).Ok());

    const DrawRecord mine{{3, 9, 17, 25, 32}};
    // Draw 436 exists here because MakeStored appended it, so the commit below is a correction and
    // not an append.
    const DrawRecord heldBefore = held.Draw(436);
    const StoreOutcome outcome = CommitDraw(window, held, 436, mine);
    EXPECT_EQ(outcome.status, GetParam().expected) << outcome.reason;
    const DrawHistory onDisk = LoadOk(file);
    EXPECT_EQ(onDisk.Draw(GetParam().theirs), correction);
    // For "same_draw" the window still holds the seeded draw 436 while the disk has 10 11 12 13
    // 14, so nothing is written and the held copy stays. For "another_draw" only 435 differs, so
    // 436 is stored and the other program's 435 survives beside it.
    if (GetParam().expected == StoreStatus::Changed) {
        EXPECT_NE(outcome.reason.find("draw 436 is now 10 11 12 13 14"), std::string::npos)
            << outcome.reason;
        EXPECT_EQ(held.Draw(436), heldBefore);
        EXPECT_EQ(onDisk, theirs);
    } else {
        // The whole histories are not compared here: the window's copy was read before the other
        // program corrected draw 435, so it need not match the disk.
        EXPECT_EQ(onDisk.Draw(436), mine);
    }
}

INSTANTIATE_TEST_SUITE_P(Corrections, ConcurrentCorrectionTest,
                         testing::Values(CorrectionCase{"same_draw", 436, StoreStatus::Changed},
                                         CorrectionCase{"another_draw", 435, StoreStatus::Stored}),
                         [](const testing::TestParamInfo<CorrectionCase>& info) {
                             return info.param.name;
                         });

// A row pairs one foreign addition to the schema with the words the refusal must contain to point
// the user at it.
struct SchemaCase {
    const char* name;
    const char* sql;  // what another program added to a sound version 1 history
    const char* named;
};

class ForeignSchemaTest : public testing::TestWithParam<SchemaCase> {};

// Reading stays possible because the draws themselves are sound. Writing is refused outright,
// since a trigger, view or extra column belongs to someone else and a change or upgrade could
// disturb it.
TEST_P(ForeignSchemaTest, IsReadButNeverWrittenInto) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeDatabase(file, BuiltInHistory().DrawArchive());
    RunSql(file, GetParam().sql);
    // Read after the foreign SQL has run, so the comparison at the end covers the addition too.
    // Equal bytes also show that no upgrade of the version 1 file was begun before the refusal.
    const std::string before = ReadBytes(file);

    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    const StoreOutcome appended = CommitDraw(store, *load.history, 436, SeededDraw(3));
    EXPECT_EQ(appended.status, StoreStatus::Failed);
    EXPECT_NE(appended.reason.find("is not a history this program may write into"),
              std::string::npos)
        << appended.reason;
    EXPECT_NE(appended.reason.find(GetParam().named), std::string::npos) << appended.reason;
    EXPECT_EQ(store.ReplaceHistory(BuiltInHistory().DrawArchive()).status, StoreStatus::Failed);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(fs::exists(store.BackupFile()));
}

// "trigger" adds a table as well, yet the trigger is what must be named. The last row runs ANALYZE
// first, so that allowing SQLite's statistics tables does not also let a foreign table through.
INSTANTIATE_TEST_SUITE_P(
    Schemas, ForeignSchemaTest,
    testing::Values(
        SchemaCase{"trigger",
                   "CREATE TABLE log(x); CREATE TRIGGER keep AFTER UPDATE ON draws BEGIN "
                   "INSERT INTO log VALUES (1); END;",
                   "trigger 'keep'"},
        SchemaCase{"trigger_alone",
                   "CREATE TRIGGER keep AFTER INSERT ON draws BEGIN SELECT 1; END;",
                   "trigger 'keep'"},
        SchemaCase{"view", "CREATE VIEW recent AS SELECT * FROM draws;", "view 'recent'"},
        SchemaCase{"another_table", "CREATE TABLE notes(x);", "table 'notes'"},
        SchemaCase{"another_column", "ALTER TABLE draws ADD COLUMN bonus INTEGER;",
                   "other columns"},
        SchemaCase{"an_index", "CREATE INDEX byFirst ON draws(n1);", "index 'byFirst'"},
        SchemaCase{"another_table_beside_statistics", "ANALYZE; CREATE TABLE extra(x);",
                   "table 'extra'"}),
    [](const testing::TestParamInfo<SchemaCase>& info) { return info.param.name; });

// ANALYZE adds SQLite's own sqlite_stat1 table to the schema. It is the counterpart of the refused
// cases above: a table the program did not make, but which must not stop an append.
TEST(ForeignSchema, SQLitesOwnStatisticsDoNotBlockAChange) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file, 1);
    RunSql(file, "ANALYZE");
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    const StoreOutcome outcome = CommitDraw(store, history, 437, SeededDraw(4));
    EXPECT_TRUE(outcome.Ok()) << outcome.reason;
    EXPECT_EQ(LoadOk(file), history);
}

TEST(StoreRollback, APendingRollbackIsUndoneNotCalledDamage) {
    TempFolder folder;
    const auto original = folder / "original.sqlite3";
    const auto file = folder / "history.sqlite3";
    std::vector<DrawRecord> archive;
    // Enough draws to fill many pages, so that the change below cannot stay within a tiny cache.
    for (unsigned d = 0; d < 20000; ++d) archive.push_back(SeededDraw(d));
    MakeDatabase(original, archive);
    // The change must leave a rollback journal, which SQLite writes in this mode and not with a
    // write-ahead log.
    RunSql(original, "PRAGMA journal_mode=DELETE");

    // A change cut off half way: its pages already in the file, the old ones in the journal.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(original.c_str(), &db), SQLITE_OK);
    // With room for about one page, SQLite has to write changed pages into the file before the
    // commit, after saving their old content in the journal. The transaction is left open on
    // purpose.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size=1; BEGIN; DELETE FROM draws WHERE idx % 7 = 3; "
                           "UPDATE draws SET n1 = 40;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // File and journal are copied in the middle of the transaction, as a crash would leave them.
    // The copy has no connection of its own, so whoever opens it next finds a journal that must be
    // played back.
    fs::copy_file(original, file);
    fs::copy_file(Beside(original, "-journal"), Beside(file, "-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Checks the set-up and not the store: the original is rolled back by now, so equal bytes
    // would mean that no changed page had reached the copy and there was nothing to undo.
    ASSERT_NE(ReadBytes(file), ReadBytes(original)) << "the change reached the file";

    SqliteDrawStore store(file);
    const HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok()) << load.error;
    // The whole archive is compared, because the cut-off change removed one draw in seven and
    // altered the first number of the others.
    EXPECT_EQ(load.history->DrawArchive(), archive);
}

TEST(StoreTemporaries, StaleOnesAreRemovedAtTheNextChangeAndOnesInUseKept) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file, 1);
    // Names of both kinds, for a new database and for a backup, with numbered, random and no
    // endings, and with journals of their own. No process holds any of them.
    const std::vector<std::string> stale{
        "history.sqlite3.new-4242",         "history.sqlite3.new-4242-journal",
        "history.sqlite3.bak.tmp-journal",  "history.sqlite3.bak.tmp",
        "history.sqlite3.new-Ab3dEf",       "history.sqlite3.bak.tmp-Qx81zz",
        "history.sqlite3.v1.bak.tmp-Zz09aB"};
    for (const std::string& name : stale) WriteBytes(folder / name, "left by a killed run");
    // One that a running program holds: it stays.
    const auto inUse = folder / "history.sqlite3.new-InUse1";
    WriteBytes(inUse, "being built");
    const int held = open(inUse.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // Unlike an fcntl lock, flock belongs to the open file and conflicts even within one process,
    // so here no child is needed to play the running program.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // The same pattern under another history's name: the clean-up must match the full name of its
    // own history, not just the ending.
    const auto unrelated = folder / "other.sqlite3.new-4242";
    WriteBytes(unrelated, "not ours");

    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, history.DrawCount(), SeededDraw(5)).Ok());
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::exists(inUse));
    EXPECT_TRUE(fs::exists(unrelated));
    // Closing drops the lock, so it waits until the checks are done; released sooner, the file
    // would count as stale.
    close(held);
}

// The link's target is relative, so it is resolved from the link's own folder, and the folder
// "elsewhere" does not exist yet: the store has to create it along with the database.
TEST(StoreLinks, ADanglingLinkAsHistoryGetsItsTargetCreated) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    const auto target = folder / "elsewhere" / "real.sqlite3";
    fs::create_symlink("elsewhere/real.sqlite3", file);

    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(2)).Ok());
    // symlink_status looks at the link itself. A new database renamed over the history's name
    // would have replaced the link with a plain file and left the target missing.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    ASSERT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(LoadOk(file), history);
    EXPECT_EQ(LoadOk(target), history);
}

}  // namespace
}  // namespace kelvara
