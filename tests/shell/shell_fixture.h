// A fresh application object with its main window for each test, on the one Qt application
// of the test program, and the user's gestures: button clicks and menu choices.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/builtin_history.h"
#include "history/draw_store.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"

namespace kelvara::test_support {

platform::Application& TestApplication();

QRgb ToQRgb(platform::Rgb colour);
QRgb Pixel(const QImage& image, int x, int y);

struct RecordedDialog {
    std::string name;
    std::string caption;
    const platform::Window* owner;
};

struct ReceivedCommand {
    ViewState window;
    int id;
};

// A store that answers every save with the same outcome; after a Changed it can give the
// history that another program left. `changed` is its answer to whether the history changed
// since it was read, until the next reading.
class ScriptedStore final : public DrawStore {
  public:
    StoreOutcome StoreDraw(const DrawChange&) override {
        ++calls;
        return outcome;
    }
    std::optional<DrawHistory> Reload(std::string& error) override {
        ++reloads;
        changed = false;
        if (!onDisk) error = "cannot be read";
        return onDisk;
    }
    bool ChangedSinceRead() override { return changed; }
    bool ReadBuiltIn() const override { return noFile; }

    StoreOutcome outcome{StoreStatus::Failed, "history.sqlite3: disk I/O error (No space left)"};
    std::optional<DrawHistory> onDisk;
    int calls = 0;
    bool changed = false;
    int reloads = 0;
    // The file is gone: onDisk is the built-in history the store gives then.
    bool noFile = false;
};

// The built-in history with these draws after its newest.
DrawHistory BuiltInPlus(std::vector<DrawRecord> extra);

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program again on this history (and store), as a fresh start would.
    void Restart(DrawHistory history, DrawStore* store = nullptr);

    AnalyzerModel& Model() { return m_kv->Model(); }
    AnalyzerWindow& Main() { return *m_kv->MainWindow(); }
    // The open window of the view; fails the test when it is not open.
    AnalyzerWindow& WindowOf(ViewState view);

    static void Click(AnalyzerWindow& window, int buttonId);
    static void Choose(AnalyzerWindow& window, int commandId);
    static bool IsGrayed(AnalyzerWindow& window, int commandId);
    // A left mouse button press at a point of the client area, as the window system sends it.
    static void LeftClickAt(AnalyzerWindow& window, int x, int y);
    // A key typed as the user types it: pressed and released on the widget of the window
    // that has the keyboard focus (the window itself when none has).
    static void TypeKey(AnalyzerWindow& window, Qt::Key key);
    // Runs the pending repaint (as the message loop would) and gives the backing image.
    static QImage& Painted(AnalyzerWindow& window);
    // The whole client area painted again, as on first show.
    static QImage& Repainted(AnalyzerWindow& window);

    // Opens a view the way the user does: its main window button, then 1020 for a
    // follow-up view.
    AnalyzerWindow& OpenByButtons(ViewState view);
    // The draw entry view through the buttons, painted: on the newest draw (slot 200) or the
    // next new one (slot 201).
    AnalyzerWindow& OpenEntry(int slot);

    std::unique_ptr<KV> m_kv;
    std::vector<RecordedDialog> m_dialogs;
    std::vector<ReceivedCommand> m_received;
    // Every question a window asked, and the answer each gets (No unless a test says Yes).
    std::vector<std::string> m_questions;
    bool m_answer = false;
};

}  // namespace kelvara::test_support
