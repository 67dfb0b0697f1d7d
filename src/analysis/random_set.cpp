/*
 * Fills a set by drawing each position again until it differs from those before it, with a
 * generator seeded from the clock.
 */
#include "analysis/random_set.h"

#include <sys/time.h>

#include <ctime>
#include <random>

namespace kelvara {

long SystemTimeOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L + now.tv_usec / 10000;
}

void GenerateRandomSet(RandomSet& set, const TimeOfDayClock& clock) {
    // Two calls that read the same clock value produce the same set.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(clock()));
    std::uniform_int_distribution<int> candidate(0, 34);
    for (int i = 0; i < static_cast<int>(set.size()); ++i) {
        bool duplicate = true;
        while (duplicate) {
            set[i] = static_cast<std::uint8_t>(candidate(generator) + 1);
            duplicate = false;
            // Later positions may still hold the previous set, so only those before i are
            // compared.
            for (int k = 0; k < i; ++k) duplicate = duplicate || set[k] == set[i];
        }
    }
}

}  // namespace kelvara
