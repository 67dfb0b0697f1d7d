// The files the store keeps beside the history: each of them known as kept (by identity where
// it exists, by name where it does not yet), a later upgrade backup beside an earlier one, all
// of them beside the file a link leads to, names that fit beside the longest history name, and
// readers that leave nothing of their own beside the file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
using test_support::WriteBytes;

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A stored history of the built-in draws and one more, made through the store.
DrawHistory MakeStored(const fs::path& file) {
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    EXPECT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
    return history;
}

// ---- which files are kept ------------------------------------------------------------------

// Every name of the list, and what follows from it, whether the file is there or not yet.
TEST(KeptFiles, EveryFileOfTheListIsKeptByNameAndByIdentity) {
    TempFolder folder;
    const auto history = folder / "vb.sqlite3";
    MakeStored(history);
    std::vector<std::string> suffixes{""};
    for (const BesideFile& beside : kFilesBeside) {
        suffixes.push_back(beside.suffix);
        if (beside.role == BesideRole::ImportBackup || beside.role == BesideRole::UpgradeBackup) {
            // What a tool that opens the backup makes beside it.
            for (const char* companion : {"-wal", "-shm", "-journal"}) {
                suffixes.push_back(std::string(beside.suffix) + companion);
            }
        }
    }
    // A later upgrade backup, and its log.
    suffixes.push_back(".v1.2.bak");
    suffixes.push_back(".v1.17.bak-wal");
    for (const std::string& suffix : suffixes) {
        const fs::path kept = history.string() + suffix;
        if (!fs::exists(kept)) {
            const std::optional<KeptFile> byName = KeptFileAt(history, kept);
            ASSERT_TRUE(byName) << suffix << " before it exists";
            EXPECT_EQ(byName->path, kept);
            WriteBytes(kept, "kept");
        }
        const std::optional<KeptFile> byIdentity = KeptFileAt(history, kept);
        ASSERT_TRUE(byIdentity) << suffix;
        EXPECT_EQ(byIdentity->isHistory, suffix.empty()) << suffix;
        // Another name of the same file (a hard link), and the name through a link.
        const fs::path other = folder / ("other" + std::to_string(suffix.size()));
        fs::create_hard_link(kept, other);
        EXPECT_TRUE(KeptFileAt(history, other)) << suffix << " by another name";
        fs::remove(other);
        fs::create_symlink(kept, other);
        EXPECT_TRUE(KeptFileAt(history, other)) << suffix << " through a link";
        fs::remove(other);
    }
}

TEST(KeptFiles, OtherNamesBesideTheHistoryAreNotKept) {
    TempFolder folder;
    const auto history = folder / "vb.sqlite3";
    MakeStored(history);
    for (const char* name :
         {"vb.sqlite3.csv", "vb.sqlite3-walrus", "vb.sqlite3.v1.baker", "vb.sqlite3.v1.x.bak",
          "vb.sqlite3.bak.png", "vb.sqlite", "other.sqlite3-wal", "vb.sqlite3.v1.bak-log"}) {
        EXPECT_FALSE(KeptFileAt(history, folder / name)) << name << " before it exists";
        WriteBytes(folder / name, "not kept");
        EXPECT_FALSE(KeptFileAt(history, folder / name)) << name;
    }
    // The same name in another folder is another file.
    fs::create_directories(folder / "elsewhere");
    EXPECT_FALSE(KeptFileAt(history, folder / "elsewhere" / "vb.sqlite3.bak"));
    EXPECT_FALSE(KeptFileAt({}, history)) << "no history keeps nothing";
}

// ---- the upgrade's backup ------------------------------------------------------------------

struct EarlierBackupCase {
    const char* name;
    bool sameCopy;  // the earlier backup holds the very file that is upgraded
    mode_t mode;
    friend void PrintTo(const EarlierBackupCase& row, std::ostream* os) { *os << row.name; }
};

class EarlierUpgradeBackup : public testing::TestWithParam<EarlierBackupCase> {};

// A version 1 file put back where a backup of an earlier upgrade lies: that backup is never
// replaced; the copy takes the next free name, or is the backup already there.
TEST_P(EarlierUpgradeBackup, IsKeptAndTheCopyTakesTheNextFreeName) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeDatabase(file, BuiltInHistory().DrawArchive());
    SqliteDrawStore store(file);
    const fs::path earlier = store.UpgradeBackupFile(1);
    if (GetParam().sameCopy) {
        // A first upgrade, and the version 1 file it kept put back in place.
        DrawHistory history = *store.Load().history;
        ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
        fs::remove(file);
        fs::copy_file(earlier, file);
    } else {
        std::vector<DrawRecord> other(300, SeededDraw(9));
        MakeDatabase(earlier, other);
    }
    ASSERT_EQ(chmod(earlier.c_str(), GetParam().mode), 0);
    const std::string kept = ReadBytes(earlier);

    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(2)).Ok());
    EXPECT_EQ(ReadBytes(earlier), kept);
    const fs::path next = store.UpgradeBackupFile(1, 2);
    EXPECT_EQ(next, folder / "history.sqlite3.v1.2.bak");
    if (GetParam().sameCopy) {
        EXPECT_FALSE(fs::exists(next)) << "the same copy is kept once";
    } else {
        ASSERT_TRUE(fs::exists(next));
        EXPECT_EQ(LoadOk(next), BuiltInHistory());
    }
    EXPECT_EQ(LoadOk(file), history);
}

INSTANTIATE_TEST_SUITE_P(Backups, EarlierUpgradeBackup,
                         testing::Values(EarlierBackupCase{"AnotherFile", false, 0644},
                                         EarlierBackupCase{"AnotherFileReadOnly", false, 0444},
                                         EarlierBackupCase{"TheSameCopy", true, 0444}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a history named by a link -------------------------------------------------------------

TEST(KeptFiles, AHistoryNamedByALinkKeepsEverythingBesideItsTarget) {
    TempFolder folder;
    fs::create_directories(folder / "real");
    fs::create_directories(folder / "links");
    const auto target = folder / "real" / "h.sqlite3";
    const auto link = folder / "links" / "h.sqlite3";
    MakeDatabase(target, BuiltInHistory().DrawArchive());
    fs::create_symlink("../real/h.sqlite3", link);
    // What a killed run of an earlier release left beside the link.
    const std::vector<std::string> stale{"h.sqlite3.bak.tmp-Ab3dEf", "h.sqlite3.new-Qx81zz",
                                         "h.sqlite3.v1.bak.tmp-Zz09aB"};
    for (const std::string& name : stale) WriteBytes(folder / "links" / name, "stale");

    SqliteDrawStore store(link);
    EXPECT_EQ(store.BackupFile().lexically_normal(), fs::path(target.string() + ".bak"));
    DrawHistory history = *store.Load().history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());  // upgrades
    std::vector<DrawRecord> imported = history.DrawArchive();
    imported.push_back(SeededDraw(2));
    ASSERT_TRUE(store.ReplaceHistory(imported).Ok());

    EXPECT_EQ(NamesIn(folder / "links"), std::vector<std::string>{"h.sqlite3"});
    EXPECT_EQ(NamesIn(folder / "real"),
              (std::vector<std::string>{"h.sqlite3", "h.sqlite3.bak", "h.sqlite3.v1.bak"}));
    EXPECT_EQ(LoadOk(target.string() + ".v1.bak"), BuiltInHistory());
    EXPECT_EQ(LoadOk(target.string() + ".bak"), history);
    EXPECT_EQ(LoadOk(link).DrawArchive(), imported);
    // Kept whichever name it is given by.
    EXPECT_TRUE(KeptFileAt(link, target.string() + ".v1.bak"));
    EXPECT_TRUE(KeptFileAt(link, link.string() + ".bak")) << "an earlier release's place";
}

// ---- the longest names ---------------------------------------------------------------------

class LongName : public testing::TestWithParam<int> {};

// A history whose name and its -journal fit in a folder is made, upgraded and imported into:
// the temporaries' names never pass the longest name a folder takes.
TEST_P(LongName, IsMadeUpgradedAndImportedInto) {
    TempFolder folder;
    const auto file = folder / std::string(static_cast<std::size_t>(GetParam()), 'h');
    SqliteDrawStore made(file);
    DrawHistory history = *made.Load().history;
    const StoreOutcome created = CommitDraw(made, history, 436, SeededDraw(1));
    ASSERT_TRUE(created.Ok()) << created.reason;
    ASSERT_TRUE(made.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok());
    EXPECT_EQ(LoadOk(made.BackupFile()), history);

    // A version 1 file of the name, when its upgrade backup's name fits too.
    fs::remove(file);
    MakeDatabase(file, BuiltInHistory().DrawArchive());
    SqliteDrawStore upgraded(file);
    DrawHistory old = *upgraded.Load().history;
    const StoreOutcome outcome = CommitDraw(upgraded, old, 436, SeededDraw(2));
    ASSERT_TRUE(outcome.Ok()) << outcome.reason;
    EXPECT_EQ(LoadOk(upgraded.UpgradeBackupFile(1)), BuiltInHistory());
    for (const std::string& name : NamesIn(folder.Path())) {
        EXPECT_TRUE(name.rfind(file.filename().string(), 0) == 0) << name << " is left";
    }
}

// 247 bytes and its -journal make 255, the longest name of a Linux folder entry.
INSTANTIATE_TEST_SUITE_P(Bytes, LongName, testing::Values(240, 245, 247),
                         [](const auto& info) { return std::to_string(info.param); });

// ---- readers leave nothing -----------------------------------------------------------------

TEST(Readers, LeaveNothingBesideAHistoryTheyMayWrite) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file);
    ASSERT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"history.sqlite3"});
    {
        SqliteDrawStore store(file);
        ASSERT_TRUE(store.Load().Ok());
        ASSERT_TRUE(store.LoadRecent().Ok());
        std::string error;
        ASSERT_TRUE(store.Corrections(error)) << error;
        ASSERT_TRUE(store.Imports(error)) << error;
        ASSERT_TRUE(store.NewestUndoable(error)) << error;
    }
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"history.sqlite3"});
    // So a new history of the name, once this one is gone, meets nothing of it.
    fs::remove(file);
    SqliteDrawStore next(file);
    DrawHistory history = *next.Load().history;
    const StoreOutcome made = CommitDraw(next, history, 436, SeededDraw(2));
    EXPECT_TRUE(made.Ok()) << made.reason;
}

// Another program writing meanwhile: its log, in use, is read and left to it, and what it
// writes afterwards is kept.
TEST(Readers, LeaveALogInUseToTheProgramThatHasIt) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    MakeStored(file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    const auto run = [&](const char* sql) {
        return sqlite3_exec(other, sql, nullptr, nullptr, nullptr);
    };
    ASSERT_EQ(run("PRAGMA wal_autocheckpoint=0; UPDATE draws SET n1=1, n2=2, n3=3, n4=4, n5=5 "
                  "WHERE idx = 436"),
              SQLITE_OK);
    EXPECT_EQ(LoadOk(file).Draw(436), (DrawRecord{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(fs::exists(file.string() + "-wal"));
    ASSERT_EQ(run("UPDATE draws SET n1=6, n2=7, n3=8, n4=9, n5=10 WHERE idx = 436"), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(LoadOk(file).Draw(436), (DrawRecord{{6, 7, 8, 9, 10}}));
}

}  // namespace
}  // namespace kelvara
