/*
 * Parses the text with pugixml, then copies its tree into XamlNode values that no longer depend on
 * the pugixml document. Line numbers come from matching byte offsets against an index of newlines,
 * and attributes, whose offsets pugixml does not give, are located by scanning the original text a
 * second time. Errors go out as source, line and message.
 */
#include "platform/xaml/xaml_markup.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// Line numbers from byte offsets of the text pugixml parsed (UTF-8 is parsed
// without conversion, so its offsets are offsets into our text).
class LineIndex {
public:
    explicit LineIndex(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') newlines_.push_back(i);
        }
    }
    int LineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto it = std::lower_bound(newlines_.begin(), newlines_.end(), static_cast<size_t>(offset));
        return static_cast<int>(it - newlines_.begin()) + 1;
    }

private:
    std::vector<size_t> newlines_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The offsets of the attribute names in the start tag whose element name
// begins at nameOffset, in the order written. pugixml has already checked
// the tag's syntax; the scan only stays inside the text.
std::vector<size_t> AttributeOffsets(const std::string& text, size_t nameOffset) {
    std::vector<size_t> offsets;
    size_t i = nameOffset;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '/' && text[i] != '>') ++i;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size() || text[i] == '/' || text[i] == '>') break;
        offsets.push_back(i);
        while (i < text.size() && text[i] != '=') ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '\'') ++i;
        if (i >= text.size()) break;
        // Jumping to the matching quote keeps '>' or '/' inside a value from ending the scan: for
        // <A B="x>y" C='1'> and nameOffset 1 the result is 3 and 11.
        const char quote = text[i++];
        while (i < text.size() && text[i] != quote) ++i;
        ++i;
    }
    return offsets;
}

// Refers to the caller's strings, so it must not outlive the parse call.
struct Converter {
    const std::string& text;
    const std::string& sourceName;
    LineIndex lines;
    std::string error;

    bool Convert(const pugi::xml_node& from, XamlNode* to, int depth) {
        to->name = from.name();
        to->line = lines.LineOf(from.offset_debug());
        // The root has depth 0, so an element at depth 200 still passes and one at 201 fails
        // before its children are visited.
        if (depth > kXamlMaxDepth) {
            error = sourceName + ":" + std::to_string(to->line) + ": elements nested deeper than " +
                    std::to_string(kXamlMaxDepth) + " levels";
            return false;
        }
        const std::vector<size_t> offsets =
            from.offset_debug() >= 0 ? AttributeOffsets(text, static_cast<size_t>(from.offset_debug()))
                                     : std::vector<size_t>();
        size_t index = 0;
        for (const pugi::xml_attribute& attribute : from.attributes()) {
            // Pairs by position, since both sequences follow the written order; an attribute
            // without an offset takes its element's line.
            const int line = index < offsets.size() ? lines.LineOf(static_cast<ptrdiff_t>(offsets[index])) : to->line;
            to->attributes.push_back({attribute.name(), attribute.value(), line});
            ++index;
        }
        std::string inner;
        for (const pugi::xml_node& child : from.children()) {
            // Text around child elements is joined and trimmed only at the end: a<B/>c yields
            // "ac".
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                inner += child.value();
            } else if (child.type() == pugi::node_element) {
                // The pointer to the new child stays valid during the recursion, which grows only
                // the child's own vectors.
                to->children.emplace_back();
                if (!Convert(child, &to->children.back(), depth + 1)) return false;
            }
        }
        to->text = Trim(inner);
        return true;
    }
};

}  // namespace

bool ParseXamlMarkup(const std::string& text, const std::string& sourceName, XamlNode* root, std::string* error) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    LineIndex lines(text);
    if (!result) {
        if (error) *error = sourceName + ":" + std::to_string(lines.LineOf(result.offset)) + ": " + result.description();
        return false;
    }
    pugi::xml_node element;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() != pugi::node_element) continue;
        if (element) {
            if (error) {
                *error = sourceName + ":" + std::to_string(lines.LineOf(node.offset_debug())) +
                         ": a second root element <" + node.name() + ">";
            }
            return false;
        }
        element = node;
    }
    // The line index is moved away here, so errors needing it must be built earlier.
    Converter converter{text, sourceName, std::move(lines), {}};
    // Built locally so that *root stays untouched on failure.
    XamlNode parsed;
    if (!converter.Convert(element, &parsed, 0)) {
        if (error) *error = converter.error;
        return false;
    }
    *root = std::move(parsed);
    return true;
}

// The first exact match wins; the pointer refers into the node and lasts only while its attributes
// stay unchanged.
const std::string* FindXamlAttribute(const XamlNode& node, const std::string& name) {
    for (const XamlAttribute& attribute : node.attributes) {
        if (attribute.name == name) return &attribute.value;
    }
    return nullptr;
}
