// Durability of a stored change: every committed change is forced to the disk before the
// store says it is stored, and a backup before it takes the backup's name. Seen from below
// SQLite, through a file layer that counts the syncs each file gets, and from below the
// store, through the program's own fsync and fdatasync, which count the syncs by the name of
// the file synced: whatever the connection settings are called, only a sync that happens is
// counted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace {

// Every sync of this test program, by the name the file had when it was synced. Forked
// children record into their own copy.
std::mutex g_syncedLock;
std::vector<std::string> g_synced;

void RecordSync(int fd) {
    char name[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), name, sizeof name - 1);
    const std::lock_guard<std::mutex> hold(g_syncedLock);
    g_synced.emplace_back(length > 0 ? std::string(name, static_cast<std::size_t>(length)) : "");
}

}  // namespace

// The C library's own two syncs, in front of it for this program and for SQLite's library,
// which binds to this program's definitions before the C library's.
extern "C" int fsync(int fd) {
    RecordSync(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    RecordSync(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace kelvara {
namespace {

using test_support::SeededDraw;
using test_support::TempFolder;

// The default file layer with every sync of a write-ahead log counted. Registered as the
// default for the test's lifetime, so the store's own connections go through it.
class CountingFileLayer {
  public:
    // Copies the default layer and changes only what must differ, so its other operations stay the
    // real ones. SQLite allocates szOsFile bytes per open file, so the size has to cover our
    // header plus the real layer's file; with the old size the real layer would write past the
    // end.
    CountingFileLayer() {
        s_real = sqlite3_vfs_find(nullptr);
        m_layer = *s_real;
        m_layer.zName = "kelvara-counting";
        m_layer.szOsFile = static_cast<int>(sizeof(CountedFile)) + s_real->szOsFile;
        m_layer.xOpen = &Open;
        EXPECT_EQ(sqlite3_vfs_register(&m_layer, 1), SQLITE_OK);
    }
    // Connections opened through this layer must be closed by now, because their files still call
    // into it. Registering the real layer again with 1 makes it the default once more.
    ~CountingFileLayer() {
        sqlite3_vfs_unregister(&m_layer);
        sqlite3_vfs_register(s_real, 1);
    }
    // SQLite keeps the address of m_layer while it is registered, so a copy would not be the
    // registered layer.
    CountingFileLayer(const CountingFileLayer&) = delete;
    CountingFileLayer& operator=(const CountingFileLayer&) = delete;

    static int LogSyncs() { return s_logSyncs.load(); }

  private:
    // Our header, then the real layer's file right behind it.
    struct CountedFile {
        // Must be the first member: SQLite passes sqlite3_file pointers, and Of casts them
        // straight to this type.
        sqlite3_file base;
        bool isLog;
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static CountedFile* Of(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file); }

    // Opens the real file in the space behind the header and puts the forwarding table in front of
    // it. A null pMethods tells SQLite that there is nothing to close, so the header is cleared
    // first and stays so if the real layer set no table. If the open failed but a table was set,
    // the file is still wrapped, because SQLite will then call xClose.
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        CountedFile* counted = Of(file);
        std::memset(counted, 0, sizeof(CountedFile));
        const int rc = s_real->xOpen(s_real, name, counted->Real(), flags, outFlags);
        if (counted->Real()->pMethods == nullptr) return rc;
        // SQLite sets this flag when it opens a write-ahead log, so syncs of the database file
        // itself are not counted.
        counted->isLog = (flags & SQLITE_OPEN_WAL) != 0;
        s_methods = *counted->Real()->pMethods;
        FillMethods();
        counted->base.pMethods = &s_forwarding;
        return rc;
    }

    // Starts from the real table to keep its version, then replaces the methods with ones that
    // pass Real() on, since the real layer would misread our header as its own structure. Each
    // forwarder looks up its own file's table, because s_methods holds just the one from the
    // latest open.
    static void FillMethods() {
        s_forwarding = s_methods;
        s_forwarding.xClose = [](sqlite3_file* f) {
            const int rc = Of(f)->Real()->pMethods->xClose(Of(f)->Real());
            f->pMethods = nullptr;
            return rc;
        };
        s_forwarding.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            return Of(f)->Real()->pMethods->xRead(Of(f)->Real(), p, n, o);
        };
        s_forwarding.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
            return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), p, n, o);
        };
        s_forwarding.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size);
        };
        // Counts the request before passing it on, whatever the real sync returns.
        s_forwarding.xSync = [](sqlite3_file* f, int flags) {
            if (Of(f)->isLog) ++s_logSyncs;
            return Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags);
        };
        s_forwarding.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size);
        };
        s_forwarding.xLock = [](sqlite3_file* f, int level) {
            return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), level);
        };
        s_forwarding.xUnlock = [](sqlite3_file* f, int level) {
            return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), level);
        };
        s_forwarding.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), out);
        };
        s_forwarding.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
        };
        s_forwarding.xSectorSize = [](sqlite3_file* f) {
            return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real());
        };
        s_forwarding.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real());
        };
        s_forwarding.xShmMap = [](sqlite3_file* f, int page, int size, int extend,
                                  void volatile** out) {
            return Of(f)->Real()->pMethods->xShmMap(Of(f)->Real(), page, size, extend, out);
        };
        s_forwarding.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Of(f)->Real()->pMethods->xShmLock(Of(f)->Real(), offset, n, flags);
        };
        s_forwarding.xShmBarrier = [](sqlite3_file* f) {
            Of(f)->Real()->pMethods->xShmBarrier(Of(f)->Real());
        };
        s_forwarding.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return Of(f)->Real()->pMethods->xShmUnmap(Of(f)->Real(), deleteFlag);
        };
        s_forwarding.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Of(f)->Real()->pMethods->xFetch(Of(f)->Real(), o, n, p);
        };
        s_forwarding.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Of(f)->Real()->pMethods->xUnfetch(Of(f)->Real(), o, p);
        };
    }

    sqlite3_vfs m_layer{};
    // Static because the callbacks are plain functions without a this pointer; the state is
    // therefore shared, and only one layer may exist at a time.
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_io_methods s_methods{};
    static inline sqlite3_io_methods s_forwarding{};
    // Not reset between changes, so a test compares the count before and after.
    static inline std::atomic<int> s_logSyncs{0};
};

// The syncs of files whose name starts with `prefix` since `from` syncs were recorded.
int SyncsOf(const std::string& prefix, std::size_t from) {
    const std::lock_guard<std::mutex> hold(g_syncedLock);
    int count = 0;
    for (std::size_t i = from; i < g_synced.size(); ++i) {
        if (g_synced[i].rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

std::size_t SyncsSoFar() {
    const std::lock_guard<std::mutex> hold(g_syncedLock);
    return g_synced.size();
}

// Another program that reads the history and stays open, as the window does: the store's
// writer is then not the last connection, and its end moves nothing of the log into the
// file (which would sync the log whatever the level).
class OpenReader {
  public:
    explicit OpenReader(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "SELECT count(*) FROM draws", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~OpenReader() { sqlite3_close(m_db); }
    OpenReader(const OpenReader&) = delete;
    OpenReader& operator=(const OpenReader&) = delete;

  private:
    sqlite3* m_db = nullptr;
};

// With a write-ahead log, only the FULL sync level forces the log to the disk at each
// commit; a lower level leaves the newest changes to the next checkpoint.
TEST(StoreDurability, EveryStoredChangeIsSyncedToTheLogBeforeItCounts) {
    TempFolder folder;
    const CountingFileLayer layer;
    SqliteDrawStore store(folder / "history.sqlite3");
    const HistoryLoad load = store.Load();
    ASSERT_TRUE(load.Ok());
    DrawHistory history = *load.history;
    ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());  // creates the database
    const OpenReader window(folder / "history.sqlite3");

    for (int count = 437; count < 440; ++count) {
        const int before = CountingFileLayer::LogSyncs();
        const StoreOutcome stored = CommitDraw(store, history, count, SeededDraw(count));
        ASSERT_TRUE(stored.Ok()) << stored.reason;
        EXPECT_GT(CountingFileLayer::LogSyncs(), before) << "the append of draw " << count;
    }
    const int before = CountingFileLayer::LogSyncs();
    ASSERT_TRUE(CommitDraw(store, history, 300, SeededDraw(7)).Ok());
    EXPECT_GT(CountingFileLayer::LogSyncs(), before) << "the correction of draw 300";
}

// A backup (of an import, or of an older version before its upgrade) is on the disk before
// it takes its name: its copy is synced while it still has its temporary name.
struct BackupCase {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    void (*change)(SqliteDrawStore& store);
    const char* backup;  // the backup's suffix
    friend void PrintTo(const BackupCase& row, std::ostream* os) { *os << row.name; }
};

class BackupDurability : public testing::TestWithParam<BackupCase> {};

TEST_P(BackupDurability, TheCopyIsSyncedBeforeItTakesTheBackupsName) {
    TempFolder folder;
    const auto file = folder / "history.sqlite3";
    GetParam().make(file);
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.Load().Ok());
    const std::size_t from = SyncsSoFar();
    GetParam().change(store);
    // The copy's temporary name, in the history's folder.
    const std::string copy = (std::filesystem::absolute(folder.Path()) / ".kelvara-copy-").string();
    EXPECT_GE(SyncsOf(copy, from), 1);
    EXPECT_TRUE(std::filesystem::exists(file.string() + GetParam().backup));
}

INSTANTIATE_TEST_SUITE_P(
    Backups, BackupDurability,
    testing::Values(BackupCase{"Import",
                               [](const std::filesystem::path& file) {
                                   SqliteDrawStore store(file);
                                   ASSERT_TRUE(
                                       store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok());
                               },
                               [](SqliteDrawStore& store) {
                                   std::vector<DrawRecord> archive = BuiltInHistory().DrawArchive();
                                   archive.push_back(SeededDraw(1));
                                   ASSERT_TRUE(store.ReplaceHistory(archive).Ok());
                               },
                               ".bak"},
                    BackupCase{"UpgradeOfVersion1",
                               [](const std::filesystem::path& file) {
                                   test_support::MakeDatabase(file, BuiltInHistory().DrawArchive());
                               },
                               [](SqliteDrawStore& store) {
                                   DrawHistory history = *store.Load().history;
                                   ASSERT_TRUE(CommitDraw(store, history, 436, SeededDraw(1)).Ok());
                               },
                               ".v1.bak"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
