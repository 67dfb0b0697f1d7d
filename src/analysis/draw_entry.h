// The selection of a draw being entered or corrected, the rules by which numbers go in and
// out and it may be stored, and what storing does to the history in memory. Draws nothing;
// knows nothing of the storage behind the DrawStore.
#pragma once

#include <array>
#include <cstdint>

#include "history/draw_history.h"
#include "history/draw_store.h"

namespace kelvara {

// Slots 1..5 (array positions 0..4): 0 for empty or a number 1..35. The numbers are distinct
// and, after every change, ascending, so the empty slots come first.
struct EntrySelection {
    std::array<std::uint8_t, kNumbersPerDraw> slots{};
    friend bool operator==(const EntrySelection&, const EntrySelection&) = default;
};

// The draw that RecentDraws slot entrySlot (1..201) stands for in a history of drawCount
// draws: slots 1..200 the last 200 draws, slot 201 the next new draw.
constexpr DrawIndex EntryDrawIndex(int drawCount, int entrySlot) {
    return drawCount - RecentDraws::kNextSlot + entrySlot;
}
// The slot of draw `index` in a history of drawCount draws (not clamped to 1..201).
constexpr int EntrySlotOfDraw(int drawCount, DrawIndex index) {
    return index - drawCount + RecentDraws::kNextSlot;
}

// The numbers of RecentDraws slot entrySlot (1..201) in stored order; slot 201 is empty.
EntrySelection LoadEntrySelection(const RecentDraws& recent, int entrySlot);

// Takes the number out when it is selected, else puts it into the first empty slot; a sixth
// number is refused. Then sorts the slots ascending.
void ToggleEntryNumber(EntrySelection& selection, int number);

// Whether the number is in one of the slots.
bool EntryHolds(const EntrySelection& selection, int number);

// No slot is empty: five distinct ascending numbers, a DrawRecord.
bool EntryIsValid(const EntrySelection& selection);

// Makes the selection the numbers of the draw in entrySlot: slots 1..200 replace draw
// DrawCount - 201 + slot, slot 201 appends draw DrawCount. The store is asked first; the
// history and RecentDraws change only when it has stored the draw. An invalid selection and
// an append to a full history are refused without asking the store.
StoreOutcome StoreEntry(DrawHistory& history, RecentDraws& recent, int entrySlot,
                        const EntrySelection& selection, DrawStore& store);

}  // namespace kelvara
