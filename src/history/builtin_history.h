// The history the program carries: 436 draws from Friday November 18, 1994 to Wednesday
// February 26, 1997, as the 3186-byte block image. Knows nothing of stored histories.
#pragma once

#include <cstdint>
#include <span>

#include "history/draw_history.h"

namespace kelvara {

inline constexpr std::size_t kBuiltInBlockSize = 3186;
inline constexpr int kBuiltInDrawCount = 436;

// Header (LatestSlot 36, WrapCount 2, reserved 24 198 24), the ring at offset 5 x slot,
// the reserved 0 at 1005 and the archive from 1006.
std::span<const std::uint8_t, kBuiltInBlockSize> BuiltInBlock();

// The built-in history, read from the block.
DrawHistory BuiltInHistory();

}  // namespace kelvara
