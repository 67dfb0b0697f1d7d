/*
 * Wraps a gumbo parse tree so that tests can look up elements, attributes and text by name.
 * HtmlDocument owns the source text and the tree, while an HtmlNode is a bare pointer into that
 * tree and must not outlive its document. Searches run through All, which walks the subtree with
 * CollectElements; First, ById and WithClass filter its result. Text and RawText likewise share
 * CollectText and differ only in how they treat white space.
 */
#include "html_tree.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace kelvara::test_support {
namespace {

// Appends the text below the node in document order. Character data is a leaf and ends the
// recursion; comments fall through to the type check and add nothing.
void CollectText(const GumboNode* node, std::string& text) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
        text += node->v.text.text;
        return;
    }
    // The children are read from the element member of a union, which holds valid data for
    // elements and templates only.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        CollectText(static_cast<const GumboNode*>(children.data[i]), text);
    }
}

// Adds a child before descending into it, which is what gives document order. The starting node
// itself is not added, and an empty tag matches each element.
void CollectElements(const GumboNode* node, std::string_view tag, std::vector<HtmlNode>& found) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE) continue;
        HtmlNode element(child);
        if (tag.empty() || element.Tag() == tag) found.push_back(element);
        CollectElements(child, tag, found);
    }
}

}  // namespace

// Names gumbo has in its tag list come from its table; others are cut out of the source text, so
// the document's own copy of the page must still exist.
std::string HtmlNode::Tag() const {
    const GumboElement& element = m_node->v.element;
    std::string name;
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        name = gumbo_normalized_tagname(element.tag);
    } else {
        GumboStringPiece piece = element.original_tag;
        // Narrows the piece from the whole tag as written, brackets and attributes included, to
        // the name alone. It changes its argument, hence the local copy.
        gumbo_tag_from_original_text(&piece);
        name.assign(piece.data, piece.length);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool HtmlNode::InSvg() const {
    return m_node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG;
}

std::optional<std::string> HtmlNode::Attribute(std::string_view name) const {
    const std::string key(name);
    const GumboAttribute* attribute =
        gumbo_get_attribute(&m_node->v.element.attributes, key.c_str());
    if (attribute == nullptr) return std::nullopt;
    return std::string(attribute->value);
}

double HtmlNode::Number(std::string_view name) const {
    const std::optional<std::string> value = Attribute(name);
    EXPECT_TRUE(value.has_value()) << "no attribute " << name << " on <" << Tag() << ">";
    if (!value) return 0;
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so end must reach the terminator: "12px"
    // parses as 12 but fails the check below. The empty string needs its own test, since there end
    // is at the terminator too.
    const double number = std::strtod(value->c_str(), &end);
    EXPECT_TRUE(!value->empty() && *end == '\0') << name << "=\"" << *value << "\" is no number";
    return number;
}

bool HtmlNode::HasClass(std::string_view name) const {
    const std::optional<std::string> classes = Attribute("class");
    if (!classes) return false;
    // Compares whole words, so "tick" matches the class list "tick major" but not "ticks".
    std::istringstream words(*classes);
    std::string word;
    while (words >> word) {
        if (word == name) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> HtmlNode::Attributes() const {
    std::vector<std::pair<std::string, std::string>> all;
    const GumboVector& attributes = m_node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        all.emplace_back(attribute->name, attribute->value);
    }
    return all;
}

std::string HtmlNode::Text() const {
    std::string raw;
    CollectText(m_node, raw);
    std::string text;
    bool blank = false;
    for (char c : raw) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A run of white space is only remembered here, and is written as one blank when
            // another character follows. That drops trailing space, and leading space is dropped
            // because text is still empty: "  a \n b " gives "a b".
            blank = !text.empty();
            continue;
        }
        if (blank) text += ' ';
        blank = false;
        text += c;
    }
    return text;
}

std::string HtmlNode::RawText() const {
    std::string raw;
    CollectText(m_node, raw);
    return raw;
}

std::vector<HtmlNode> HtmlNode::Children() const {
    std::vector<HtmlNode> children;
    const GumboVector& nodes = m_node->v.element.children;
    for (unsigned i = 0; i < nodes.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(nodes.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT) children.emplace_back(child);
    }
    return children;
}

std::vector<HtmlNode> HtmlNode::All(std::string_view tag) const {
    std::vector<HtmlNode> found;
    CollectElements(m_node, tag, found);
    return found;
}

HtmlNode HtmlNode::First(std::string_view tag) const {
    const std::vector<HtmlNode> found = All(tag);
    EXPECT_FALSE(found.empty()) << "no <" << tag << "> inside <" << Tag() << ">";
    // The failed check does not throw, so a caller carries on with this node itself rather than
    // with a null one.
    return found.empty() ? *this : found.front();
}

std::optional<HtmlNode> HtmlNode::ById(std::string_view id) const {
    for (const HtmlNode& node : All()) {
        // A missing id is an empty optional, which never equals a string, so such elements are
        // passed over.
        if (node.Attribute("id") == std::string(id)) return node;
    }
    return std::nullopt;
}

std::vector<HtmlNode> HtmlNode::WithClass(std::string_view tag, std::string_view cssClass) const {
    std::vector<HtmlNode> found;
    for (const HtmlNode& node : All(tag)) {
        if (node.HasClass(cssClass)) found.push_back(node);
    }
    return found;
}

HtmlDocument::HtmlDocument(const std::string& html) : m_html(html) {
    GumboOptions options = kGumboDefaultOptions;
    // A negative limit makes gumbo record all errors, so ParseErrors gives the full count.
    options.max_errors = -1;
    // Parses the member copy, not the parameter: the tree keeps pointers into its input, and the
    // argument may be a temporary.
    m_output = gumbo_parse_with_options(&options, m_html.data(), m_html.size());
}

HtmlDocument::~HtmlDocument() {
    gumbo_destroy_output(&kGumboDefaultOptions, m_output);
}

HtmlNode HtmlDocument::Root() const {
    return HtmlNode(m_output->root);
}

int HtmlDocument::ParseErrors() const {
    return static_cast<int>(m_output->errors.length);
}

bool HtmlDocument::HasDoctype() const {
    return m_output->document->v.document.has_doctype;
}

}  // namespace kelvara::test_support
