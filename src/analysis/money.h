// Decimal money as a whole number of cents: reading an amount from text exactly, its text,
// sums that say when they would overflow, and the step to and from exact fractions. Never
// binary floating point. Knows nothing of prize tables or tickets.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/fraction.h"

namespace kelvara {

struct Money {
    std::int64_t cents = 0;

    static constexpr Money Cents(std::int64_t cents) { return Money{cents}; }
    // Whole units (dollars, euros): Units(25000) is 25000.00.
    static constexpr Money Units(std::int64_t units) { return Money{units * 100}; }

    friend constexpr auto operator<=>(const Money&, const Money&) = default;
    // For amounts whose bounds are known (each at most kMaxAmount, and few of them); sums over
    // many amounts use CheckedSum.
    friend constexpr Money operator+(Money a, Money b) { return Money{a.cents + b.cents}; }
    friend constexpr Money operator-(Money a, Money b) { return Money{a.cents - b.cents}; }
    friend constexpr Money operator*(Money a, std::int64_t times) { return Money{a.cents * times}; }
};

// The largest amount a prize table, a cost or a payout may name: 9999999999.99. A million of
// them still sum within 64 bits.
inline constexpr Money kMaxAmount = Money::Cents(999'999'999'999);

// What an amount may be, for messages that refuse one.
inline constexpr std::string_view kAmountAccepts =
    "an amount from 0 to 9999999999.99 in plain decimals, at most 2 of them, such as 1.00 or "
    "25000";

struct MoneyReading {
    std::optional<Money> amount;  // empty when the text is not an amount
    std::string problem;          // why not, in a few words, for a message that quotes the text
};

// Digits, optionally a point and more digits, nothing else: "25000", "1.00", "0.1", "007.50".
// Decimals past the second are taken only when they are zeros ("1.000" is 1.00): an amount is a
// whole number of cents. Refused with a reason: a sign ("-5"), an exponent ("1e309"), words
// ("NaN", "inf"), blanks, a point without digits on both sides, more than kMaxAmount.
MoneyReading ReadMoney(std::string_view text);

// "0.30", "25000.00", "-1.25": the sign, whole units, a point, two decimals.
std::string MoneyText(Money amount);

// a + b and a x n, empty when the result would pass 64 bits.
std::optional<Money> CheckedSum(Money a, Money b);
std::optional<Money> CheckedProduct(Money a, std::int64_t times);

Fraction ToFraction(Money amount);
// The fraction (in units) to the nearest cent, halves away from zero; empty past 64 bits.
std::optional<Money> RoundToCents(const Fraction& units);

}  // namespace kelvara
