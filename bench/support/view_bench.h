// What the view benchmarks share: one Qt application on the offscreen platform, the two
// histories (built-in and 28,000 synthetic draws), and a program started on one of them with
// a view open the way a user opens it. Knows nothing of what a view draws.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "history/draw_history.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"
#include "support/bench_histories.h"

namespace kelvara::bench {

class OpenView {
  public:
    // Starts the program on the history and opens the view by its buttons (a follow-up view
    // through its date selection view).
    OpenView(ViewState view, const DrawHistory& history);
    ~OpenView();

    AnalyzerWindow& Window() { return *m_window; }
    AnalyzerModel& Model() { return m_kv->Model(); }
    // The whole client area painted, as on first show or an uncovering.
    void FullPaint();
    // A command delivered to the view's window, as its button or menu item delivers it.
    void Command(int id);

  private:
    std::unique_ptr<KV> m_kv;
    AnalyzerWindow* m_window = nullptr;
};

}  // namespace kelvara::bench
