// Every file the store keeps survives every command: none is ever an output, a read-only
// history's failed change leaves nothing behind to block the next one, read-only commands
// leave nothing beside the history, and a journal the program does not read, or a damaged
// entry of it, is refused as every command refuses it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run_kelvara.h"
#include "support/as_nobody.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::RunKelvara;
using test_support::RunResult;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The order in which a directory is iterated is unspecified, so the names are sorted to let a test
// compare the whole list. Entries of subfolders are not included.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps the bytes exact, and an existing file is replaced. The temporary stream closes
// at the end of the statement, so the content is on file before the caller's next step.
void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The history has the folder "work" to itself, apart from the data and run folders, so a listing
// of it shows exactly what a command left beside the history.
class KeptFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_folder);
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "run");
    }
    // Points the program's data and runtime folders into the temporary folder, which keeps the
    // tests away from the user's own.
    std::vector<std::string> Environment() const {
        return {"XDG_DATA_HOME=" + (m_root / "data").string(),
                "XDG_RUNTIME_DIR=" + (m_root / "run").string()};
    }
    // Puts --history before the command's own words, so a test names just the command and its
    // arguments.
    RunResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        return RunKelvara(arguments, Environment());
    }
    // No history file exists until a change is made, so one added draw creates it. The built-in
    // draws end at 435, which makes this one 436, the draw later tests correct.
    void MakeHistory() {
        const RunResult made = Run({"add", "1", "2", "3", "4", "5"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // SQL run by Debian's sqlite3 on the history, as another program would; empty when done.
    std::optional<std::string> Sql(const std::string& sql) {
        // An exit code of 127 stands for a program that could not be found. The returned text is
        // meant for GTEST_SKIP, so a machine without sqlite3 skips the test instead of failing it.
        const RunResult run =
            test_support::RunProcess("/usr/bin/sqlite3", {m_history.string(), sql});
        if (run.exitCode == 0) return std::nullopt;
        return run.exitCode == 127 ? "needs Debian's sqlite3 (scripts/setup-deps)"
                                   : "sqlite3 failed: " + run.err;
    }

    // Members are initialised in the order declared and each path is built from the one above it,
    // so this order has to stay. The temporary folder also outlives the paths when the fixture is
    // destroyed.
    test_support::TempFolder m_temp;
    fs::path m_root = m_temp.Path();
    fs::path m_folder = m_root / "work";
    fs::path m_history = m_folder / "vb.sqlite3";
};

// ---- no kept file is an output -----------------------------------------------------------

struct KeptOutputCase {
    const char* name;
    const char* suffix;  // of the kept file, after the history's name
    bool exists;         // the file is there (as "kept"), else only its name
    // Used when the file exists; the cases without a file give 0.
    mode_t mode;
    friend void PrintTo(const KeptOutputCase& row, std::ostream* os) { *os << row.name; }
};

class KeptFileAsOutput : public KeptFilesTest,
                         public testing::WithParamInterface<KeptOutputCase> {};

// Exporting or rendering onto a kept file must fail without touching it, whether the file is
// there, is read-only or is still to be made.
TEST_P(KeptFileAsOutput, IsRefusedByExportAndRenderAndStaysAsItWas) {
    MakeHistory();
    const KeptOutputCase& row = GetParam();
    const fs::path kept = m_history.string() + row.suffix;
    if (row.exists) {
        Write(kept, "kept");
        // chmod sets the exact mode, which the umask would otherwise influence at creation.
        ASSERT_EQ(chmod(kept.c_str(), row.mode), 0);
    }
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"export", kept.string()}, {"render", "main", "--output", kept.string()}}) {
        const RunResult result = Run(command);
        EXPECT_EQ(result.exitCode, 1) << command[0] << ": " << result.err;
        EXPECT_TRUE(Holds(result.err, "a file of the history " + m_history.string())) << result.err;
        EXPECT_TRUE(Holds(result.err, "not written")) << result.err;
        // A file that was there must keep its bytes, and a missing one must not appear, not even
        // empty.
        if (row.exists) {
            EXPECT_EQ(test_support::ReadBytes(kept.string()), "kept") << command[0];
        } else {
            EXPECT_FALSE(fs::exists(kept)) << command[0];
        }
    }
    // The history itself still opens after both refusals and still has its added draw.
    EXPECT_EQ(Run({"report", "draws", "--from", "436"}).exitCode, 0);
}

// Each suffix is appended to the history's full file name, so ".bak-wal" means vb.sqlite3.bak-wal,
// and "-journal" belongs to the history itself.
INSTANTIATE_TEST_SUITE_P(
    Files, KeptFileAsOutput,
    testing::Values(KeptOutputCase{"UpgradeBackup", ".v1.bak", true, 0644},
                    KeptOutputCase{"ReadOnlyUpgradeBackup", ".v1.bak", true, 0444},
                    KeptOutputCase{"UpgradeBackupNotYetMade", ".v1.bak", false, 0},
                    KeptOutputCase{"LaterUpgradeBackup", ".v1.2.bak", true, 0644},
                    KeptOutputCase{"ImportBackup", ".bak", true, 0644},
                    KeptOutputCase{"ImportBackupNotYetMade", ".bak", false, 0},
                    KeptOutputCase{"ImportBackupsLog", ".bak-wal", true, 0644},
                    KeptOutputCase{"ImportBackupsIndex", ".bak-shm", true, 0644},
                    KeptOutputCase{"UpgradeBackupsLog", ".v1.bak-wal", true, 0644},
                    KeptOutputCase{"UpgradeBackupsJournal", ".v1.bak-journal", false, 0},
                    KeptOutputCase{"RollbackJournal", "-journal", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a history this user may not write ----------------------------------------------------

// As a user who may not write the history (mode 444) in a folder of their own, as nobody where
// the tests run as root: every change fails and leaves nothing beside the file; once the file
// may be written again, the next change succeeds.
TEST_F(KeptFilesTest, AReadOnlyHistoryBlocksNoLaterChange) {
    MakeHistory();
    // Gives "history undo" a correction to take back, so its failure below is about permissions
    // and not about an empty journal.
    ASSERT_EQ(Run({"set", "436", "6", "7", "8", "9", "10"}).exitCode, 0);
    // Written outside the history's folder, so it does not show in the listings, and made while
    // the history is still writable; it later serves as the file to import.
    const RunResult exported = Run({"export", (m_root / "draws.csv").string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Root may write a file whatever its mode, so the mode 444 below would stop nothing. The
    // commands then run as nobody instead.
    const bool asNobody = geteuid() == 0;
    std::optional<test_support::FilesForNobody> forNobody;
    if (asNobody) {
        // Nobody must be able to pass through the temporary folder and read the CSV file in it.
        ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
        ASSERT_EQ(chmod((m_root / "draws.csv").c_str(), 0644), 0);
        // Nobody owns the folder as well as the file and so could create files there. That leaves
        // the file's own mode as the reason a change fails, and makes a leftover possible to
        // detect.
        ASSERT_EQ(chown(m_folder.c_str(), test_support::kNobody, test_support::kNogroup), 0);
        ASSERT_EQ(chown(m_history.c_str(), test_support::kNobody, test_support::kNogroup), 0);
        ASSERT_EQ(chmod((m_root / "run").c_str(), 0777), 0);
        const fs::path program = KELVARA_EXE;
        // The program and the library beside it are handed over together, since nobody runs them
        // from this folder and not from the build's.
        forNobody.emplace(
            m_root / "for-nobody",
            std::vector<fs::path>{program, program.parent_path() / "libkelvara_gui.so"});
        if (forNobody->Problem()) GTEST_SKIP() << *forNobody->Problem();
    }
    // Runs a command as the user under test: directly when the tests are not root, otherwise as
    // nobody with the extra environment that needs.
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--history", m_history.string()});
        if (!asNobody) return RunKelvara(arguments, Environment());
        std::vector<std::string> environment = Environment();
        for (const std::string& entry : forNobody->Environment()) environment.push_back(entry);
        return test_support::RunProcess((*forNobody / "kelvara").string(), arguments, environment,
                                        test_support::BecomeNobody);
    };
    // Comes after all the preparation, since making the history and correcting it both need write
    // access.
    ASSERT_EQ(chmod(m_history.c_str(), 0444), 0);
    const std::string before = test_support::ReadBytes(m_history.string());
    // The commands run one after another on the same history, so something left by one would also
    // be met by the next.
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"add", "11", "12", "13", "14", "15"},
                                               {"set", "436", "16", "17", "18", "19", "20"},
                                               {"history", "undo"},
                                               {"import", (m_root / "draws.csv").string()}}) {
        const RunResult result = run(command);
        EXPECT_EQ(result.exitCode, 1) << command[0] << ": " << result.err;
        EXPECT_TRUE(Holds(result.err, "the file may not be written (its permissions)"))
            << command[0] << ": " << result.err;
        // Checked after each command, so a leftover is traced to the command that made it.
        EXPECT_EQ(NamesIn(m_folder), std::vector<std::string>{"vb.sqlite3"}) << command[0];
    }
    // Read-only commands read it and leave nothing either.
    const RunResult report = run({"report", "frequency"});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(NamesIn(m_folder), std::vector<std::string>{"vb.sqlite3"});
    // Neither the failed changes nor the report altered a byte of the history.
    EXPECT_EQ(test_support::ReadBytes(m_history.string()), before);

    // Restoring write permission is all that is done before the next change, so nothing has to be
    // cleared away first.
    ASSERT_EQ(chmod(m_history.c_str(), 0644), 0);
    const RunResult next = run({"add", "11", "12", "13", "14", "15"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    const RunResult count = Run({"report", "draws", "--from", "437", "--format", "csv"});
    // The added draw is 437 because 436 is already there. The long date holds a comma, so CSV puts
    // it in quotes.
    EXPECT_TRUE(Holds(count.out, "\n437,1997-02-28,\"Friday February 28, 1997\",11,12,13,14,15,"))
        << count.out;
}

// ---- read-only commands leave nothing -----------------------------------------------------

TEST_F(KeptFilesTest, ReadOnlyCommandsLeaveNothingSoANewHistoryMeetsNothing) {
    // Each command reads an existing history, and the folder must afterwards hold the history file
    // and nothing else.
    MakeHistory();
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"report", "frequency"},
                                               {"report", "draws", "--from", "430"},
                                               {"report", "skips", "--span", "all"},
                                               {"history", "log"},
                                               {"history", "imports"},
                                               {"export"},
                                               {"check", "1", "2", "3", "4", "5"}}) {
        const RunResult result = Run(command);
        EXPECT_EQ(result.exitCode, 0) << command[0] << " " << command[1] << ": " << result.err;
        EXPECT_EQ(NamesIn(m_folder), std::vector<std::string>{"vb.sqlite3"})
            << command[0] << " " << command[1];
    }
    // Removing just the history leaves any companion file in place, where a new history of the
    // same name would meet it.
    fs::remove(m_history);
    const RunResult made = Run({"add", "1", "2", "3", "4", "5"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
}

// An empty log (and its index) that a reader of an earlier release left holds nothing: a new
// history of the name is made.
TEST_F(KeptFilesTest, AnEmptyLogLeftBesideAGoneHistoryIsNoBar) {
    // MakeHistory is not called here: the two companion files are there and the history is not.
    Write(m_history.string() + "-wal", "");
    Write(m_history.string() + "-shm", std::string(32768, '\0'));
    const RunResult made = Run({"add", "1", "2", "3", "4", "5"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    // Both leftovers are gone as well, so the new history stands alone in its folder.
    EXPECT_EQ(NamesIn(m_folder), std::vector<std::string>{"vb.sqlite3"});
}

// ---- journals this program does not read --------------------------------------------------

struct ForeignJournalCase {
    const char* name;
    const char* sql;
    // The part of the message after the history's path; it must be the same from each command the
    // test runs.
    const char* said;
    friend void PrintTo(const ForeignJournalCase& row, std::ostream* os) { *os << row.name; }
};

class ForeignJournal : public KeptFilesTest,
                       public testing::WithParamInterface<ForeignJournalCase> {};

TEST_P(ForeignJournal, HistoryLogRefusesItAsEveryCommandDoes) {
    MakeHistory();
    // Puts a correction in the journal, so a list that wrongly claimed there was none would be
    // caught.
    ASSERT_EQ(Run({"set", "436", "6", "7", "8", "9", "10"}).exitCode, 0);
    // The SQL runs after the history is complete, since the program itself would refuse the file
    // from then on.
    if (const auto why = Sql(GetParam().sql)) GTEST_SKIP() << *why;
    const RunResult report = Run({"report", "draws"});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(Holds(report.err, GetParam().said)) << report.err;
    for (const char* list : {"log", "imports"}) {
        const RunResult log = Run({"history", list});
        EXPECT_EQ(log.exitCode, 1) << log.out;
        // The path before the message shows that the refusal names the file it is about.
        EXPECT_TRUE(Holds(log.err, m_history.string() + ": " + GetParam().said)) << log.err;
        // An unreadable journal must not be reported as an empty one.
        EXPECT_FALSE(Holds(log.out, "no draw has been corrected")) << log.out;
    }
    const RunResult undo = Run({"history", "undo"});
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_TRUE(Holds(undo.err, GetParam().said)) << undo.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignJournal,
    testing::Values(
        ForeignJournalCase{"NewerVersion", "PRAGMA user_version=4", "has schema version 4"},
        ForeignJournalCase{"ForeignApplicationId", "PRAGMA application_id=7",
                           "is not a Kelvara history (its application id is not this program's)"},
        ForeignJournalCase{"NoVersion", "PRAGMA user_version=0",
                           "is not a Kelvara history (it has no schema version)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal value another program wrote is never shown as another number (300 as 44).
TEST_F(KeptFilesTest, ADamagedJournalEntryIsNamedNeverShownAsAnotherNumber) {
    MakeHistory();
    ASSERT_EQ(Run({"set", "436", "6", "7", "8", "9", "10"}).exitCode, 0);
    // The highest id is the newest entry, the correction made just above. 300 does not fit in one
    // byte and would be cut to 300 - 256 = 44, which is a different number.
    if (const auto why = Sql("UPDATE corrections SET old1 = 300 WHERE id = "
                             "(SELECT max(id) FROM corrections)")) {
        GTEST_SKIP() << *why;
    }
    // The first element spells out its type because the loop deduces the element type from it; the
    // others are plain brace lists. Undo is included because it too must refuse the damaged entry.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"history", "log"},
                                                    {"history", "log", "--format", "json"},
                                                    {"history", "undo"}}) {
        const RunResult result = Run(command);
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_TRUE(
            Holds(result.err, m_history.string() + ": the corrections journal is damaged: entry "))
            << result.err;
        // The message gives the stored value as it is, with the draw it belongs to and the range
        // it breaks.
        EXPECT_TRUE(Holds(result.err, "(draw 436): number 300 is outside 1 to 35")) << result.err;
        EXPECT_FALSE(Holds(result.out, "44")) << result.out;
    }
}

}  // namespace
}  // namespace kelvara
