/*
 * Reads an optional sign and decimal digits into an int, and quotes a value for a message. Digits
 * strips the sign for both the check and the conversion, so the two agree on what counts as one.
 * ParseDecimal checks the text first, so its loop converts without testing characters.
 */
#include "history/decimal_text.h"

#include <climits>

namespace kelvara {
namespace {

// The digits after an accepted sign; negative says whether the sign was '-'.
std::string_view Digits(std::string_view text, Sign sign, bool& negative) {
    negative = false;
    if (sign == Sign::Allowed && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

bool IsDecimalDigits(std::string_view text, Sign sign) {
    bool negative = false;
    const std::string_view digits = Digits(text, sign, negative);
    if (digits.empty()) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<int> ParseDecimal(std::string_view text, Sign sign) {
    if (!IsDecimalDigits(text, sign)) return std::nullopt;
    bool negative = false;
    const std::string_view digits = Digits(text, sign, negative);
    // Counted in long long, stopping as soon as the value leaves int's range.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value within long long however long the text is.
        // "2147483648" passes the limit at its last digit and is refused; after an accepted '-'
        // the limit is one higher and it becomes INT_MIN.
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string PrintableExcerpt(std::string_view text, std::size_t longest) {
    std::string shown = "'";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        shown += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (text.size() > longest) shown += "...";
    return shown + "'";
}

}  // namespace kelvara
