// A page parsed by a real HTML parser (gumbo, as a browser parses it: the HTML5 algorithm, SVG
// in its own namespace), and the few questions the report book's tests ask of it. Knows
// nothing of the report book.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace kelvara::test_support {

class HtmlNode {
  public:
    explicit HtmlNode(const GumboInternalNode* node) : m_node(node) {}

    // The element's name as written, in lowercase ("svg", "rect", "figure").
    std::string Tag() const;
    bool InSvg() const;
    std::optional<std::string> Attribute(std::string_view name) const;
    // The attribute as a number; fails the test where it is missing or not a number.
    double Number(std::string_view name) const;
    bool HasClass(std::string_view name) const;
    // Every attribute's name and value.
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    // The text of every text node inside, joined, with runs of white space as one blank and
    // none at either end.
    std::string Text() const;
    // The raw text of a <script> or <style>.
    std::string RawText() const;

    std::vector<HtmlNode> Children() const;  // elements only
    // Every element inside (not this one), in document order, with the given name; with an
    // empty name, every element.
    std::vector<HtmlNode> All(std::string_view tag = {}) const;
    // The first element inside with the given name; fails the test where there is none.
    HtmlNode First(std::string_view tag) const;
    std::optional<HtmlNode> ById(std::string_view id) const;
    std::vector<HtmlNode> WithClass(std::string_view tag, std::string_view cssClass) const;

    const GumboInternalNode* Raw() const { return m_node; }

  private:
    const GumboInternalNode* m_node;
};

class HtmlDocument {
  public:
    explicit HtmlDocument(const std::string& html);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    HtmlNode Root() const;  // <html>
    // What the parser calls errors: anything a browser would have to mend.
    int ParseErrors() const;
    bool HasDoctype() const;

  private:
    std::string m_html;  // gumbo points into it
    GumboInternalOutput* m_output;
};

}  // namespace kelvara::test_support
