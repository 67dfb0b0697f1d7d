// Where changes to the draw history are kept between runs. The history in memory changes
// only after the store has succeeded, so the screen never shows a draw that is not kept.
// Knows nothing of the storage behind it (the SQLite store implements it).
#pragma once

#include <optional>
#include <string>

#include "history/draw_history.h"
#include "history/draw_record.h"

namespace kelvara {

enum class StoreStatus {
    Stored,   // written and committed
    Changed,  // another process changed the stored history meanwhile; nothing written
    Failed,   // could not write (disk full, read-only, locked, damaged); nothing written
    Refused,  // storing is off (the stored file failed its checks and waits for repair)
};

struct StoreOutcome {
    StoreStatus status = StoreStatus::Failed;
    std::string reason;  // readable, for the user; empty when stored

    bool Ok() const { return status == StoreStatus::Stored; }
};

class DrawStore {
  public:
    virtual ~DrawStore() = default;

    // Writes the numbers of draw `index`: one of the last 200 draws (a replacement) or
    // `drawCount` (the next draw, appended). `drawCount` is the number of draws of the history
    // the caller holds; when the stored history no longer has that many, nothing is written
    // and the outcome is Changed.
    virtual StoreOutcome StoreDraw(DrawIndex index, const DrawRecord& record, int drawCount) = 0;

    // Reads the stored history again, as another program left it (after a Changed). Empty,
    // with the reason in `error`, when it cannot be read; a store that keeps no history of its
    // own has none to give.
    virtual std::optional<DrawHistory> Reload(std::string& error) {
        error = "the stored history cannot be read again";
        return std::nullopt;
    }
};

// Stores draw `index` of `history` (one of the last 200, or the next one) and changes the
// history in memory only once the store has kept it. A full history takes no next draw: that
// is refused without asking the store.
inline StoreOutcome CommitDraw(DrawStore& store, DrawHistory& history, DrawIndex index,
                               const DrawRecord& record) {
    if (index == history.DrawCount() && history.DrawCount() >= DrawHistory::kMaxDraws) {
        return {StoreStatus::Refused, "the history holds " + std::to_string(history.DrawCount()) +
                                          " draws, the most the calendar supports"};
    }
    StoreOutcome outcome = store.StoreDraw(index, record, history.DrawCount());
    if (!outcome.Ok()) return outcome;
    if (index == history.DrawCount()) {
        history.AppendDraw(record);
    } else {
        history.ReplaceDraw(index, record);
    }
    return outcome;
}

}  // namespace kelvara
