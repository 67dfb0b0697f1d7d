/*
 * Builds markup in one growing string, escaping text and attribute values on the way in. Open and
 * Close keep a stack of element names, so elements must close in reverse order, and a depth count
 * for svg decides how empty elements are written. RawTextElement is the way in for style and
 * script content, which is not escaped. Doctype comes first and Finish last, when all elements are
 * closed; these rules of order are asserts, while the ban on '<' in raw text holds in every build.
 */
#include "book/markup_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kelvara::book {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The elements that HTML writes without an end tag.
constexpr std::string_view kVoidElements[] = {"meta", "br", "hr", "wbr", "col", "img"};

// Elements after whose end tag a line break keeps the source readable; the others stand in
// running text, where a break would show as a blank.
constexpr std::string_view kBlockElements[] = {
    "html", "head", "body",    "header",   "main",    "section", "figure", "figcaption", "p",
    "dl",   "dd",   "ul",      "li",       "table",   "thead",   "tbody",  "tr",         "h1",
    "h2",   "h3",   "details", "summary",  "style",   "script",  "svg",    "g",          "rect",
    "line", "text", "desc",    "polyline", "polygon", "circle",  "div"};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Letters, digits, '-' and ':'; SVG's own names (viewBox) take capitals.
[[maybe_unused]] bool IsOwnName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == ':';
    });
}

struct Sequence {
    std::size_t length = 0;  // 0: not well formed (no overlong form, no surrogate, nothing
                             // above U+10FFFF); the byte stands alone
    bool control = false;    // a C1 control, as unwelcome in a page as a C0 one
};

// The UTF-8 sequence that starts text[i].
Sequence SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; that is
    // why the overlong test below looks at three and four bytes only.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text stops here, before byte() would read past the
    // view.
    if (i + length > text.size()) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return {};
    // The smallest code that gets here is 0x80, so this test picks out exactly 0x80 to 0x9F.
    return {length, code <= 0x9F};
}

}  // namespace

// One escape serves both running text and attribute values, since it covers both kinds of quote.
// Valid UTF-8 passes through unchanged, apart from control characters.
std::string EscapeMarkup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const Sequence sequence = SequenceAt(text, i);
            if (sequence.length == 0) {
                escaped += kReplacement;
                // Only one byte is skipped, so reading resumes at the very next one: a lone E2 82
                // at the end gives two replacement characters.
                ++i;
                continue;
            }
            if (sequence.control) {
                escaped += kReplacement;
            } else {
                escaped.append(text.substr(i, sequence.length));
            }
            i += sequence.length;
            continue;
        }
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                // Tab and newline pass; the other C0 controls, carriage return included, and DEL
                // are replaced.
                if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F) {
                    escaped += kReplacement;
                } else {
                    escaped += c;
                }
        }
        ++i;
    }
    return escaped;
}

std::string EscapeScriptJson(std::string_view json) {
    std::string escaped;
    escaped.reserve(json.size());
    for (char c : json) {
        switch (c) {
            case '<':
                escaped += "\\u003c";
                break;
            case '>':
                escaped += "\\u003e";
                break;
            case '&':
                escaped += "\\u0026";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Writes a number without trailing zeros and with a point in every locale, as to_chars ignores the
// locale. With two decimals, 12.5 gives "12.50" and then "12.5", while -0.001 gives "-0.00", then
// "-0", then "0". The value must be finite and fit 64 characters when written out.
std::string Decimal(double value, int decimals) {
    assert(std::isfinite(value));
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    assert(error == std::errc());
    std::string text(buffer.data(), end);
    // Zeros are cut only after a decimal point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

// Leaves the tag without its closing bracket, because Open and Empty end it differently. Names are
// written as given, so they must come from code, not from data.
void MarkupWriter::WriteOpenTag(std::string_view name, Attributes attributes) {
    assert(IsOwnName(name));
    m_text += '<';
    m_text += name;
    for (const Attribute& attribute : attributes) {
        assert(IsOwnName(attribute.name));
        m_text += ' ';
        m_text += attribute.name;
        m_text += "=\"";
        m_text += EscapeMarkup(attribute.value);
        m_text += '"';
    }
}

MarkupWriter& MarkupWriter::Open(std::string_view name, Attributes attributes) {
    assert(!IsOneOf(name, kVoidElements));
    WriteOpenTag(name, attributes);
    m_text += '>';
    m_open.emplace_back(name);
    if (name == "svg") ++m_svgDepth;
    return *this;
}

MarkupWriter& MarkupWriter::Close(std::string_view name) {
    assert(!m_open.empty() && m_open.back() == name);
    m_open.pop_back();
    if (name == "svg") --m_svgDepth;
    m_text += "</";
    m_text += name;
    m_text += '>';
    if (IsOneOf(name, kBlockElements)) m_text += '\n';
    return *this;
}

MarkupWriter& MarkupWriter::Text(std::string_view text) {
    m_text += EscapeMarkup(text);
    return *this;
}

MarkupWriter& MarkupWriter::Element(std::string_view name, Attributes attributes,
                                    std::string_view text) {
    Open(name, attributes);
    Text(text);
    return Close(name);
}

MarkupWriter& MarkupWriter::Empty(std::string_view name, Attributes attributes) {
    WriteOpenTag(name, attributes);
    // Inside svg the parser honours a self-closing slash on any element; in HTML only the void
    // elements can go without an end tag.
    if (InSvg()) {
        m_text += "/>";
    } else {
        assert(IsOneOf(name, kVoidElements));
        m_text += '>';
    }
    if (InSvg() || name == "meta") m_text += '\n';
    return *this;
}

MarkupWriter& MarkupWriter::RawTextElement(std::string_view name, Attributes attributes,
                                           std::string_view content) {
    assert(name == "style" || name == "script");
    // Checked in every build: a '<' here could end the element and start markup of its own.
    if (content.find('<') != std::string_view::npos) {
        // Thrown before Open, so a refused call leaves the text and the stack as they were.
        // Escaping is no way out, as HTML does not decode entities inside style and script.
        throw std::invalid_argument("raw text with '<' inside <" + std::string(name) + ">");
    }
    Open(name, attributes);
    m_text += content;
    return Close(name);
}

MarkupWriter& MarkupWriter::Doctype() {
    assert(m_text.empty());
    m_text += "<!DOCTYPE html>\n";
    return *this;
}

std::string MarkupWriter::Finish() {
    assert(m_open.empty());
    // Moves the text out, so the writer is done after this call.
    return std::move(m_text);
}

}  // namespace kelvara::book
