// The window program as a process: one copy at a time, and render, which draws a view into
// a PNG with no display. A damaged history file is reported, by the command line and by the
// window, and never ends either with an exception.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "../cli/run_kelvara.h"
#include "history/store/sqlite_draw_store.h"
#include "platform/application.h"
#include "resources/artwork.h"
#include "shell/kv.h"
#include "shell_fixture.h"
#include "views/command_ids.h"

namespace kelvara::test_support {
namespace {

// Its own runtime directory (so its own lock) and history path for each test.
class WindowProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(m_runtime.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_environment.insert("KELVARA_HISTORY", m_runtime.filePath("history.sqlite3"));
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void StartWindow(QProcess& process) {
        process.setProcessEnvironment(m_environment);
        process.setProgram(KELVARA_EXE);
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Whether the process ended by itself. The limit is generous: a slow machine (or one
    // running the sanitizers) only makes it wait longer.
    static bool EndsByItself(QProcess& process) { return process.waitForFinished(30000); }

    // Waits until a running copy holds the single-instance lock in this runtime directory.
    bool WaitForLockHeld(QProcess& process) {
        const QString lockFile =
            m_runtime.filePath(QString::fromUtf8(kInstanceLockName) + QStringLiteral(".lock"));
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(lockFile)) {
            if (process.state() != QProcess::Running || timer.elapsed() > 30000) return false;
            process.waitForFinished(20);
        }
        return true;
    }

    static void Stop(QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Runs the program on the history of this test alone (the built-in one until a test
    // stores or imports draws), whoever runs the suite.
    RunResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--history", HistoryFile()});
        return RunKelvara(arguments);
    }
    std::string HistoryFile() const { return m_runtime.filePath("history.sqlite3").toStdString(); }
    std::string PathOf(const char* name) const { return m_runtime.filePath(name).toStdString(); }

    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment;
};

TEST_F(WindowProgramTest, ASecondCopyEndsWithCodeZeroWhileTheFirstRuns) {
    QProcess first;
    StartWindow(first);
    ASSERT_TRUE(WaitForLockHeld(first)) << "the first copy keeps its window open";

    QProcess second;
    StartWindow(second);
    EXPECT_TRUE(EndsByItself(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the running copy is left alone";
    Stop(first);
}

TEST_F(WindowProgramTest, TheWindowProgramEndsByItselfWhileTheLockIsHeld) {
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    const auto lock = platform::SingleInstanceLock::Acquire(kInstanceLockName);
    ASSERT_NE(lock, nullptr);
    QProcess copy;
    StartWindow(copy);
    EXPECT_TRUE(EndsByItself(copy));
    EXPECT_EQ(copy.exitCode(), 0);
}

TEST_F(WindowProgramTest, WithoutADisplayTheWindowProgramSaysSoInsteadOfAborting) {
    const RunResult result = RunKelvara(
        {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KELVARA_HISTORY=" + HistoryFile(),
             "XDG_RUNTIME_DIR=" + m_runtime.path().toStdString()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(WindowProgramTest, RenderMainWritesTheMainWindowWithItsTitlePicture) {
    const std::string output = m_runtime.filePath("main.png").toStdString();
    const RunResult result = Run({"render", "main", "--output", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    ASSERT_EQ(image.size(), QSize(638, 440));
    const QImage picture = resources::TitlePicture().convertToFormat(QImage::Format_RGB32);
    for (auto [x, y] : {std::pair{0, 0}, {216, 181}, {108, 20}, {29, 94}, {100, 150}}) {
        EXPECT_EQ(Pixel(image, 211 + x, 35 + y), Pixel(picture, x, y)) << x << "," << y;
    }
    EXPECT_EQ(Pixel(image, 210, 35), qRgb(192, 192, 192));
    EXPECT_EQ(Pixel(image, 211, 20), qRgb(192, 192, 192));
    // The buttons are drawn too: "Exit Program" covers its place.
    bool buttonDrawn = false;
    for (int x = 260; x < 378; ++x) buttonDrawn |= Pixel(image, x, 262) != qRgb(192, 192, 192);
    EXPECT_TRUE(buttonDrawn);
}

// A stored history of 437 draws whose two newest share a day, as the sqlite3 tool leaves it.
void MakeTwoDrawsShareADay(const std::string& file) {
    const RunResult added = RunKelvara({"--history", file, "add", "1", "2", "3", "4", "5"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(
        db, "UPDATE draws SET day = (SELECT day FROM draws WHERE idx = 435) WHERE idx = 436",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

constexpr const char* kSharedDay =
    ": row 437 (index 436): date 1997-02-26 is not after the date of the draw before it";

class DamagedHistoryCommandTest : public WindowProgramTest,
                                  public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(DamagedHistoryCommandTest, ExitsOneNamingTheFileTheRowAndWhatIsWrong) {
    MakeTwoDrawsShareADay(HistoryFile());
    const RunResult result = Run(GetParam());
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err.rfind("kelvara: " + HistoryFile() + kSharedDay, 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DamagedHistoryCommandTest,
    ::testing::Values(std::vector<std::string>{"report", "draws"},
                      std::vector<std::string>{"report", "frequency"},
                      std::vector<std::string>{"export"},
                      std::vector<std::string>{"add", "6", "7", "8", "9", "10"},
                      std::vector<std::string>{"render", "main", "--output", "/dev/null"}),
    [](const auto& info) {
        std::string name;
        for (const std::string& word : info.param) {
            if (word.rfind("--", 0) == 0) break;
            name += std::isalpha(static_cast<unsigned char>(word[0])) ? word : "N";
        }
        return name;
    });

// The window on the damaged file: the load names it, the window opens on the built-in
// history and tells the user in its warning box (here the recorder in its place), and the
// file is neither thrown at nor written.
class DamagedHistoryWindowTest : public ShellTest {
  protected:
    QTemporaryDir m_folder;
};

TEST_F(DamagedHistoryWindowTest, ShowsItsWarningOnTheBuiltInHistory) {
    ASSERT_TRUE(m_folder.isValid());
    const std::string file = m_folder.filePath("history.sqlite3").toStdString();
    MakeTwoDrawsShareADay(file);
    const std::string before = ReadBytes(file);

    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    ASSERT_FALSE(load.Ok());
    Restart(BuiltInHistory(), &store);
    std::vector<std::string> told;
    m_kv->SetStoreProblemReporter([&](const std::string& message) { told.push_back(message); });
    m_kv->ReportLoadProblem(load.error);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(file + kSharedDay, 0), 0u) << told[0];
    EXPECT_NE(told[0].find("The built-in history is shown; the file is left as it is."),
              std::string::npos)
        << told[0];
    EXPECT_EQ(Model().History(), BuiltInHistory());

    // A new draw is refused, with the same reason, and the file stays as it was.
    AnalyzerWindow& entry = OpenEntry(201);
    for (const auto& [x, y] : {std::pair{80, 150}, {80, 189}, {80, 228}, {80, 267}, {80, 306}}) {
        LeftClickAt(entry, x, y);
    }
    Click(entry, kSaveNewDataButton);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("storing is off until the file is repaired"), std::string::npos)
        << told[1];
    EXPECT_EQ(ReadBytes(file), before);
}

struct RenderCase {
    const char* name;
    std::vector<std::string> arguments;
    QRgb frame;
    friend void PrintTo(const RenderCase& row, std::ostream* os) { *os << row.name; }
};

class RenderViewTest : public WindowProgramTest,
                       public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderViewTest, DrawsTheViewWithItsFrame) {
    const RenderCase& c = GetParam();
    const std::string output = m_runtime.filePath("view.png").toStdString();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", output});
    const RunResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    ASSERT_EQ(image.size(), QSize(638, 440));
    EXPECT_EQ(Pixel(image, 1, 200), c.frame);
    EXPECT_EQ(Pixel(image, 320, 1), c.frame);
}

const QRgb kRed = qRgb(255, 0, 0);
INSTANTIATE_TEST_SUITE_P(
    EveryView, RenderViewTest,
    ::testing::Values(
        RenderCase{"Frequency", {"render", "frequency", "--span", "10"}, kRed},
        RenderCase{"Regression", {"render", "regression", "--number", "35"}, kRed},
        RenderCase{"Conjunction", {"render", "conjunction"}, kRed},
        RenderCase{"Overdue", {"render", "overdue"}, kRed},
        RenderCase{"ChartDate", {"render", "chart-date", "--index", "0"}, kRed},
        RenderCase{"Chart", {"render", "chart", "--index", "200"}, kRed},
        RenderCase{"Patterns", {"render", "patterns"}, qRgb(127, 0, 255)},
        RenderCase{"EntryDate", {"render", "entry-date", "--index", "436"}, kRed},
        RenderCase{"Entry", {"render", "entry", "--index", "236"}, kRed},
        RenderCase{"TrendDate", {"render", "trend-date"}, kRed},
        RenderCase{"Trend", {"render", "trend", "--index", "5", "--number", "7"}, kRed},
        RenderCase{"Skips", {"render", "skips", "--span", "all"}, kRed},
        RenderCase{"Random", {"render", "random", "--set", "1,2,3,4,35"}, qRgb(255, 0, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers whose cells in the entry view's grid carry the red mark (column (m-1) div 7, row
// (m-1) mod 7 of the grid from (74,140), pitch 41 x 39, marked from (41c + 80, 39r + 146)).
std::vector<int> MarkedEntryNumbers(const QImage& image) {
    std::vector<int> marked;
    for (int m = 1; m <= 35; ++m) {
        const int c = (m - 1) / 7;
        const int r = (m - 1) % 7;
        if (Pixel(image, 41 * c + 80, 39 * r + 146) == qRgb(255, 0, 0)) marked.push_back(m);
    }
    return marked;
}

// The entry view shows a selection given with --set: number m's cell (column (m-1) div 7, row
// (m-1) mod 7 of the grid from (74,140), pitch 41 x 39) carries the red mark from
// (41c + 80, 39r + 146), in ascending order whatever order it was given in.
TEST_F(WindowProgramTest, RenderEntryShowsTheSelectionGivenWithSet) {
    const std::string output = m_runtime.filePath("entry.png").toStdString();
    const RunResult result =
        Run({"render", "entry", "--index", "436", "--set", "35,2,9,1,16", "--output", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    EXPECT_EQ(MarkedEntryNumbers(image), (std::vector<int>{1, 2, 9, 16, 35}));
}

// --index opens the entry view on that draw: its numbers are the marked ones (the two newest
// built-in draws).
TEST_F(WindowProgramTest, RenderEntryShowsTheDrawGivenWithIndex) {
    for (auto [index, numbers] :
         {std::pair{"435", std::vector<int>{8, 17, 27, 30, 35}}, {"434", {4, 15, 20, 29, 32}}}) {
        const std::string output = PathOf("entry.png");
        const RunResult result = Run({"render", "entry", "--index", index, "--output", output});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(MarkedEntryNumbers(QImage(QString::fromStdString(output))), numbers) << index;
    }
}

// --number is the tested number of the conjunction view: its column (bar at x = 16n + 49)
// has no bar, while every other number has at least a stub at y = 355 in dark blue.
struct ConjunctionNumberCase {
    const char* name;
    std::vector<std::string> options;
    int tested;
    int other;
    friend void PrintTo(const ConjunctionNumberCase& row, std::ostream* os) { *os << row.name; }
};

class RenderConjunctionNumberTest : public WindowProgramTest,
                                    public ::testing::WithParamInterface<ConjunctionNumberCase> {};

TEST_P(RenderConjunctionNumberTest, LeavesTheTestedNumbersBarOut) {
    const ConjunctionNumberCase& c = GetParam();
    const std::string output = PathOf("conjunction.png");
    std::vector<std::string> arguments = {"render", "conjunction", "--output", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    EXPECT_EQ(Pixel(image, 16 * c.tested + 49, 355), qRgb(192, 192, 192));
    EXPECT_EQ(Pixel(image, 16 * c.other + 49, 355), qRgb(0, 0, 127));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderConjunctionNumberTest,
    ::testing::Values(ConjunctionNumberCase{"DefaultNumber1", {}, 1, 7},
                      ConjunctionNumberCase{"Number7", {"--number", "7"}, 7, 1},
                      ConjunctionNumberCase{"Number35", {"--number", "35"}, 35, 34}),
    [](const auto& info) { return std::string(info.param.name); });

// --span chooses the frequency analyzer's span. In this history the last 10 draws are all
// 1..5 and the 190 before them 11..35 in turn (38 times each). Over 200 draws the counts run
// from 0 to 38: scale 331 / 38 = 8, number 1 (10 times) rises to 355 - 80 = 275 and number
// 11 to 355 - 304 = 51. Over 10 draws they run from 0 to 10: scale 33, number 1 rises to 25
// and number 11 is a stub.
struct FrequencySpanCase {
    const char* name;
    std::vector<std::string> options;
    bool number1ReachesY200;
    bool number11ReachesY100;
    friend void PrintTo(const FrequencySpanCase& row, std::ostream* os) { *os << row.name; }
};

class RenderFrequencySpanTest : public WindowProgramTest,
                                public ::testing::WithParamInterface<FrequencySpanCase> {};

TEST_P(RenderFrequencySpanTest, CountsOverTheGivenSpan) {
    const FrequencySpanCase& c = GetParam();
    const std::string csv = PathOf("draws.csv");
    {
        std::ofstream out(csv);
        for (int d = 0; d < 190; ++d) {
            const int first = 11 + 5 * (d % 5);
            out << first << ' ' << first + 1 << ' ' << first + 2 << ' ' << first + 3 << ' '
                << first + 4 << '\n';
        }
        for (int d = 0; d < 10; ++d) out << "1 2 3 4 5\n";
        out.close();
        ASSERT_TRUE(out);
    }
    const RunResult imported = Run({"import", csv});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    const std::string output = PathOf("frequency.png");
    std::vector<std::string> arguments = {"render", "frequency", "--output", output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    const QRgb bar = qRgb(127, 0, 127);
    const QRgb grey = qRgb(192, 192, 192);
    EXPECT_EQ(Pixel(image, 16 * 1 + 49, 200), c.number1ReachesY200 ? bar : grey);
    EXPECT_EQ(Pixel(image, 16 * 11 + 49, 100), c.number11ReachesY100 ? bar : grey);
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderFrequencySpanTest,
    ::testing::Values(FrequencySpanCase{"Default200", {}, false, true},
                      FrequencySpanCase{"Span200", {"--span", "200"}, false, true},
                      FrequencySpanCase{"Span10", {"--span", "10"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRenderCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    friend void PrintTo(const BadRenderCase& row, std::ostream* os) { *os << row.name; }
};

class BadRenderTest : public WindowProgramTest,
                      public ::testing::WithParamInterface<BadRenderCase> {};

TEST_P(BadRenderTest, ExitsWithItsCodeAndOneLine) {
    const BadRenderCase& c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    for (auto& a : arguments) {
        if (a == "OUT") a = m_runtime.filePath("out.png").toStdString();
    }
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadRenderTest,
    ::testing::Values(
        BadRenderCase{"UnknownView", {"render", "calendar", "--output", "OUT"}, 2},
        BadRenderCase{"NoOutput", {"render", "main"}, 2},
        BadRenderCase{
            "NumberTooHigh", {"render", "regression", "--number", "36", "--output", "OUT"}, 2},
        BadRenderCase{"BadSpan", {"render", "frequency", "--span", "30", "--output", "OUT"}, 2},
        BadRenderCase{
            "IndexOfAViewWithoutDates", {"render", "main", "--index", "3", "--output", "OUT"}, 2},
        BadRenderCase{
            "IndexPastTheNewestDraw", {"render", "chart", "--index", "436", "--output", "OUT"}, 2},
        BadRenderCase{"IndexBeforeTheEntryRange",
                      {"render", "entry-date", "--index", "235", "--output", "OUT"},
                      2},
        BadRenderCase{"SetWithARepeatedNumber",
                      {"render", "random", "--set", "1,2,3,4,4", "--output", "OUT"},
                      2},
        BadRenderCase{
            "SetOfFourNumbers", {"render", "random", "--set", "1,2,3,4", "--output", "OUT"}, 2},
        BadRenderCase{
            "UnwritableOutput", {"render", "main", "--output", "/nonexistent-dir/main.png"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara::test_support
