// The markup parser: names, order, lines and text exactly as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xaml/xaml_markup.h"

namespace {

// Line numbers in the comments are those of the text below.
const char kPage[] =
    "<UserControl x:Class=\"QES580.Page_Voie\"\n"                              // 1
    "    xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"\n"          // 2
    "    Width=\"1024\" Height=\"600\">\n"                                     // 3
    "  <Grid x:Name=\"LayoutRoot\">\n"                                         // 4
    "    <Grid.RowDefinitions>\n"                                              // 5
    "      <RowDefinition Height=\"40\"/>\n"                                   // 6
    "      <RowDefinition Height=\"*\"/>\n"                                    // 7
    "    </Grid.RowDefinitions>\n"                                             // 8
    "    <!-- the title -->\n"                                                 // 9
    "    <TextBlock Grid.Row=\"0\" Text=\"a &amp; b\">  Voie &lt;A1&gt;\n"    // 10
    "    </TextBlock>\n"                                                       // 11
    "    <Button Grid.Row=\"1\"\n"                                             // 12
    "            Width='120'\n"                                                // 13
    "            Tag=\"x=y\" Height=\"48\"><![CDATA[<OK>]]></Button>\n"       // 14
    "    <QES:Status/>\n"                                                      // 15
    "  </Grid>\n"                                                              // 16
    "</UserControl>\n";

// Reduces a child list to its names, so that one vector comparison checks the count, the order and
// the spelling together. Property elements such as Grid.RowDefinitions show up in it like ordinary
// children.
std::vector<std::string> Names(const std::vector<XamlNode>& nodes) {
    std::vector<std::string> names;
    for (const XamlNode& node : nodes) names.push_back(node.name);
    return names;
}

TEST(XamlMarkupParser, KeepsNamesOrderLinesAndText) {
    XamlNode root;
    std::string error;
    // ASSERT rather than EXPECT, because the rest of the test indexes into the tree that this call
    // fills.
    ASSERT_TRUE(ParseXamlMarkup(kPage, "Page_Voie.xaml", &root, &error)) << error;
    EXPECT_EQ(root.name, "UserControl");
    EXPECT_EQ(root.line, 1);
    // Guards the fixed loop of four below. The namespace declaration xmlns:x is kept as an
    // ordinary attribute and counts as one of the four.
    ASSERT_EQ(root.attributes.size(), 4u);
    const std::pair<const char*, int> rootAttributes[] = {{"x:Class", 1}, {"xmlns:x", 2}, {"Width", 3}, {"Height", 3}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.attributes[i].name, rootAttributes[i].first);
        // An attribute carries the line it stands on, not the line of its tag: Width and Height
        // give 3 although the element itself gives 1. The schema's messages about attributes
        // depend on this.
        EXPECT_EQ(root.attributes[i].line, rootAttributes[i].second) << rootAttributes[i].first;
    }
    EXPECT_EQ(root.attributes[0].value, "QES580.Page_Voie");

    ASSERT_EQ(root.children.size(), 1u);
    const XamlNode& grid = root.children[0];
    EXPECT_EQ(grid.line, 4);
    EXPECT_EQ(Names(grid.children),
              (std::vector<std::string>{"Grid.RowDefinitions", "TextBlock", "Button", "QES:Status"}));
    const XamlNode& rows = grid.children[0];
    EXPECT_EQ(rows.line, 5);
    ASSERT_EQ(rows.children.size(), 2u);
    EXPECT_EQ(rows.children[1].line, 7);
    EXPECT_EQ(rows.children[1].attributes[0].value, "*");

    const XamlNode& title = grid.children[1];
    EXPECT_EQ(title.line, 10);
    // The source text is two spaces, "Voie &lt;A1&gt;", a line break and the indentation of the
    // end tag. The outer whitespace is trimmed and the entities are decoded, while the inner space
    // stays.
    EXPECT_EQ(title.text, "Voie <A1>");
    // Attributes keep their written order, so index 1 is Text, after Grid.Row at 0. Entities are
    // decoded in attribute values as well as in text.
    EXPECT_EQ(title.attributes[1].value, "a & b");

    const XamlNode& button = grid.children[2];
    ASSERT_EQ(button.attributes.size(), 4u);
    // The tag is spread over three lines on purpose: the element starts on 12, Width follows in
    // single quotes on 13, and Tag and Height share 14.
    const std::pair<const char*, int> buttonAttributes[] = {{"Grid.Row", 12}, {"Width", 13}, {"Tag", 14}, {"Height", 14}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(button.attributes[i].name, buttonAttributes[i].first);
        EXPECT_EQ(button.attributes[i].line, buttonAttributes[i].second) << buttonAttributes[i].first;
    }
    // An equals sign inside the quotes belongs to the value and does not start another attribute.
    EXPECT_EQ(button.attributes[2].value, "x=y");
    // CDATA is taken literally: <OK> becomes text of the button and not a child element.
    EXPECT_EQ(button.text, "<OK>");
    EXPECT_EQ(grid.children[3].line, 15);
    // The line breaks and indentation between child elements do not count as text. Otherwise the
    // schema check that <Grid> cannot hold text would refuse any indented page.
    EXPECT_TRUE(grid.text.empty());
}

TEST(XamlMarkupParser, LinesCountFromTheFirstByteWithADeclarationOrAMark) {
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Grid>\r\n\r\n  <Border/>\r\n</Grid>";
    // The second text starts with the three bytes of the UTF-8 byte order mark, which must be
    // skipped without shifting the lines.
    for (const std::string& text : {body, "\xEF\xBB\xBF" + body}) {
        XamlNode root;
        std::string error;
        ASSERT_TRUE(ParseXamlMarkup(text, "a.xaml", &root, &error)) << error;
        EXPECT_EQ(root.line, 2);
        ASSERT_EQ(root.children.size(), 1u);
        EXPECT_EQ(root.children[0].line, 4);
    }
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<Grid>";
    for (int i = 0; i < depth; ++i) text += "</Grid>";
    return text;
}

TEST(XamlMarkupParser, ErrorsNameTheFileAndTheLine) {
    struct Case {
        std::string text;
        const char* error;  // the beginning of the message
    };
    const Case cases[] = {
        {"<Grid>\n  <Border>\n</Grid>\n", "Page_Home.xaml:3: "},
        {"<Grid>\n  <Border/>\n", "Page_Home.xaml:2: "},  // the last line: the end of the text
        {"<Grid Width=\"10\n", "Page_Home.xaml:"},
        {"<Grid>\n\n<Border Width=10/></Grid>", "Page_Home.xaml:3: "},
        {"<Grid/>\n<Grid/>\n", "Page_Home.xaml:2: a second root element <Grid>"},
        {"", "Page_Home.xaml:1: "},
        {"<!-- nothing -->\n", "Page_Home.xaml:"},
        {Nested(kXamlMaxDepth + 2), "Page_Home.xaml:1: elements nested deeper than"},
    };
    for (const Case& c : cases) {
        XamlNode root;
        // A marker that shows whether a failed parse wrote to the caller's node; it must still be
        // there afterwards.
        root.name = "untouched";
        std::string error;
        EXPECT_FALSE(ParseXamlMarkup(c.text, "Page_Home.xaml", &root, &error)) << c.text;
        // rfind with position 0 can match only at the very start, so this tests for a prefix
        // without searching the whole message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(root.name, "untouched");
    }
    XamlNode root;
    std::string error;
    // The other side of the depth limit: kXamlMaxDepth + 1 nested elements still parse, while one
    // more is refused in the table above. The limit thus counts the levels below the root.
    EXPECT_TRUE(ParseXamlMarkup(Nested(kXamlMaxDepth + 1), "deep.xaml", &root, &error)) << error;
}

}  // namespace
