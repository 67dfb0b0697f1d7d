// The window's watch on the stored history: once a second, and whenever the program becomes
// the active application, it asks the store whether the history changed since it was read,
// and when it did the application reads it again (the open views show it at once). Knows
// nothing of files: the store answers the question from its own reading.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace kelvara {

class KV;

class HistoryWatch : public QObject {
  public:
    // Asking the store costs two stat calls, nothing that can be measured once a second. The
    // kernel's file watch (inotify) would tell at once, but closing its descriptor waits for
    // the kernel to retire the watch, 2-17 ms measured, at every end of the program.
    static constexpr std::chrono::milliseconds kInterval{1000};

    // Watches the store of `kv` (none: nothing to watch) for as long as the object lives.
    explicit HistoryWatch(KV& kv, std::chrono::milliseconds interval = kInterval);

    // One check, as the timer and an activation make it: true when the history was read
    // again. A reload that tells the user of its change runs the event loop in its message
    // box, where the timer and activations go on: a check made meanwhile waits, and runs once
    // the box has ended, so that one box never stands over another.
    bool Check();

  private:
    KV& m_kv;
    QTimer m_timer;
    bool m_reloading = false;
    bool m_checkWaiting = false;
};

}  // namespace kelvara
