/*
 * Reads decimal text into whole cents and writes it back, adds and multiplies with an overflow
 * check, and converts to and from exact fractions. ReadMoney settles the form of the text and then
 * its size before it does any arithmetic, and each refusal carries a reason in place of an amount.
 * The checked operations return empty when a result does not fit in 64 bits.
 */
#include "analysis/money.h"

#include <limits>

namespace kelvara {

MoneyReading ReadMoney(std::string_view text) {
    if (text.empty()) return {std::nullopt, "an empty amount"};
    // Lets signs and exponent letters through, so that the checks below can name them more
    // precisely. Their order decides the reason given: "-1e5" is refused as negative, not for its
    // exponent.
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') {
            return {std::nullopt, "not a decimal amount"};
        }
    }
    if (text.front() == '-') return {std::nullopt, "a negative amount"};
    if (text.front() == '+') return {std::nullopt, "a sign"};
    for (char c : text) {
        if (c == 'e' || c == 'E') return {std::nullopt, "an exponent"};
    }
    const std::size_t point = text.find('.');
    // Without a point, find gives npos and the whole text is taken.
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        for (char c : part) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    // Only the first point was split off, so this catches a second one ("1.2.3" leaves "2.3" as
    // decimals) and a sign in the middle ("1-2").
    if (!allDigits(whole) || !allDigits(decimals)) return {std::nullopt, "not a decimal amount"};
    if (whole.empty() || (point != std::string_view::npos && decimals.empty())) {
        return {std::nullopt, "a point without digits on both sides"};
    }
    // Starts at the third decimal: "1.005" is refused, never rounded.
    for (std::size_t i = 2; i < decimals.size(); ++i) {
        if (decimals[i] != '0') return {std::nullopt, "more than 2 decimals (not whole cents)"};
    }
    // Leading zeros say nothing; more than 10 digits that remain pass the largest amount.
    std::size_t first = 0;
    while (first + 1 < whole.size() && whole[first] == '0') ++first;
    // At least one digit is left: "000" becomes "0".
    const std::string_view significant = whole.substr(first);
    const std::string_view tooLarge = "more than 9999999999.99";
    // Has to come before the loops below: ten digits and two decimals make at most twelve, which
    // cannot overflow 64 bits.
    if (significant.size() > 10) return {std::nullopt, std::string(tooLarge)};
    std::int64_t cents = 0;
    for (char c : significant) cents = cents * 10 + (c - '0');
    // Decimals that were not written count as zeros: "0.1" appends 1 and 0 and gives 10 cents.
    for (std::size_t i = 0; i < 2; ++i) {
        cents = cents * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    }
    if (cents > kMaxAmount.cents) return {std::nullopt, std::string(tooLarge)};
    return {Money::Cents(cents), {}};
}

std::string MoneyText(Money amount) {
    // The magnitude as unsigned, so that the most negative value has one too.
    const bool negative = amount.cents < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount.cents)
                                             : static_cast<std::uint64_t>(amount.cents);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 100);
    text += '.';
    // Both cent digits are written separately, so 5 cents read ".05" and not ".5".
    text += static_cast<char>('0' + magnitude % 100 / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

std::optional<Money> CheckedSum(Money a, Money b) {
    std::int64_t sum = 0;
    // The builtin returns true on overflow and stores a wrapped result, so sum is used only when
    // it returns false.
    if (__builtin_add_overflow(a.cents, b.cents, &sum)) return std::nullopt;
    return Money::Cents(sum);
}

std::optional<Money> CheckedProduct(Money a, std::int64_t times) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a.cents, times, &product)) return std::nullopt;
    return Money::Cents(product);
}

Fraction ToFraction(Money amount) {
    // The fraction reduces itself to lowest terms: 150 cents become 3/2.
    return Fraction(BigInteger(amount.cents), BigInteger(100));
}

std::optional<Money> RoundToCents(const Fraction& units) {
    const BigInteger cents = RoundScaled(units, 2);
    // Compared while still of unlimited size, because once converted the number could no longer
    // show that it did not fit.
    if (cents > std::numeric_limits<std::int64_t>::max() ||
        cents < std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return Money::Cents(cents.convert_to<std::int64_t>());
}

}  // namespace kelvara
