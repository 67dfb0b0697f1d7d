// Where changes to the draw history are kept between runs. The history in memory changes
// only after the store has succeeded, so the screen never shows a draw that is not kept.
// Knows nothing of the storage behind it (the SQLite store implements it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/draw_calendar.h"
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

// Where a correction came from, as the corrections journal names it.
enum class ChangeSource { CommandLine, Window, Undo };

// One draw to store, with what the caller holds, so that the store can tell whether another
// program changed the history since the caller read it.
struct DrawChange {
    DrawIndex index = 0;  // one of the last 200 draws (a correction) or drawCount (appended)
    DrawRecord record;    // the numbers to store
    int drawCount = 0;    // how many draws the caller's history holds
    DrawRecord held{};    // the caller's numbers of draw `index`, for a correction
    ChangeSource source = ChangeSource::Window;
    DrawDate date{};          // the date of an appended draw
    std::int64_t undoes = 0;  // for an undo: the journal entry it takes back

    bool Appends() const { return index == drawCount; }
};

class DrawStore {
  public:
    virtual ~DrawStore() = default;

    // Writes `change.record` as draw `change.index`. When the stored history no longer holds
    // `drawCount` draws, or a corrected draw no longer holds `held`, nothing is written and
    // the outcome is Changed.
    virtual StoreOutcome StoreDraw(const DrawChange& change) = 0;

    // Reads the stored history again, as another program left it (after a Changed). Empty,
    // with the reason in `error`, when it cannot be read; a store that keeps no history of its
    // own has none to give.
    virtual std::optional<DrawHistory> Reload(std::string& error) {
        error = "the stored history cannot be read again";
        return std::nullopt;
    }

    // Whether the last reading found no stored history of the store's own (its file never
    // made, or removed since), so that it gave the built-in history.
    virtual bool ReadBuiltIn() const { return false; }

    // Whether the stored history may have changed since it was last read (another program
    // wrote, replaced or removed it, or this store stored a change), so that a holder of it
    // reads it again. Cheap enough to ask once a second. A store that keeps no history of its
    // own never changes.
    virtual bool ChangedSinceRead() { return false; }
};

// Stores draw `index` of `history` (one of the last 200, or the next one) and changes the
// history in memory only once the store has kept it. A full history takes no next draw: that
// is refused without asking the store.
// An appended draw falls on `date` when given (after the newest draw's date), else on the
// date expected after the newest draw.
inline StoreOutcome CommitDraw(DrawStore& store, DrawHistory& history, DrawIndex index,
                               const DrawRecord& record, ChangeSource source = ChangeSource::Window,
                               std::optional<DrawDate> date = std::nullopt,
                               std::int64_t undoes = 0) {
    if (index == history.DrawCount() && history.DrawCount() >= DrawHistory::kMaxDraws) {
        return {StoreStatus::Refused, "the history holds " + std::to_string(history.DrawCount()) +
                                          " draws, the most the calendar supports"};
    }
    DrawChange change{index, record, history.DrawCount(), {}, source, {}, undoes};
    if (change.Appends()) {
        change.date = date.value_or(history.DateOf(index));
        const DrawDate newest = history.DateOf(index - 1);
        if (!IsBefore(newest, change.date)) {
            return {StoreStatus::Refused, "the date " + DrawIsoDate(change.date) +
                                              " is not after the newest draw's date " +
                                              DrawIsoDate(newest) + "; dates strictly increase"};
        }
    } else {
        change.held = history.Draw(index);
    }
    StoreOutcome outcome = store.StoreDraw(change);
    if (!outcome.Ok()) return outcome;
    if (change.Appends()) {
        history.AppendDraw(record, change.date);
    } else {
        history.ReplaceDraw(index, record);
    }
    return outcome;
}

}  // namespace kelvara
