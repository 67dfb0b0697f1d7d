/*
 * Lays the included list of draws out as the built-in block while compiling, so a list of the
 * wrong length or an unexpected header stops the build. The finished block is handed out as it
 * stands or read into a DrawHistory.
 */
#include "history/builtin_history.h"

#include <array>

namespace kelvara {
namespace {

constexpr DrawRecord kBuiltInArchive[] = {
#include "builtin_draws.inc"
};
constexpr int kArchiveCount = static_cast<int>(std::size(kBuiltInArchive));
static_assert(kArchiveCount == kBuiltInDrawCount);

// The block is made from the archive list, so the ring and its header agree with it.
constexpr std::array<std::uint8_t, kBuiltInBlockSize> MakeBlock() {
    constexpr int kRingSlots = DrawHistory::kRingSlots;
    std::array<std::uint8_t, kBuiltInBlockSize> block{};
    // Slots count from 1: for 436 draws and 200 slots, 435 % 200 + 1 = 36, and (436 - 36) / 200
    // gives 2 wraps.
    const int latestSlot = (kArchiveCount - 1) % kRingSlots + 1;
    block[0] = static_cast<std::uint8_t>(latestSlot);
    block[1] = static_cast<std::uint8_t>((kArchiveCount - latestSlot) / kRingSlots);
    block[2] = 24;
    block[3] = 198;
    block[4] = 24;
    auto put = [&](std::size_t offset, const DrawRecord& record) {
        for (int i = 0; i < kNumbersPerDraw; ++i) block[offset + i] = record.numbers[i];
    };
    // The ring holds the last 200 draws: draw 236 goes to slot 37, just after the latest in slot
    // 36.
    for (int d = kArchiveCount - kRingSlots; d < kArchiveCount; ++d) {
        put(5 * static_cast<std::size_t>(d % kRingSlots + 1), kBuiltInArchive[d]);
    }
    block[1005] = 0;
    for (int d = 0; d < kArchiveCount; ++d)
        put(1006 + 5 * static_cast<std::size_t>(d), kBuiltInArchive[d]);
    return block;
}

constexpr std::array<std::uint8_t, kBuiltInBlockSize> kBlock = MakeBlock();
static_assert(kBlock[0] == 36 && kBlock[1] == 2, "built-in header");
static_assert(1006 + 5 * kArchiveCount == kBuiltInBlockSize, "built-in block size");

}  // namespace

std::span<const std::uint8_t, kBuiltInBlockSize> BuiltInBlock() {
    return kBlock;
}

DrawHistory BuiltInHistory() {
    return DrawHistory::FromBlock(kBlock);
}

}  // namespace kelvara
