// The draw history: the chronological archive of every draw with the date it fell on, and the
// ring of the last 200 draws with its header, kept consistent with each other. Knows nothing
// of storage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara {

class DrawHistory {
  public:
    static constexpr int kRingSlots = 200;
    // The calendar's day counter is 16-bit; later indices are not supported.
    static constexpr int kMaxDraws = 28000;

    // Builds the ring and its header from the archive, so that the invariants hold by
    // construction. The archive needs at least 200 and at most kMaxDraws draws. Every draw
    // falls on the schedule's date (DrawCalendar).
    static DrawHistory FromArchive(std::vector<DrawRecord> archive);
    // The same with the date of every draw as it happened: one date per draw, strictly
    // increasing. A violation throws std::invalid_argument naming the first draw at fault;
    // callers that read dates from outside check them first with FirstDateOutOfOrder.
    static DrawHistory FromArchive(std::vector<DrawRecord> archive, std::vector<DrawDate> dates);

    // The same for dates a reader has checked already: strictly increasing, each with its real
    // weekday, and `followsSchedule` whether each is its draw's date on the schedule
    // (DayNumber against ScheduleDayNumber), so that a long history's dates are not counted
    // twice. Asserted, not checked.
    static DrawHistory FromCheckedDates(std::vector<DrawRecord> archive,
                                        std::vector<DrawDate> dates, bool followsSchedule);

    // The first index whose date is not after the date before it; empty when all increase.
    static std::optional<DrawIndex> FirstDateOutOfOrder(const std::vector<DrawDate>& dates);

    // Reads a block image laid out as header (LatestSlot, WrapCount, three reserved bytes),
    // ring slots 1..200 at offset 5 x slot, one reserved byte, then DrawCount archive records.
    // The reserved bytes are not read. The block must hold the archive that its header counts.
    static DrawHistory FromBlock(std::span<const std::uint8_t> block);

    int LatestSlot() const { return m_latestSlot; }
    int WrapCount() const { return m_wrapCount; }
    int DrawCount() const { return m_wrapCount * kRingSlots + m_latestSlot; }

    // Ring slot 1..200.
    const DrawRecord& RecentRing(int slot) const;
    const std::vector<DrawRecord>& DrawArchive() const { return m_archive; }
    const DrawRecord& Draw(DrawIndex index) const;
    const std::vector<DrawDate>& DrawDates() const { return m_dates; }

    // The stored date of a draw of the history. Past the newest draw (up to
    // kCalendarIndexLimit), dates continue by the schedule for a history that follows it,
    // otherwise on the weekdays on which the draws of the newest draw's last four weeks fell.
    DrawDate DateOf(DrawIndex index) const;
    // Whether every draw falls on the schedule's date.
    bool FollowsSchedule() const { return m_followsSchedule; }

    // Replaces the numbers of one of the last 200 draws, in the archive and in its ring slot.
    void ReplaceDraw(DrawIndex index, const DrawRecord& record);
    // Appends the next draw on its expected date, DateOf(DrawCount()): the ring advances
    // (slot 1 after slot 200, WrapCount one more).
    void AppendDraw(const DrawRecord& record);
    // The same on a date of its own, which must come after the newest draw's date (else
    // std::invalid_argument, and nothing changes).
    void AppendDraw(const DrawRecord& record, const DrawDate& date);

    // Ring slot that holds draw d, for d among the last 200 draws.
    static int RingSlotOf(DrawIndex index) { return index % kRingSlots + 1; }

    friend bool operator==(const DrawHistory&, const DrawHistory&) = default;

  private:
    DrawHistory() = default;
    static DrawHistory FromParts(std::vector<DrawRecord> archive, std::vector<DrawDate> dates,
                                 bool followsSchedule);
    // Recomputes what the dates past the newest depend on.
    void UpdateContinuation();

    int m_latestSlot = 0;
    int m_wrapCount = 0;
    std::array<DrawRecord, kRingSlots + 1> m_ring{};  // index 0 unused (the header's place)
    std::vector<DrawRecord> m_archive;
    std::vector<DrawDate> m_dates;  // one per archive record
    bool m_followsSchedule = true;
    // Off the schedule: days after the newest date, within one week, that take a draw.
    std::vector<int> m_weekOffsets;
};

// Slots 1..200: the last 200 draws, oldest first; slot 201: the empty record of the next draw.
struct RecentDraws {
    static constexpr int kNewestSlot = 200;
    static constexpr int kNextSlot = 201;

    std::array<DrawRecord, kNextSlot + 1> slots{};  // index 0 unused

    const DrawRecord& operator[](int slot) const { return slots.at(slot); }
    DrawRecord& operator[](int slot) { return slots.at(slot); }
    friend bool operator==(const RecentDraws&, const RecentDraws&) = default;
};

// Fills RecentDraws from the header and the ring: the slot after LatestSlot first,
// LatestSlot itself last; slot 201 all zeros.
RecentDraws BuildRecentDraws(const DrawHistory& history);

}  // namespace kelvara
