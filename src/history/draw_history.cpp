#include "history/draw_history.h"

#include <cassert>
#include <stdexcept>

namespace kelvara {

DrawHistory DrawHistory::FromArchive(std::vector<DrawRecord> archive) {
    const int count = static_cast<int>(archive.size());
    assert(count >= kRingSlots && count <= kMaxDraws);
    DrawHistory history;
    history.m_latestSlot = (count - 1) % kRingSlots + 1;
    history.m_wrapCount = (count - history.m_latestSlot) / kRingSlots;
    for (DrawIndex d = count - kRingSlots; d < count; ++d) {
        history.m_ring[RingSlotOf(d)] = archive[d];
    }
    history.m_archive = std::move(archive);
    return history;
}

DrawHistory DrawHistory::FromBlock(std::span<const std::uint8_t> block) {
    constexpr std::size_t kRecord = kNumbersPerDraw;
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
    const auto count = static_cast<std::size_t>(history.DrawCount());
    if (block.size() < kArchiveOffset + kRecord * count) {
        throw std::invalid_argument("history block shorter than its header says");
    }
    history.m_archive.reserve(count);
    for (std::size_t d = 0; d < count; ++d) {
        history.m_archive.push_back(record(kArchiveOffset + kRecord * d));
    }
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
    assert(index >= DrawCount() - kRingSlots && index < DrawCount());
    m_archive[index] = record;
    m_ring[RingSlotOf(index)] = record;
}

void DrawHistory::AppendDraw(const DrawRecord& record) {
    assert(DrawCount() < kMaxDraws);
    m_archive.push_back(record);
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
        if (++s == DrawHistory::kRingSlots + 1) s = 1;
        recent[k] = history.RecentRing(s);
    }
    recent[RecentDraws::kNextSlot] = DrawRecord{};
    return recent;
}

}  // namespace kelvara
