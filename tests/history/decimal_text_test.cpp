// The one decimal reading of the CSV reader and the command line, and the excerpt a message
// shows of a bad value.
#include "history/decimal_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvara {
namespace {

// `value` and `digits` are separate because they can differ: "2147483648" is made of digits but
// has no int value, while "0x10" fails on both counts.
struct DecimalCase {
    const char* name;
    std::string_view text;
    Sign sign;
    std::optional<int> value;
    bool digits;  // IsDecimalDigits
};

class DecimalText : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, ReadsPlainDecimalOnly) {
    const DecimalCase& row = GetParam();
    // Both functions get the same sign rule. A caller can thus tell a number that is too large
    // from a text that is no number.
    EXPECT_EQ(ParseDecimal(row.text, row.sign), row.value);
    EXPECT_EQ(IsDecimalDigits(row.text, row.sign), row.digits);
}

// Length alone must not decide: thirty characters that are mostly leading zeros still give 35,
// while twenty nines fit no int. The smallest int is written as -2147483647 - 1 because 2147483648
// is no int literal to negate. Sign::Allowed takes a plus as well as a minus, but a sign needs a
// digit after it. The last row is a digit in Unicode, yet not an ASCII one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalText,
    testing::Values(
        DecimalCase{"Seven", "7", Sign::Refused, 7, true},
        DecimalCase{"LeadingZero", "07", Sign::Refused, 7, true},
        DecimalCase{"TenDigitsOfLeadingZeros", "0000000001", Sign::Refused, 1, true},
        DecimalCase{"ThirtyDigitsOfLeadingZeros", "000000000000000000000000000035", Sign::Refused,
                    35, true},
        DecimalCase{"LargestInt", "2147483647", Sign::Refused, 2147483647, true},
        DecimalCase{"PastTheLargestInt", "2147483648", Sign::Refused, std::nullopt, true},
        DecimalCase{"TwentyDigits", "99999999999999999999", Sign::Refused, std::nullopt, true},
        DecimalCase{"SmallestInt", "-2147483648", Sign::Allowed, -2147483647 - 1, true},
        DecimalCase{"PastTheSmallestInt", "-2147483649", Sign::Allowed, std::nullopt, true},
        DecimalCase{"Plus", "+5", Sign::Allowed, 5, true},
        DecimalCase{"SignRefused", "-5", Sign::Refused, std::nullopt, false},
        DecimalCase{"SignAlone", "-", Sign::Allowed, std::nullopt, false},
        DecimalCase{"Empty", "", Sign::Refused, std::nullopt, false},
        DecimalCase{"Blank", " 5", Sign::Refused, std::nullopt, false},
        DecimalCase{"Hex", "0x10", Sign::Refused, std::nullopt, false},
        DecimalCase{"Fraction", "1.0", Sign::Refused, std::nullopt, false},
        DecimalCase{"ArabicIndicDigit", "\xD9\xA3", Sign::Refused, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExcerptCase {
    const char* name;
    std::string_view text;
    std::size_t longest;
    const char* shown;
};

class Excerpt : public testing::TestWithParam<ExcerptCase> {};

// `longest` counts the characters of the text, without the quotes and dots: "abcdef" with 4 gives
// 'abcd...', while "abcd" with 4 is shown whole.
TEST_P(Excerpt, IsQuotedShortAndPrintable) {
    EXPECT_EQ(PrintableExcerpt(GetParam().text, GetParam().longest), GetParam().shown);
}

// Each unprintable byte becomes one question mark, so the newline and the escape give two and the
// "[31m" after them stays as harmless text. The backslashes before the question marks in one
// expected value avoid a trigraph.
INSTANTIATE_TEST_SUITE_P(
    Cases, Excerpt,
    testing::Values(ExcerptCase{"Plain", "abc", 40, "'abc'"}, ExcerptCase{"Empty", "", 40, "''"},
                    ExcerptCase{"NewlineAndEscape", "1\n\x1b[31m", 40, "'1??[31m'"},
                    ExcerptCase{"DeleteAndByteFF", "a\x7f\xff", 40, "'a\?\?'"},
                    ExcerptCase{"CutAtTheLimit", "abcdef", 4, "'abcd...'"},
                    ExcerptCase{"JustTheLimit", "abcd", 4, "'abcd'"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    std::string_view text;
    std::size_t longest;
    const char* shown;
};

class Name : public testing::TestWithParam<NameCase> {};

// Unlike the excerpt, a name gets no quotes, and valid UTF-8 beyond ASCII is kept.
TEST_P(Name, KeepsPrintableUtf8AndMasksEverythingElse) {
    EXPECT_EQ(PrintableName(GetParam().text, GetParam().longest), GetParam().shown);
}

// A valid but unprintable character gives one question mark whatever its length: two bytes for the
// C1 control, three for the direction override. Bytes that form no valid character give one each,
// as in the overlong pair. The limit counts characters, so 2 keeps four bytes of the last row. The
// C1 literal is split because the "b" would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Name,
    testing::Values(NameCase{"Plain", "Ball 1", 40, "Ball 1"},
                    NameCase{"Accented", "N\xC3\xBAmero 1", 40, "N\xC3\xBAmero 1"},
                    NameCase{"ClearScreen", "\x1b[2JDate", 40, "?[2JDate"},
                    NameCase{"CarriageReturnAndBell", "a\rb\a", 40, "a?b?"},
                    NameCase{"C1Control",
                             "a\xC2\x9B"
                             "b",
                             40, "a?b"},
                    NameCase{"DirectionOverride", "x\xE2\x80\xAEy", 40, "x?y"},
                    NameCase{"StrayAndCutBytes", "a\x80\xC3", 40, "a??"},
                    NameCase{"Overlong", "\xC0\xAF", 40, "??"},
                    NameCase{"CutAtTheLimitByCharacters", "\xC3\xBA\xC3\xBA\xC3\xBA", 2,
                             "\xC3\xBA\xC3\xBA..."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
