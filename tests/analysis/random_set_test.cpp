/*
 * Checks the random sets of five numbers from 1 to 35. The clock is handed in as a function, so a
 * test can fix the time and get the same set again.
 */
#include "analysis/random_set.h"

#include <gtest/gtest.h>

#include <set>

namespace kelvara {
namespace {

TEST(GenerateRandomSet, FiveDistinctNumbersInRange) {
    for (long tick = 0; tick < 2000; ++tick) {
        RandomSet set{};
        GenerateRandomSet(set, [tick] { return tick * 37; });
        // std::set drops duplicates and sorts: a size of 5 proves the numbers distinct, and its
        // two ends are the lowest and highest.
        const std::set<int> distinct(set.begin(), set.end());
        ASSERT_EQ(distinct.size(), 5u) << "tick " << tick;
        ASSERT_GE(*distinct.begin(), 1);
        ASSERT_LE(*distinct.rbegin(), 35);
    }
}

TEST(GenerateRandomSet, EqualClocksGiveEqualSets) {
    RandomSet first{}, second{};
    GenerateRandomSet(first, [] { return 4242L; });
    GenerateRandomSet(second, [] { return 4242L; });
    EXPECT_EQ(first, second);
    RandomSet other{};
    GenerateRandomSet(other, [] { return 4243L; });
    EXPECT_NE(first, other);
}

TEST(GenerateRandomSet, EveryNumberCanComeUp) {
    std::set<int> seen;
    for (long tick = 0; tick < 500; ++tick) {
        RandomSet set{};
        GenerateRandomSet(set, [tick] { return tick; });
        seen.insert(set.begin(), set.end());
    }
    EXPECT_EQ(seen.size(), 35u);
}

TEST(SystemTimeOfDay, WithinOneDay) {
    const long now = SystemTimeOfDay();
    EXPECT_GE(now, 0);
    // The upper limit is one day in hundredths of a second, 8640000, and is itself out of range.
    EXPECT_LT(now, 24L * 60 * 60 * 100);
}

}  // namespace
}  // namespace kelvara
