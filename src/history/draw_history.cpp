/*
 * Builds and extends a draw history held in two forms, the full archive with one date a draw and a
 * ring of the newest kRingSlots draws. The factories that take an archive end in FromParts, which
 * fills the ring and works out how dates go on after the newest draw; FromBlock reads both forms
 * from bytes instead. Changes go through ReplaceDraw and AppendDraw, which write archive and ring
 * together so that the two agree. Dates strictly increase, and DateOf answers from them up to the
 * newest draw and projects beyond it.
 */
#include "history/draw_history.h"

#include <cassert>
#include <stdexcept>
#include <string>

namespace kelvara {

namespace {

std::vector<DrawDate> ScheduleDates(std::size_t count) {
    std::vector<DrawDate> dates;
    dates.reserve(count);
    for (std::size_t d = 0; d < count; ++d)
        dates.push_back(DrawCalendar(static_cast<DrawIndex>(d)));
    return dates;
}

}  // namespace

DrawHistory DrawHistory::FromArchive(std::vector<DrawRecord> archive) {
    // The dates are made before the archive is moved from, while its size can still be read.
    std::vector<DrawDate> dates = ScheduleDates(archive.size());
    return FromParts(std::move(archive), std::move(dates), true);
}

DrawHistory DrawHistory::FromArchive(std::vector<DrawRecord> archive, std::vector<DrawDate> dates) {
    if (dates.size() != archive.size()) {
        throw std::invalid_argument("the history has " + std::to_string(archive.size()) +
                                    " draws but " + std::to_string(dates.size()) + " dates");
    }
    // Each date's day number once, for its order and for the schedule's date of its draw
    // (the same day and weekday).
    bool followsSchedule = true;
    int previous = 0;
    for (std::size_t d = 0; d < dates.size(); ++d) {
        const int day = DayNumber(dates[d]);
        if (d > 0 && !(previous < day)) {
            throw std::invalid_argument("draw " + std::to_string(d) + "'s date " +
                                        DrawIsoDate(dates[d]) + " is not after draw " +
                                        std::to_string(d - 1) + "'s date " +
                                        DrawIsoDate(dates[d - 1]));
        }
        // Once one draw is off the schedule the flag stays false. The weekday is compared as well,
        // so a right day with a wrong weekday also counts as off.
        followsSchedule = followsSchedule && day == ScheduleDayNumber(static_cast<DrawIndex>(d)) &&
                          dates[d].weekday == WeekdayOfDayNumber(day);
        previous = day;
    }
    return FromParts(std::move(archive), std::move(dates), followsSchedule);
}

// For a caller that has already established the order, the weekdays and the flag; they are checked
// again only where asserts are compiled in. A wrong flag would make DateOf project later draws by
// the wrong rule.
DrawHistory DrawHistory::FromCheckedDates(std::vector<DrawRecord> archive,
                                          std::vector<DrawDate> dates, bool followsSchedule) {
#ifndef NDEBUG
    assert(dates.size() == archive.size());
    assert(!FirstDateOutOfOrder(dates));
    bool onSchedule = true;
    for (std::size_t d = 0; d < dates.size(); ++d) {
        const int day = DayNumber(dates[d]);
        assert(dates[d].weekday == WeekdayOfDayNumber(day));
        onSchedule = onSchedule && day == ScheduleDayNumber(static_cast<DrawIndex>(d));
    }
    assert(onSchedule == followsSchedule);
#endif
    return FromParts(std::move(archive), std::move(dates), followsSchedule);
}

// Gives the later draw of the first pair that does not increase, so equal dates count as out of
// order; an empty or single-date list gives nullopt.
std::optional<DrawIndex> DrawHistory::FirstDateOutOfOrder(const std::vector<DrawDate>& dates) {
    // Each date's day number once, as IsBefore compares them.
    int previous = dates.empty() ? 0 : DayNumber(dates.front());
    for (std::size_t d = 1; d < dates.size(); ++d) {
        const int day = DayNumber(dates[d]);
        if (!(previous < day)) return static_cast<DrawIndex>(d);
        previous = day;
    }
    return std::nullopt;
}

DrawHistory DrawHistory::FromParts(std::vector<DrawRecord> archive, std::vector<DrawDate> dates,
                                   bool followsSchedule) {
    const int count = static_cast<int>(archive.size());
    // The count must be at least kRingSlots, or the ring loop below would start at a negative
    // index.
    assert(count >= kRingSlots && count <= kMaxDraws);
    assert(dates.size() == archive.size());
    DrawHistory history;
    // Slots run from 1, so a count that is an exact multiple of kRingSlots gives the last slot and
    // not 0. Slot and wraps together give back the count: wraps * kRingSlots + slot.
    history.m_latestSlot = (count - 1) % kRingSlots + 1;
    history.m_wrapCount = (count - history.m_latestSlot) / kRingSlots;
    for (DrawIndex d = count - kRingSlots; d < count; ++d) {
        // Copied while the archive is still in place; it is moved away right after the loop.
        history.m_ring[RingSlotOf(d)] = archive[d];
    }
    history.m_archive = std::move(archive);
    history.m_dates = std::move(dates);
    history.m_followsSchedule = followsSchedule;
    history.UpdateContinuation();
    return history;
}

// Finds the weekdays drawn on lately and keeps them as day offsets from the newest draw. With
// draws on Tuesdays and Fridays and the newest on a Friday, the offsets are 4 and 7. It reads
// m_dates and m_followsSchedule, so both must be up to date before the call.
void DrawHistory::UpdateContinuation() {
    m_weekOffsets.clear();
    if (m_followsSchedule || m_dates.empty()) return;
    const int newest = DayNumber(m_dates.back());
    std::array<bool, 7> drawDays{};
    // The four weeks that end with the newest draw: days newest-27 .. newest.
    for (auto it = m_dates.rbegin(); it != m_dates.rend(); ++it) {
        const int day = DayNumber(*it);
        // Dates increase, so the first one older than four weeks ends the search.
        if (day <= newest - 28) break;
        drawDays[static_cast<std::size_t>(DateOfDayNumber(day).weekday)] = true;
    }
    for (int offset = 1; offset <= 7; ++offset) {
        if (drawDays[static_cast<std::size_t>(DateOfDayNumber(newest + offset).weekday)]) {
            m_weekOffsets.push_back(offset);
        }
    }
}

DrawDate DrawHistory::DateOf(DrawIndex index) const {
    assert(index >= 0 && index < kCalendarIndexLimit);
    if (index < DrawCount()) return m_dates[index];
    if (m_followsSchedule) return DrawCalendar(index);
    // The newest draw's own weekday is always among them, so a week never goes without one.
    const int ahead = index - DrawCount();  // 0 for the next draw
    const int perWeek = static_cast<int>(m_weekOffsets.size());
    // Each full round of offsets is one week. With offsets 4 and 7, the fourth draw ahead has
    // ahead = 3 and falls 7 * 1 + 7 = 14 days after the newest.
    const int day = DayNumber(m_dates.back()) + 7 * (ahead / perWeek) +
                    m_weekOffsets[static_cast<std::size_t>(ahead % perWeek)];
    return DateOfDayNumber(day);
}

DrawHistory DrawHistory::FromBlock(std::span<const std::uint8_t> block) {
    constexpr std::size_t kRecord = kNumbersPerDraw;
    // The ring's slot s lies at kRecord * s, so its records end at kRecord * (kRingSlots + 1); one
    // byte is passed over before the archive begins.
    constexpr std::size_t kArchiveOffset = kRecord * (kRingSlots + 1) + 1;
    if (block.size() < kArchiveOffset) throw std::invalid_argument("history block too short");
    DrawHistory history;
    history.m_latestSlot = block[0];
    history.m_wrapCount = block[1];
    auto record = [&](std::size_t offset) {
        DrawRecord r;
        for (std::size_t i = 0; i < kRecord; ++i) r.numbers[i] = block[offset + i];
        return r;
    };
    for (int slot = 1; slot <= kRingSlots; ++slot) history.m_ring[slot] = record(kRecord * slot);
    // The size is checked in two steps because the number of archive records is known only once
    // the slot and wrap count have been read.
    const auto count = static_cast<std::size_t>(history.DrawCount());
    if (block.size() < kArchiveOffset + kRecord * count) {
        throw std::invalid_argument("history block shorter than its header says");
    }
    history.m_archive.reserve(count);
    for (std::size_t d = 0; d < count; ++d) {
        history.m_archive.push_back(record(kArchiveOffset + kRecord * d));
    }
    history.m_dates = ScheduleDates(count);
    return history;
}

const DrawRecord& DrawHistory::RecentRing(int slot) const {
    assert(slot >= 1 && slot <= kRingSlots);
    return m_ring[slot];
}

const DrawRecord& DrawHistory::Draw(DrawIndex index) const {
    assert(index >= 0 && index < DrawCount());
    return m_archive[index];
}

void DrawHistory::ReplaceDraw(DrawIndex index, const DrawRecord& record) {
    // Only a draw still in the ring may be replaced; for an older one, RingSlotOf would name a
    // slot that now holds a newer draw. The date stays as it is.
    assert(index >= DrawCount() - kRingSlots && index < DrawCount());
    m_archive[index] = record;
    m_ring[RingSlotOf(index)] = record;
}

void DrawHistory::AppendDraw(const DrawRecord& record) {
    AppendDraw(record, DateOf(DrawCount()));
}

void DrawHistory::AppendDraw(const DrawRecord& record, const DrawDate& date) {
    assert(DrawCount() < kMaxDraws);
    // Refused before anything is changed, so a throw here leaves the history as it was.
    if (!m_dates.empty() && !IsBefore(m_dates.back(), date)) {
        throw std::invalid_argument("the date " + DrawIsoDate(date) +
                                    " is not after the newest draw's date " +
                                    DrawIsoDate(m_dates.back()));
    }
    const DrawIndex index = DrawCount();
    m_archive.push_back(record);
    m_dates.push_back(date);
    // Once a history has left the schedule, a later draw on its scheduled date does not bring it
    // back.
    m_followsSchedule = m_followsSchedule && date == DrawCalendar(index);
    UpdateContinuation();
    // After the last slot the ring starts again at 1 and the wrap count goes up, so the new draw
    // overwrites the oldest one in the ring.
    if (++m_latestSlot > kRingSlots) {
        m_latestSlot = 1;
        ++m_wrapCount;
    }
    m_ring[m_latestSlot] = record;
}

RecentDraws BuildRecentDraws(const DrawHistory& history) {
    RecentDraws recent;
    int s = history.LatestSlot();
    for (int k = 1; k <= DrawHistory::kRingSlots; ++k) {
        // The slot after the latest holds the oldest draw, so the copy runs from oldest at 1 to
        // newest at kRingSlots. With the latest in slot 3 it starts at 4 and ends at 3.
        if (++s == DrawHistory::kRingSlots + 1) s = 1;
        recent[k] = history.RecentRing(s);
    }
    recent[RecentDraws::kNextSlot] = DrawRecord{};
    return recent;
}

}  // namespace kelvara
