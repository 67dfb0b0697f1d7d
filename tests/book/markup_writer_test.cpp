// The markup writer: whatever text or attribute value it is given, a real HTML parser reads
// back that text (with what is not UTF-8 or is a control character replaced), and nothing of
// it becomes markup.
#include "book/markup_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>

#include "html_tree.h"

namespace kelvara::book {
namespace {

using test_support::HtmlDocument;

// U+FFFD, the Unicode replacement character, in its UTF-8 form of three bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

// text and readBack are the same wherever the input is valid and free of replaced control
// characters, so a case where they differ is one that expects replacement.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string readBack;  // what a parser reads back
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in its messages,
// instead of a dump of the struct's bytes.
void PrintTo(const EscapeCase& row, std::ostream* out) {
    *out << row.name;
}

class EscapeRoundTrip : public testing::TestWithParam<EscapeCase> {};

// The text in an element, in an attribute, and both inside <svg>: the parser reads back the
// text as it went in, and finds no element the text did not write.
TEST_P(EscapeRoundTrip, ParsesBackAsTheText) {
    const EscapeCase& row = GetParam();
    MarkupWriter out;
    out.Doctype();
    out.Open("html").Open("head").Element("title", "t").Close("head").Open("body");
    // The same text goes in as attribute value and as content, since a quote matters in the first
    // and a less-than sign in the second.
    out.Element("p", {{"title", row.text}}, row.text);
    out.Open("svg", {{"viewBox", "0 0 10 10"}});
    out.Open("rect", {{"width", "1"}, {"height", "1"}});
    out.Element("title", {{"data-x", row.text}}, row.text);
    out.Close("rect");
    out.Close("svg");
    out.Close("body").Close("html");
    const std::string page = out.Finish();

    const HtmlDocument document(page);
    EXPECT_EQ(document.ParseErrors(), 0) << page;
    const auto paragraph = document.Root().First("p");
    // RawText is needed here: Text would fold the tab and line feed of TabAndLineFeedKept into
    // blanks and hide a change to them.
    EXPECT_EQ(paragraph.RawText(), row.readBack);
    EXPECT_EQ(paragraph.Attribute("title"), row.readBack);
    // Markup that got through from the text would show up as child elements of the paragraph.
    EXPECT_TRUE(paragraph.Children().empty());
    // Goes by way of the rect because the page's head has a title too, and a search from the root
    // would find that one first.
    const auto svgTitle = document.Root().First("rect").First("title");
    EXPECT_TRUE(svgTitle.InSvg());
    EXPECT_EQ(svgTitle.RawText(), row.readBack);
    EXPECT_EQ(svgTitle.Attribute("data-x"), row.readBack);
    // html, head, title, body, p, svg, rect, title: nothing more.
    EXPECT_EQ(document.Root().All().size(), 7U) << page;
}

// Malformed UTF-8 is replaced byte by byte: the two bytes of OverlongSlash give two replacement
// characters and the three of Surrogate give three. C1Control is well-formed, so its two bytes are
// one character and give one. Strings are split after a hex escape where the next letter would
// otherwise be read as a further hex digit, and NulByte passes its length of 3 because a plain
// literal would end at the NUL. The names become part of the test names, so they must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeRoundTrip,
    testing::Values(
        EscapeCase{"Plain", "history.sqlite3", "history.sqlite3"},
        EscapeCase{"MarkupCharacters", "a & b < c > d \" e ' f", "a & b < c > d \" e ' f"},
        EscapeCase{"ScriptElement", "<script>alert(1)</script>", "<script>alert(1)</script>"},
        EscapeCase{"EndOfTitleAndSvg", "</title></svg><img src=x onerror=alert(1)>",
                   "</title></svg><img src=x onerror=alert(1)>"},
        EscapeCase{"CharacterReference", "&amp;lt; &#60; &lt", "&amp;lt; &#60; &lt"},
        EscapeCase{"Comment", "<!-- x --> <![CDATA[ y ]]>", "<!-- x --> <![CDATA[ y ]]>"},
        EscapeCase{"Utf8Kept", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x8E\xB2",
                   "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
        EscapeCase{"NotUtf8",
                   "a\xFF"
                   "b",
                   "a" + kReplacement + "b"},
        EscapeCase{"OverlongSlash", "\xC0\xAF", kReplacement + kReplacement},
        EscapeCase{"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        EscapeCase{"CutShort", "x\xE2\x82", "x" + kReplacement + kReplacement},
        EscapeCase{"AboveUnicode", "\xF4\x90\x80\x80",
                   kReplacement + kReplacement + kReplacement + kReplacement},
        EscapeCase{"ControlCharacters",
                   std::string("a\x01"
                               "b\x1B"
                               "c\x7F"
                               "d",
                               7),
                   "a" + kReplacement + "b" + kReplacement + "c" + kReplacement + "d"},
        EscapeCase{"NulByte", std::string("a\0b", 3), "a" + kReplacement + "b"},
        EscapeCase{"C1Control",
                   "a\xC2\x85"
                   "b",
                   "a" + kReplacement + "b"},
        EscapeCase{"TabAndLineFeedKept", "a\tb\nc", "a\tb\nc"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(EscapeScriptJson, ReadsBackAsTheSameDocumentWithNothingThatEndsTheScript) {
    const nlohmann::ordered_json document = {{"file", "</script><script>alert(1)</script>"},
                                             {"more", "<!-- & --> <\\/script> \\u003c"},
                                             {"list", {1, 2.5, "a>b"}}};
    const std::string escaped = EscapeScriptJson(document.dump());
    EXPECT_EQ(escaped.find_first_of("<>&"), std::string::npos) << escaped;
    EXPECT_EQ(nlohmann::ordered_json::parse(escaped), document);
}

// Inside a page the data block is one <script> whose text parses back to the document.
TEST(EscapeScriptJson, StaysOneScriptElementInAPage) {
    const nlohmann::ordered_json document = {{"name", "</script><p>x</p><script>"}};
    MarkupWriter out;
    out.Open("body");
    out.RawTextElement("script", {{"type", "application/json"}}, EscapeScriptJson(document.dump()));
    out.Close("body");
    const HtmlDocument parsed(out.Finish());
    const auto scripts = parsed.Root().All("script");
    // Fatal on purpose, because scripts.front() below needs an element to be there.
    ASSERT_EQ(scripts.size(), 1U);
    // A paragraph could only come from the name's value, and only if the script element had ended
    // early.
    EXPECT_TRUE(parsed.Root().All("p").empty());
    EXPECT_EQ(nlohmann::ordered_json::parse(scripts.front().RawText()), document);
}

// Expects an exception rather than a debug assertion, which a build with NDEBUG would leave out.
TEST(RawTextElement, RefusesALessThanSignInEveryBuild) {
    MarkupWriter out;
    out.Open("body");
    EXPECT_THROW(out.RawTextElement("style", {}, "p { } </style><script>"), std::invalid_argument);
}

struct DecimalCase {
    const char* name;
    double value;
    int decimals;
    const char* text;
};

void PrintTo(const DecimalCase& row, std::ostream* out) {
    *out << row.name;
}

class DecimalText : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, IsTheShortestFixedForm) {
    EXPECT_EQ(Decimal(GetParam().value, GetParam().decimals), GetParam().text);
}

// The value is rounded first and trailing zeros go after that: 200 / 7 = 28.571... gives 28.57,
// 2.5 stays 2.5 and 2.0 loses its point as well. Zeros before the point stay, as in 28000. A
// negative value that rounds to zero loses its sign. -1.25 is exact in binary and so a true tie at
// one decimal; the expected -1.2 is the neighbour with the even last digit.
INSTANTIATE_TEST_SUITE_P(Values, DecimalText,
                         testing::Values(DecimalCase{"Expected200", 200.0 / 7, 2, "28.57"},
                                         DecimalCase{"Whole", 2.0, 2, "2"},
                                         DecimalCase{"TrailingZero", 2.5, 2, "2.5"},
                                         DecimalCase{"NegativeZero", -0.001, 2, "0"},
                                         DecimalCase{"Negative", -1.25, 1, "-1.2"},
                                         DecimalCase{"Large", 28000.0, 2, "28000"},
                                         DecimalCase{"NoDecimals", 41.6, 0, "42"}),
                         [](const testing::TestParamInfo<DecimalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kelvara::book
