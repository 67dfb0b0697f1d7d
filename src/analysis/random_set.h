// The random set of five distinct numbers 1..35 and the operation that fills it, seeded
// from the time of day at every call. Knows nothing of the view that shows it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace kelvara {

// In the order drawn; the view sorts it when it paints.
using RandomSet = std::array<std::uint8_t, 5>;

// Hundredths of a second since midnight.
using TimeOfDayClock = std::function<long()>;
long SystemTimeOfDay();

// Replaces the five numbers. A duplicate is drawn again at the same position, so every
// position gets a number chosen uniformly among those not yet in the set.
void GenerateRandomSet(RandomSet& set, const TimeOfDayClock& clock = SystemTimeOfDay);

}  // namespace kelvara
