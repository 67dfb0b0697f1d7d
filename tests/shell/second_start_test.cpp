// A second start of the window while one runs: what it says and does for each place the
// running window may show (this display or another, this history or another, no answer), the
// place as the copies exchange it, and two real copies on the offscreen platform.
#include "shell/second_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../cli/run_kelvara.h"
#include "platform/instance_channel.h"
#include "shell/kv.h"
#include "shell_fixture.h"

namespace kelvara::test_support {
namespace {

// The asking copy's place in every notice case. The rows that get an answer from another place
// change just one field of it, so the changed field alone decides what the notice says.
const WindowPlace kHere{"display :0", "/home/u/.local/share/kelvara/history.sqlite3"};

struct NoticeCase {
    const char* name;
    std::optional<WindowPlace> there;
    // The process number named when there is no answer. Without a value the message must leave the
    // process out altogether.
    std::optional<long long> holder;
    bool bringToFront;
    bool messageBox;
    std::vector<std::string> says;     // parts of the message, in this order
    std::vector<std::string> saysNot;  // parts it must not have
    // Makes a failing case print its name; the test library would otherwise dump the bytes of the
    // row.
    friend void PrintTo(const NoticeCase& row, std::ostream* os) { *os << row.name; }
};

class NoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTest, SaysWhereTheWindowIsOpenAndWhatHappened) {
    const NoticeCase& c = GetParam();
    const SecondStartNotice notice = NoticeFor(kHere, c.there, c.holder);
    EXPECT_EQ(notice.bringToFront, c.bringToFront);
    EXPECT_EQ(notice.messageBox, c.messageBox);
    // Each search starts where the last part ended, so the parts must come in the listed order and
    // cannot overlap. A history path after "brought to the front" would fail a row that lists the
    // path first.
    std::size_t at = 0;
    for (const std::string& part : c.says) {
        const std::size_t found = notice.message.find(part, at);
        // This has to stop the test: going on with npos would wrap the next start position round
        // to a meaningless place near the start of the message.
        ASSERT_NE(found, std::string::npos) << "\"" << part << "\" in: " << notice.message;
        at = found + part.size();
    }
    for (const std::string& part : c.saysNot) {
        EXPECT_EQ(notice.message.find(part), std::string::npos) << notice.message;
    }
}

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, NoticeTest,
    ::testing::Values(
        // The window the user asked for is there: it comes to the front, no box over it.
        NoticeCase{"SameDisplayAndHistoryIsBroughtToTheFront",
                   kHere,
                   123,
                   true,
                   false,
                   {"already open on display :0 with the history " + kHere.history,
                    "brought to the front"},
                   {"close it", "process"}},
        NoticeCase{"AnotherHistoryIsBroughtToTheFrontAndNamed",
                   WindowPlace{"display :0", "/tmp/old.sqlite3"},
                   123,
                   true,
                   true,
                   {"with the history /tmp/old.sqlite3", "brought to the front",
                    "close it to open the history " + kHere.history},
                   {}},
        NoticeCase{"TheBuiltInHistoryIsNamedSo",
                   WindowPlace{"display :0", ""},
                   std::nullopt,
                   true,
                   true,
                   {"with the built-in history", "to open the history " + kHere.history},
                   {}},
        NoticeCase{"AnotherDisplayIsNamedAndLeftAlone",
                   WindowPlace{"display :1", kHere.history},
                   123,
                   false,
                   true,
                   {"already open on display :1", "close it there to open one on display :0"},
                   {"brought to the front"}},
        NoticeCase{"NoAnswerNamesTheProcess",
                   std::nullopt,
                   4242,
                   false,
                   true,
                   {"already open (process 4242)", "did not say where"},
                   {"brought"}},
        NoticeCase{"NoAnswerAndNoProcess",
                   std::nullopt,
                   std::nullopt,
                   false,
                   true,
                   {"already open, and did not say where"},
                   {"process", "brought"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlace, GoesBetweenTheCopiesAsItIs) {
    // An empty history, colons and dots in the display, and a path with a space, non-ASCII letters
    // and a line break: none may be trimmed, escaped or taken for the end of a field.
    for (const WindowPlace& place :
         {kHere, WindowPlace{"the offscreen platform", ""},
          WindowPlace{"display localhost:10.0", "/a b/ünïcode\n.sqlite3"}}) {
        EXPECT_EQ(DecodePlace(EncodePlace(place)), place);
    }
}

TEST(WindowPlace, WhatNoCopyOfOursWroteIsNoPlace) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; as a plain C string the third text would end before its
    // first character. The texts are refused for having nothing at all, no zero byte, nothing
    // before the zero byte, and one zero byte too many.
    for (const std::string& text : {""s, "display :0"s, "\0/history"s, "a\0b\0c"s}) {
        EXPECT_EQ(DecodePlace(text), std::nullopt) << text;
    }
}

TEST(WindowPlace, TheHistoryIsTheFileWhateverItsName) {
    TestApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString real = folder.filePath("history.sqlite3");
    QFile file(real);
    // The file has to exist, if empty: canonicalFilePath gives an empty string for a missing file,
    // and the comparisons below would then prove nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString link = folder.filePath("link.sqlite3");
    ASSERT_TRUE(QFile::link(real, link));
    const std::string canonical = QFileInfo(real).canonicalFilePath().toStdString();

    EXPECT_EQ(ThisPlace(link.toStdString()).history, canonical);
    // The current directory belongs to the whole process, so it is kept here and put back before
    // the test ends and the temporary folder is removed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    EXPECT_EQ(ThisPlace("history.sqlite3").history, canonical);
    // Not made yet: where it will be.
    EXPECT_EQ(ThisPlace("new.sqlite3").history,
              QDir(folder.path()).absoluteFilePath("new.sqlite3").toStdString());
    QDir::setCurrent(previous);
    // An empty name means the built-in history and must stay empty. Resolved like a relative path,
    // it would turn into the current directory.
    EXPECT_EQ(ThisPlace("").history, "");
    EXPECT_EQ(ThisPlace("").display, "the offscreen platform");
}

// Two copies of the program, each with the runtime folder of this test.
class SecondStartProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(m_runtime.isValid());
        // Starts from the full system environment because setProcessEnvironment replaces what the
        // child would inherit instead of adding to it.
        m_environment = QProcessEnvironment::systemEnvironment();
        // The copies meet through this folder, so a window the user has open elsewhere neither
        // answers these tests nor is disturbed by them.
        m_environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override {
        m_first.terminate();
        // Asks first and forces only after five seconds. When the first copy was never started,
        // both waits return at once. Runs after a failed assertion too, so no copy is left behind.
        if (!m_first.waitForFinished(5000)) {
            m_first.kill();
            m_first.waitForFinished(5000);
        }
    }

    std::string History() const { return m_runtime.filePath("history.sqlite3").toStdString(); }

    // The first copy, once it answers second starts.
    void StartFirst() {
        m_first.setProcessEnvironment(m_environment);
        m_first.setProgram(KELVARA_EXE);
        m_first.setArguments({"--history", QString::fromStdString(History())});
        m_first.start();
        ASSERT_TRUE(m_first.waitForStarted(5000));
        // The socket is the sign to wait for: a process that has merely started cannot yet tell a
        // second copy where its window is.
        const QString socket = m_runtime.filePath(QString::fromUtf8(kInstanceLockName) + ".socket");
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(socket)) {
            ASSERT_EQ(m_first.state(), QProcess::Running) << "the first copy ended";
            ASSERT_LT(timer.elapsed(), 30000) << "the first copy does not answer";
            // Serves as the pause between looks, 20 ms at most, and returns early if the copy
            // ends. It also lets QProcess notice that end: no event loop runs here, so state()
            // would otherwise go on saying Running.
            m_first.waitForFinished(20);
        }
    }

    RunResult SecondStart(const std::string& history) {
        // Returns once the second copy has ended. It gets the same runtime folder and platform as
        // the first, so only the history can differ.
        return RunKelvara(
            {"--history", history},
            {"XDG_RUNTIME_DIR=" + m_runtime.path().toStdString(), "QT_QPA_PLATFORM=offscreen"});
    }

    // Declared before m_first and so destroyed after it: the folder outlasts the process that uses
    // it.
    QTemporaryDir m_runtime;
    QProcessEnvironment m_environment;
    QProcess m_first;
};

TEST_F(SecondStartProcessTest, OnTheSameHistoryTheRunningWindowIsBroughtToTheFront) {
    StartFirst();
    const RunResult second = SecondStart(History());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, "");
    // The expected path goes through ThisPlace, as the program may report a resolved form of the
    // path it was given.
    EXPECT_NE(second.err.find("already open on the offscreen platform with the history " +
                              ThisPlace(History()).history + ", and is brought to the front."),
              std::string::npos)
        << second.err;
    EXPECT_EQ(m_first.state(), QProcess::Running) << "the running copy goes on";
}

TEST_F(SecondStartProcessTest, OnAnotherHistoryItSaysWhichOneIsOpen) {
    StartFirst();
    // Only a name: no file is made here, so the check at the end can tell whether the second copy
    // created one.
    const std::string other = m_runtime.filePath("other.sqlite3").toStdString();
    const RunResult second = SecondStart(other);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.err.find("with the history " + ThisPlace(History()).history +
                              ", and is brought to the front. Only one can be open at a time: "
                              "close it to open the history " +
                              ThisPlace(other).history + "."),
              std::string::npos)
        << second.err;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(other))) << "nothing was made of it";
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

}  // namespace
}  // namespace kelvara::test_support
