// Exact fractions for the chances and expected values of tickets: Boost.Rational over
// Boost.Multiprecision's integers, and their decimal texts. Knows nothing of money or tickets.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <boost/rational.hpp>
#include <string>

namespace kelvara {

using BigInteger = boost::multiprecision::cpp_int;
using Fraction = boost::rational<BigInteger>;

enum class DigitGrouping { None, Thousands };

// The value times 10^places, rounded to a whole number, halves away from zero.
BigInteger RoundScaled(const Fraction& value, int places);

// The value rounded to `places` decimals, halves away from zero: "0.5648", "-1.25", and with
// thousands grouped "2,164.21". A value that rounds to zero has no sign.
std::string DecimalText(const Fraction& value, int places,
                        DigitGrouping grouping = DigitGrouping::None);

// "91675/162316" ("3" for a whole number), exact.
std::string FractionText(const Fraction& value);

// The nearest double (correctly rounded, also where numerator and denominator are beyond it).
double ToDouble(const Fraction& value);

}  // namespace kelvara
