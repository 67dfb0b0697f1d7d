#include "analysis/fraction.h"

#include <cassert>

namespace kelvara {

BigInteger RoundScaled(const Fraction& value, int places) {
    assert(places >= 0);
    BigInteger scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    const BigInteger numerator = value.numerator() * scale;
    const BigInteger& denominator = value.denominator();  // positive, as Boost keeps it
    // floor((2|n| + d) / 2d) rounds |n| / d half up; the sign goes back on after.
    const BigInteger magnitude = (2 * abs(numerator) + denominator) / (2 * denominator);
    // Negating gives a Boost expression, not a number; the explicit BigInteger gives both branches
    // one type.
    return numerator < 0 ? BigInteger(-magnitude) : magnitude;
}

std::string DecimalText(const Fraction& value, int places, DigitGrouping grouping) {
    const BigInteger scaled = RoundScaled(value, places);
    std::string digits = BigInteger(abs(scaled)).str();
    // Pads so that a digit stands before the point: 0.05 at 2 places scales to "5", becomes "005"
    // and is written 0.05.
    if (digits.size() <= static_cast<std::size_t>(places)) {
        digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
    }
    const std::size_t wholeDigits = digits.size() - static_cast<std::size_t>(places);
    std::string text;
    if (scaled < 0) text += '-';
    for (std::size_t i = 0; i < wholeDigits; ++i) {
        // A comma goes where the whole digits left are a multiple of three: in 2164 that is before
        // the 1.
        if (grouping == DigitGrouping::Thousands && i > 0 && (wholeDigits - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    if (places > 0) {
        text += '.';
        text.append(digits, wholeDigits, std::string::npos);
    }
    return text;
}

double ToDouble(const Fraction& value) {
    // Converts the quotient as one value; two huge parts converted separately could both become
    // infinite.
    return boost::multiprecision::cpp_rational(value.numerator(), value.denominator())
        .convert_to<double>();
}

std::string FractionText(const Fraction& value) {
    if (value.denominator() == 1) return value.numerator().str();
    return value.numerator().str() + "/" + value.denominator().str();
}

}  // namespace kelvara
