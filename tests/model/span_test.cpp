// The span type: its names on the command line, its draw counts and its DrawsToTest codes.
#include "analysis/span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvara {
namespace {

// One row holds both sides of each conversion, so text to span and span to text, code and count
// are checked against the same data. The name only labels the test case.
struct SpanRow {
    const char* name;
    Span span;
    const char* text;
    int drawCount;  // 0: every draw
    int code;
};

class SpanTableTest : public ::testing::TestWithParam<SpanRow> {};

TEST_P(SpanTableTest, NameCountAndCodeAgree) {
    const SpanRow& row = GetParam();
    EXPECT_EQ(SpanName(row.span), row.text);
    EXPECT_EQ(ParseSpan(row.text), row.span);
    EXPECT_EQ(SpanDrawCount(row.span), row.drawCount);
    EXPECT_EQ(DrawsToTestCode(row.span), row.code);
    EXPECT_EQ(SpanOfCode(row.code), row.span);
    EXPECT_EQ(IsRecentSpan(row.span), row.drawCount != 0);
    // AllDraws has no fixed number of draws. Its count of 0 works as a marker and cannot be looked
    // up backwards: RecentSpanOfCount(0) is nullopt, as tested below.
    if (row.drawCount != 0) {
        EXPECT_EQ(RecentSpanOfCount(row.drawCount), row.span);
    }
}

// The codes run against the counts: 200 draws is code 1, 10 draws is code 5, and all draws comes
// last as 6. A new span needs a row here and a wider range in the code test below.
INSTANTIATE_TEST_SUITE_P(EverySpan, SpanTableTest,
                         ::testing::Values(SpanRow{"Last200", Span::Last200, "200", 200, 1},
                                           SpanRow{"Last100", Span::Last100, "100", 100, 2},
                                           SpanRow{"Last50", Span::Last50, "50", 50, 3},
                                           SpanRow{"Last25", Span::Last25, "25", 25, 4},
                                           SpanRow{"Last10", Span::Last10, "10", 10, 5},
                                           SpanRow{"AllDraws", Span::AllDraws, "all", 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadText {
    const char* name;
    const char* text;
};

class BadSpanTextTest : public ::testing::TestWithParam<BadText> {};

TEST_P(BadSpanTextTest, IsNoSpan) {
    EXPECT_EQ(ParseSpan(GetParam().text), std::nullopt);
}

// Parsing takes the exact spelling. A lenient number parser would read "0200" as 200 and "+10" as
// 10, both of which are span counts, while "20" is a clean number that no span has.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadSpanTextTest,
    ::testing::Values(BadText{"Empty", ""}, BadText{"Zero", "0"}, BadText{"LeadingZero", "0200"},
                      BadText{"NotASpanCount", "20"}, BadText{"UpperCaseAll", "ALL"},
                      BadText{"TrailingBlank", "200 "}, BadText{"Signed", "+10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpanCodes, OutsideOneToSixAreNoSpan) {
    for (const int code : {-1, 0, 7, 255}) EXPECT_EQ(SpanOfCode(code), std::nullopt) << code;
}

TEST(SpanCounts, OnlyTheFiveRecentCountsAreSpans) {
    // 199 and 201 sit on either side of a real count, so a lookup that rounds to the nearest span
    // fails here.
    for (const int count : {0, 1, 20, 199, 201, 436}) {
        EXPECT_EQ(RecentSpanOfCount(count), std::nullopt) << count;
    }
}

TEST(OpeningSpan, IsTheLast200Draws) {
    EXPECT_EQ(kOpeningSpan, Span::Last200);
}

}  // namespace
}  // namespace kelvara
