// The window program as a process: one copy at a time, and render, which draws a view into
// a PNG with no display.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../cli/run_kelvara.h"
#include "platform/application.h"
#include "resources/artwork.h"
#include "shell/kv.h"
#include "shell_fixture.h"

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
    const RunResult result = RunKelvara({}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                             "XDG_RUNTIME_DIR=" + m_runtime.path().toStdString()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(WindowProgramTest, RenderMainWritesTheMainWindowWithItsTitlePicture) {
    const std::string output = m_runtime.filePath("main.png").toStdString();
    const RunResult result = RunKelvara({"render", "main", "--output", output});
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
    const RunResult result = RunKelvara(arguments);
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

// The entry view shows a selection given with --set: number m's cell (column (m-1) div 7, row
// (m-1) mod 7 of the grid from (74,140), pitch 41 x 39) carries the red mark from
// (41c + 80, 39r + 146), in ascending order whatever order it was given in.
TEST_F(WindowProgramTest, RenderEntryShowsTheSelectionGivenWithSet) {
    const std::string output = m_runtime.filePath("entry.png").toStdString();
    const RunResult result = RunKelvara(
        {"render", "entry", "--index", "436", "--set", "35,2,9,1,16", "--output", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(output));
    const auto marked = [&](int m) {
        const int c = (m - 1) / 7;
        const int r = (m - 1) % 7;
        return Pixel(image, 41 * c + 80, 39 * r + 146) == qRgb(255, 0, 0);
    };
    for (int m = 1; m <= 35; ++m) {
        const bool selected = m == 1 || m == 2 || m == 9 || m == 16 || m == 35;
        EXPECT_EQ(marked(m), selected) << m;
    }
}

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
    const RunResult result = RunKelvara(arguments);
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
