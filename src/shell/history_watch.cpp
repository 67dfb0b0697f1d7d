/*
 * Rereads the history when the store reports a change, checking at a fixed interval and whenever
 * the application becomes active; without a store neither trigger is set up.
 */
#include "shell/history_watch.h"

#include <QGuiApplication>

#include "history/draw_store.h"
#include "shell/kv.h"

namespace kelvara {

HistoryWatch::HistoryWatch(KV& kv, std::chrono::milliseconds interval) : m_kv(kv) {
    if (m_kv.Store() == nullptr) return;
    connect(&m_timer, &QTimer::timeout, this, &HistoryWatch::Check);
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.start(interval);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) Check();
            });
}

bool HistoryWatch::Check() {
    DrawStore* store = m_kv.Store();
    if (store == nullptr) return false;
    // A call that arrives during a reload only leaves a note, so reloads never nest; the outer
    // call sees the note and checks again.
    if (m_reloading) {
        m_checkWaiting = true;
        return false;
    }
    bool readAgain = false;
    do {
        // Cleared before the reload, not after, or a request made meanwhile would be lost.
        m_checkWaiting = false;
        if (!store->ChangedSinceRead()) break;
        m_reloading = true;
        m_kv.ReloadChangedHistory();
        m_reloading = false;
        readAgain = true;
    } while (m_checkWaiting);
    return readAgain;
}

}  // namespace kelvara
