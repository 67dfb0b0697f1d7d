/*
 * Holds the editing rules for one draw and carries the result into memory. A slot's numbers are
 * loaded into a selection, toggled one at a time, then stored. StoreEntry commits through the
 * store before it touches RecentDraws, so a failed commit leaves that window as it was.
 */
#include "analysis/draw_entry.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace kelvara {

EntrySelection LoadEntrySelection(const RecentDraws& recent, int entrySlot) {
    assert(entrySlot >= 1 && entrySlot <= RecentDraws::kNextSlot);
    return EntrySelection{recent[entrySlot].numbers};
}

void ToggleEntryNumber(EntrySelection& selection, int number) {
    assert(number >= kLowestNumber && number <= kHighestNumber);
    auto& slots = selection.slots;
    auto held = std::find(slots.begin(), slots.end(), number);
    if (held != slots.end()) {
        *held = 0;
    } else {
        // A full selection has no zero, so a sixth number is dropped and the five stay.
        auto empty = std::find(slots.begin(), slots.end(), 0);
        if (empty != slots.end()) *empty = static_cast<std::uint8_t>(number);
    }
    // Sorting brings a freed slot to the front: taking 12 out of {3, 8, 12, 20, 31} leaves {0, 3,
    // 8, 20, 31}.
    std::sort(slots.begin(), slots.end());
}

bool EntryHolds(const EntrySelection& selection, int number) {
    return std::find(selection.slots.begin(), selection.slots.end(), number) !=
           selection.slots.end();
}

bool EntryIsValid(const EntrySelection& selection) {
    return std::find(selection.slots.begin(), selection.slots.end(), 0) == selection.slots.end();
}

StoreOutcome StoreEntry(DrawHistory& history, RecentDraws& recent, int entrySlot,
                        const EntrySelection& selection, DrawStore& store) {
    assert(entrySlot >= 1 && entrySlot <= RecentDraws::kNextSlot);
    const DrawRecord record{selection.slots};
    if (!EntryIsValid(selection) || !IsValidDraw(record)) {
        return {StoreStatus::Refused, "a draw needs five different numbers from 1 to 35"};
    }
    const int drawCount = history.DrawCount();
    const bool append = entrySlot == RecentDraws::kNextSlot;
    // Taken from the count before the commit: with 500 draws, slot 200 gives 499, the newest, and
    // slot 201 gives 500.
    const DrawIndex index = EntryDrawIndex(drawCount, entrySlot);

    StoreOutcome outcome = CommitDraw(store, history, index, record);
    if (!outcome.Ok()) return outcome;

    if (append) {
        // The oldest draw leaves the window; rebuilding keeps slot 201 empty.
        recent = BuildRecentDraws(history);
    } else {
        recent[entrySlot] = record;
    }
    return outcome;
}

}  // namespace kelvara
