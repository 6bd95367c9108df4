// The XAML markup parser: UTF-8 text into a tree of nodes, names and order
// kept exactly as written, for the packer's checks and the element loader.
//
// No namespace processing: "x:Name", "QES:Status" and "xmlns:x" are plain
// names. Property elements ("Grid.RowDefinitions", "Setter.Value") are
// ordinary children whose name holds a dot; the consumer interprets them.
#pragma once
#include <string>
#include <vector>

struct XamlAttribute {
    std::string name;   // as written: "x:Name", "Grid.Row", "Width"
    std::string value;  // entities resolved
    int line;
};

struct XamlNode {
    std::string name;  // as written: "Grid", "Grid.RowDefinitions", "QES:Status"
    std::vector<XamlAttribute> attributes;
    std::vector<XamlNode> children;
    std::string text;  // the inner text, trimmed: <TextBlock>Hi</TextBlock>
    int line;
};

// Deeper markup is refused (the tree is walked recursively).
constexpr int kXamlMaxDepth = 200;

// Parses one document with a single root element into *root. On failure,
// false with *error = "SOURCE:LINE: message".
bool ParseXamlMarkup(const std::string& text, const std::string& sourceName, XamlNode* root, std::string* error);

// The attribute's value, or nullptr.
const std::string* FindXamlAttribute(const XamlNode& node, const std::string& name);
