// Decimal money: amounts read exactly from text or refused with their reason, texts with two
// decimals, sums that say when they overflow, and the rounding of exact fractions to cents.
#include "analysis/money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace kelvara {
namespace {

// The name serves twice, as the printed row and as the suffix of the generated test's name, so it
// must be unique in its suite and hold only letters, digits and underscores.
struct AmountCase {
    const char* name;
    const char* text;
    std::int64_t cents;
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const AmountCase& row, std::ostream* out) { *out << row.name; }
};

class ReadsAmount : public testing::TestWithParam<AmountCase> {};

// A successful reading holds the amount and leaves the problem text empty, so a caller may test
// either one.
TEST_P(ReadsAmount, ToTheCent) {
    const MoneyReading reading = ReadMoney(GetParam().text);
    // Has to be an ASSERT: the next line dereferences the amount, which is empty when the text was
    // refused. The reason is printed then.
    ASSERT_TRUE(reading.amount) << reading.problem;
    EXPECT_EQ(reading.amount->cents, GetParam().cents);
    EXPECT_TRUE(reading.problem.empty());
}

// A text without a point counts whole units, so 25000 becomes 2500000 cents, and one decimal
// counts tens of cents, so 0.1 becomes 10. Digits past the second decimal are accepted while they
// are zeros. Leading zeros do not count towards the largest amount, so the limit is on the value
// and not on the length of the text.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ReadsAmount,
    testing::Values(AmountCase{"OneWithCents", "1.00", 100}, AmountCase{"TenCents", "0.10", 10},
                    AmountCase{"WholeUnits", "25000", 2500000}, AmountCase{"OneDecimal", "0.1", 10},
                    AmountCase{"Zero", "0", 0}, AmountCase{"LeadingZeros", "007.50", 750},
                    AmountCase{"ZerosPastTheCents", "1.000", 100},
                    AmountCase{"Largest", "9999999999.99", 999'999'999'999},
                    AmountCase{"LargestWithLeadingZeros", "0009999999999.99", 999'999'999'999}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* text;
    const char* problem;
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }
};

class RefusesAmount : public testing::TestWithParam<RefusalCase> {};

// The reason is compared whole, so rewording a message in ReadMoney means changing its row here.
TEST_P(RefusesAmount, WithItsReason) {
    const MoneyReading reading = ReadMoney(GetParam().text);
    EXPECT_FALSE(reading.amount);
    EXPECT_EQ(reading.problem, GetParam().problem);
}

// Where several reasons could fit, the row fixes which one is given. A minus sign is refused even
// before a zero, and an exponent even where the value would be whole cents, as 2.5E3 would be.
// Blanks are not trimmed. Thirty digits give the same answer as one unit too many, so the reading
// must not wrap around on long texts.
INSTANTIATE_TEST_SUITE_P(
    Amounts, RefusesAmount,
    testing::Values(RefusalCase{"Empty", "", "an empty amount"},
                    RefusalCase{"Exponent", "1e309", "an exponent"},
                    RefusalCase{"CapitalExponent", "2.5E3", "an exponent"},
                    RefusalCase{"Negative", "-5", "a negative amount"},
                    RefusalCase{"NegativeZero", "-0.00", "a negative amount"},
                    RefusalCase{"Plus", "+5", "a sign"},
                    RefusalCase{"ThirdDecimal", "0.001", "more than 2 decimals (not whole cents)"},
                    RefusalCase{"NotANumber", "NaN", "not a decimal amount"},
                    RefusalCase{"Infinity", "inf", "not a decimal amount"},
                    RefusalCase{"Blank", " 1.00", "not a decimal amount"},
                    RefusalCase{"Grouped", "1,000", "not a decimal amount"},
                    RefusalCase{"Hexadecimal", "0x10", "not a decimal amount"},
                    RefusalCase{"TwoPoints", "1.0.0", "not a decimal amount"},
                    RefusalCase{"TrailingPoint", "1.", "a point without digits on both sides"},
                    RefusalCase{"LeadingPoint", ".5", "a point without digits on both sides"},
                    RefusalCase{"PastTheLargest", "10000000000", "more than 9999999999.99"},
                    RefusalCase{"FarPastTheLargest", "123456789012345678901234567890",
                                "more than 9999999999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MoneyText, TwoDecimalsAlways) {
    EXPECT_EQ(MoneyText(Money::Cents(30)), "0.30");
    EXPECT_EQ(MoneyText(Money::Units(25000)), "25000.00");
    EXPECT_EQ(MoneyText(Money{}), "0.00");
    // The sign belongs to the whole amount: -125 cents is one unit and 25 cents, both negative,
    // written with one minus.
    EXPECT_EQ(MoneyText(Money::Cents(-125)), "-1.25");
    // Dividing -5 by 100 gives 0 units and loses the sign, so the minus has to come from the
    // amount and not from its units.
    EXPECT_EQ(MoneyText(Money::Cents(-5)), "-0.05");
    // The smallest 64-bit value has no positive counterpart, so a text made by negating the cents
    // first would overflow here.
    EXPECT_EQ(MoneyText(Money::Cents(std::numeric_limits<std::int64_t>::min())),
              "-92233720368547758.08");
}

// The same total by three routes: a product, a sum and an exact fraction rounded at the end.
TEST(MoneyText, TenCentsThreeTimesIsThirtyCents) {
    const Money tenCents = *ReadMoney("0.10").amount;
    EXPECT_EQ(MoneyText(tenCents * 3), "0.30");
    EXPECT_EQ(MoneyText(tenCents + tenCents + tenCents), "0.30");
    EXPECT_EQ(MoneyText(*RoundToCents(ToFraction(tenCents) * 3)), "0.30");
    // Where binary floating point sums give 0.30000000000000004.
    EXPECT_NE(0.1 + 0.1 + 0.1, 0.3);
}

TEST(CheckedSum, SaysWhenASumWouldOverflow) {
    const Money most = Money::Cents(std::numeric_limits<std::int64_t>::max());
    // One cent past the 64-bit maximum gives an empty result instead of a wrapped sum.
    EXPECT_FALSE(CheckedSum(most, Money::Cents(1)));
    // A negative addend brings the sum back into range, so a large operand alone is no reason to
    // refuse.
    EXPECT_EQ(CheckedSum(most, Money::Cents(-1))->cents, most.cents - 1);
    // At 999999999999 cents the product with 10000000 is about 1.0e19, past the 64-bit maximum of
    // about 9.22e18. With 1000000 it is about 1.0e18 and fits, which also lets the next line work
    // out its expected value in plain integers.
    EXPECT_FALSE(CheckedProduct(kMaxAmount, 10'000'000));
    EXPECT_EQ(CheckedProduct(kMaxAmount, 1'000'000)->cents, kMaxAmount.cents * 1'000'000);
}

// The fraction is in currency units and the expected result in cents, so 1/200 means half a cent.
struct RoundingCase {
    const char* name;
    long numerator;
    long denominator;
    std::int64_t cents;
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const RoundingCase& row, std::ostream* out) { *out << row.name; }
};

class RoundsToCents : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundsToCents, HalvesAwayFromZero) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(RoundToCents(Fraction(BigInteger(c.numerator), BigInteger(c.denominator)))->cents,
              c.cents);
}

// Half a cent goes away from zero on both sides: 1/200 gives 1 and -1/200 gives -1, while 49/10000
// is 0.49 cents and gives 0. The 52 tickets come to about 29.3693 units, or 2936.93 cents, and
// round to 2937.
INSTANTIATE_TEST_SUITE_P(
    Fractions, RoundsToCents,
    testing::Values(RoundingCase{"HalfACentUp", 1, 200, 1},
                    RoundingCase{"HalfACentDown", -1, 200, -1},
                    RoundingCase{"BelowHalf", 49, 10000, 0},
                    // 52 tickets of the example table expect 52 x 91675/162316.
                    RoundingCase{"FiftyTwoTickets", 52 * 91675, 162316, 2937},
                    RoundingCase{"Third", 1, 3, 33}, RoundingCase{"TwoThirds", 2, 3, 67}),
    [](const auto& info) { return std::string(info.param.name); });

// A fraction has no size limit but cents are 64-bit, so 2 to the power 70 units cannot be held and
// the result is empty.
TEST(RoundToCents, EmptyPastSixtyFourBits) {
    EXPECT_FALSE(RoundToCents(Fraction(BigInteger(1) << 70)));
}

TEST(DecimalText, RoundsAndGroupsThousands) {
    const auto fraction = [](long n, long d) { return Fraction(BigInteger(n), BigInteger(d)); };
    EXPECT_EQ(DecimalText(fraction(324632, 1), 0, DigitGrouping::Thousands), "324,632");
    // 324632/150 is 2164.2133..., so the separator goes into the whole part only and the decimals
    // stay ungrouped.
    EXPECT_EQ(DecimalText(fraction(324632, 150), 2, DigitGrouping::Thousands), "2,164.21");
    EXPECT_EQ(DecimalText(fraction(324632, 4350), 2), "74.63");
    // The quotient is about 7.996, so rounding carries into the whole part and both zeros are
    // still written.
    EXPECT_EQ(DecimalText(fraction(324632, 40600), 2), "8.00");
    EXPECT_EQ(DecimalText(fraction(1234567, 1), 0, DigitGrouping::Thousands), "1,234,567");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(DecimalText(fraction(-1, 1000), 2), "0.00");
    // Exactly half of the last decimal goes away from zero, as in RoundToCents, so the sign stays.
    EXPECT_EQ(DecimalText(fraction(-5, 1000), 2), "-0.01");
    EXPECT_EQ(DecimalText(fraction(1, 8), 4), "0.1250");
}

}  // namespace
}  // namespace kelvara
