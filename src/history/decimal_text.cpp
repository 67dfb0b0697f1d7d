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

namespace {

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is not UTF-8
// (a stray continuation byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
std::size_t Utf8Sequence(std::string_view text, std::size_t i, char32_t& point) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Control characters and the marks that reorder the text around them on a terminal.
bool IsHiddenOrControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string PrintableName(std::string_view text, std::size_t longest) {
    std::string shown;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < longest) {
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(text, i, point);
        if (length == 0 || IsHiddenOrControl(point)) {
            shown += '?';
            i += length == 0 ? 1 : length;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
        ++characters;
    }
    if (i < text.size()) shown += "...";
    return shown;
}

}  // namespace kelvara
