// A small writer of HTML with inline SVG, as text: elements are opened and closed in order, and
// every text and attribute value is escaped on its way in. Knows nothing of what a page shows.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::book {

// Text as it may stand in an HTML text or a quoted attribute value: & < > " ' as references;
// bytes that are not UTF-8, and control characters other than tab and line feed, as U+FFFD.
std::string EscapeMarkup(std::string_view text);

// JSON text as it may stand inside <script type="application/json">: every < > & written as
// \u003c \u003e \u0026. Within JSON these can only stand inside strings, where the escape reads
// back as the same character, so the document parses back to what it was.
std::string EscapeScriptJson(std::string_view json);

// A number for an attribute or a text: at most `decimals` decimals, trailing zeros left out,
// "-0" written "0"; the same in every locale.
std::string Decimal(double value, int decimals = 2);

struct Attribute {
    std::string_view name;  // the program's own: letters, digits, '-' and ':'
    std::string value;      // escaped when written
};
using Attributes = std::initializer_list<Attribute>;

class MarkupWriter {
  public:
    // <name attributes...>; element and attribute names are the program's own (element names
    // in lowercase).
    MarkupWriter& Open(std::string_view name, Attributes attributes = {});
    // Closes the innermost open element, which must be `name`.
    MarkupWriter& Close(std::string_view name);
    MarkupWriter& Text(std::string_view text);
    // <name ...>text</name>.
    MarkupWriter& Element(std::string_view name, Attributes attributes, std::string_view text);
    MarkupWriter& Element(std::string_view name, std::string_view text) {
        return Element(name, {}, text);
    }
    // An element without content: an HTML void element (<meta ...>), or inside <svg> one that
    // closes itself (<rect .../>).
    MarkupWriter& Empty(std::string_view name, Attributes attributes = {});
    // <style> or <script> with content that the program vouches for: it holds no '<', so that
    // nothing in it can end the element early.
    MarkupWriter& RawTextElement(std::string_view name, Attributes attributes,
                                 std::string_view content);
    // The document's first line.
    MarkupWriter& Doctype();

    bool InSvg() const { return m_svgDepth > 0; }
    // The text so far; every element must be closed.
    std::string Finish();

  private:
    void WriteOpenTag(std::string_view name, Attributes attributes);

    std::string m_text;
    std::vector<std::string> m_open;
    int m_svgDepth = 0;
};

}  // namespace kelvara::book
