// The element accessors on a grid of every kind of child.
#include <gtest/gtest.h>

#include <string>

#include "ui/shell/app.h"
#include "ui/shell/element_accessors.h"

namespace {

// Children: 0 text block, 1 text box, 2 button with an icon and a caption
// panel, 3 button showing an image, 4 check box, 5 radio button, 6 image,
// 7 rectangle, 8 button whose panel has no caption.
class ElementAccessors : public ::testing::Test {
protected:
    // Builds the grid the tests address by child number, so the order of the Add calls is part of
    // the tests: a new child belongs at the end, and the count of 9 in the last test changes with
    // it.
    void SetUp() override {
        ASSERT_TRUE(XamlInitialize());
        XamlGetApplication(&gXamlFactory);
        grid = XRMake<IXRGrid>();
        grid->GetChildren(&children);
        Add(XRMake<IXRTextBlock>().Get());
        Add(XRMake<IXRTextBox>().Get());
        auto captioned = XRMake<IXRButton>();
        auto panel = XRMake<IXRGrid>();
        XRPtr<IXRUIElementCollection> parts;
        panel->GetChildren(&parts);
        parts->Add(XRMake<IXRImage>().Get());
        // Kept in a member because the caption lies inside the button's panel, where TextOf cannot
        // reach it by child number.
        caption = XRMake<IXRTextBlock>();
        parts->Add(caption.Get());
        captioned->SetContent(panel.Get());
        Add(captioned.Get());
        auto pictured = XRMake<IXRButton>();
        pictured->SetContent(XRMake<IXRImage>().Get());
        Add(pictured.Get());
        Add(XRMake<IXRCheckBox>().Get());
        Add(XRMake<IXRRadioButton>().Get());
        Add(XRMake<IXRImage>().Get());
        Add(XRMake<IXRRectangle>().Get());
        auto bare = XRMake<IXRButton>();
        auto barePanel = XRMake<IXRGrid>();
        // Points parts at the second panel's children, so the image below goes there and not into
        // the captioned button's panel.
        barePanel->GetChildren(&parts);
        parts->Add(XRMake<IXRImage>().Get());
        bare->SetContent(barePanel.Get());
        Add(bare.Get());
    }
    // The factory pointer is global; clearing it keeps a test from leaving its factory to the next
    // one.
    void TearDown() override { gXamlFactory = nullptr; }
    void Add(IXRUIElement* element) { children->Add(element); }
    // Returns the child as the type asked for. The pointer stays empty when the child is of
    // another type, which TextOf uses to find out what it has.
    template <class T>
    XRPtr<T> At(int i) {
        XRPtr<T> child;
        children->GetItem(i, &child);
        return child;
    }
    // Tries both kinds of text element; a child that is neither gives an empty string.
    std::u16string TextOf(int i) {
        std::u16string text;
        if (auto block = At<IXRTextBlock>(i)) block->GetText(&text);
        if (auto box = At<IXRTextBox>(i)) box->GetText(&text);
        return text;
    }
    std::u16string ContentOf(int i) {
        XRValue value;
        // Used without a check for null, so the index must be that of a button, check box or radio
        // button.
        At<IXRContentControl>(i)->GetContent(&value);
        // The string is copied before the value is freed. Content that is not a string reads as
        // "<object>", which tells a panel left in place from a text that replaced it.
        std::u16string text = value.type == XRValueType_String ? value.string : u"<object>";
        FreeXRValue(&value);
        return text;
    }

    XRPtr<IXRGrid> grid;
    XRPtr<IXRUIElementCollection> children;
    XRPtr<IXRTextBlock> caption;
};

TEST_F(ElementAccessors, SetChildTextByKind) {
    // The two texts are joined by one blank. A null second text adds nothing, as the "Menu" case
    // shows, whereas an empty one still brings the blank.
    EXPECT_EQ(SetChildText(grid, 0, "Voie", "A1"), S_OK);
    EXPECT_EQ(TextOf(0), u"Voie A1");
    EXPECT_EQ(SetChildText(grid, 1, "x", ""), S_OK);
    EXPECT_EQ(TextOf(1), u"x ") << "an empty second text still adds the blank";
    EXPECT_EQ(SetChildText(grid, 2, "Menu", nullptr), S_OK);
    std::u16string text;
    caption->GetText(&text);
    EXPECT_EQ(text, u"Menu") << "the caption changes, the icon stays";
    EXPECT_EQ(SetChildText(grid, 3, "Texte", nullptr), S_OK);
    EXPECT_EQ(ContentOf(3), u"Texte") << "an image content is replaced";
    EXPECT_EQ(SetChildText(grid, 8, "Rien", nullptr), S_OK);
    EXPECT_EQ(ContentOf(8), u"<object>") << "a panel without a caption stays as it was";
    EXPECT_EQ(SetChildText(grid, 4, "\xB5V", nullptr), S_OK);
    EXPECT_EQ(ContentOf(4), u"\u00B5V") << "Windows-1252 widened";
    EXPECT_EQ(SetChildText(grid, 5, "R", nullptr), S_OK);
    EXPECT_EQ(ContentOf(5), u"R");
    // The three failures differ in cause: an image has no text to set, the last child is number 8,
    // and a null grid has no children at all.
    EXPECT_EQ(SetChildText(grid, 6, "image", nullptr), E_FAIL);
    EXPECT_EQ(SetChildText(grid, 9, "past the end", nullptr), E_FAIL);
    EXPECT_EQ(SetChildText(nullptr, 0, "empty grid", nullptr), E_FAIL);
    const std::string longText(2000, 'a');
    SetChildText(grid, 0, longText.c_str(), nullptr);
    // Text beyond 1023 characters is cut without an error: of the 2000 passed in, the first 1023
    // are shown.
    EXPECT_EQ(TextOf(0).size(), 1023u);
}

TEST_F(ElementAccessors, FlagsVisibilityAndState) {
    // Visibility and enabling read their flag differently: 2 hides a child, because only 1 shows
    // it, but 2 enables a control, because only 0 disables it.
    EXPECT_EQ(SetChildVisible(grid, 7, 2), S_OK);
    XRVisibility visibility = XRVisibility_Visible;
    At<IXRUIElement>(7)->GetVisibility(&visibility);
    EXPECT_EQ(visibility, XRVisibility_Collapsed) << "only 1 shows";
    SetChildVisible(grid, 7, 1);
    At<IXRUIElement>(7)->GetVisibility(&visibility);
    EXPECT_EQ(visibility, XRVisibility_Visible);
    // Disabled first, as a button starts enabled and the effect of the 2 would otherwise not show.
    SetChildEnabled(grid, 2, 0);
    SetChildEnabled(grid, 2, 2);
    bool enabled = false;
    At<IXRControl>(2)->GetIsEnabled(&enabled);
    EXPECT_TRUE(enabled) << "any non-zero flag enables";
    EXPECT_EQ(SetChildChecked(grid, 5, 1), S_OK);
    bool checked = false;
    At<IXRToggleButton>(5)->GetIsChecked(&checked);
    EXPECT_TRUE(checked);
    // A text block has no checked state, so the call fails, unlike the radio button, which is a
    // toggle button.
    EXPECT_EQ(SetChildChecked(grid, 0, 1), E_FAIL);
    EXPECT_EQ(SetRectangleVisible(At<IXRRectangle>(7), 0), S_OK);
    At<IXRUIElement>(7)->GetVisibility(&visibility);
    EXPECT_EQ(visibility, XRVisibility_Collapsed);
    EXPECT_EQ(SetButtonVisible(nullptr, 1), E_FAIL);
    EXPECT_FALSE(IsElementVisible(nullptr));
    EXPECT_TRUE(IsElementVisible(grid));
}

TEST_F(ElementAccessors, ColoursMakeANewOpaqueBrushEachTime) {
    ASSERT_EQ(SetChildTextColour(grid, 0, nullptr, 0x00FF8000), S_OK);
    XRPtr<IXRBrush> first;
    At<IXRTextBlock>(0)->GetForeground(&first);
    auto* solid = dynamic_cast<IXRSolidColorBrush*>(first.Get());
    ASSERT_NE(solid, nullptr);
    XRColor colour = 0;
    solid->GetColor(&colour);
    // 0x00FF8000 holds red 00 in its low byte, then green 80 and blue FF. The brush has alpha on
    // top and red next, so the bytes turn round to 0xFF0080FF, with full alpha added.
    EXPECT_EQ(colour, 0xFF0080FFu) << "a colour word: red in its low byte";
    SetChildTextColour(grid, 0, nullptr, 0x00FF8000);
    XRPtr<IXRBrush> second;
    At<IXRTextBlock>(0)->GetForeground(&second);
    // first still holds the old brush, so its address cannot be taken by the new one and the
    // comparison is meaningful.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(SetChildFill(grid, 7, nullptr, 0x123456), S_OK);
    EXPECT_EQ(SetChildFill(grid, 0, nullptr, 0x123456), E_FAIL) << "a text block is no shape";
}

TEST_F(ElementAccessors, LayoutAndIndexes) {
    // There is no child 20, and -1 cannot be mistaken for a row, since rows count from 0.
    EXPECT_EQ(GetChildGridRow(grid, 20), -1);
    SetChildGridRow(grid, 4, 3);
    EXPECT_EQ(GetChildGridRow(grid, 4), 3);
    XRPtr<IXRColumnDefinitionCollection> columns;
    grid->GetColumnDefinitions(&columns);
    // The grid starts without columns. With this one added, column 0 can be set and column 1 is
    // the first that does not exist.
    columns->Add(XRMake<IXRColumnDefinition>().Get());
    EXPECT_EQ(SetGridColumnWidth(grid, 0, 0), S_OK);
    XRPtr<IXRColumnDefinition> column;
    columns->GetItem(0, &column);
    XRGridLength width;
    column->GetWidth(&width);
    EXPECT_EQ(width.value, 0);
    // A width of 0 is stored in star units, so the column gets no share of the space instead of a
    // fixed size of 0 pixels.
    EXPECT_EQ(width.unit, XRGridUnitType_Star);
    EXPECT_EQ(SetGridColumnWidth(grid, 1, 1), E_FAIL);
    EXPECT_EQ(IndexInParent(At<IXRUIElement>(3).Get()), 3);
    auto stack = XRMake<IXRStackPanel>();
    XRPtr<IXRUIElementCollection> items;
    stack->GetChildren(&items);
    auto inStack = XRMake<IXRButton>();
    items->Add(inStack.Get());
    // The button is in its panel's collection, yet the index is -1, because only a grid counts as
    // a parent here. An element with no parent, below, gives the same -1.
    EXPECT_EQ(IndexInParent(inStack.Get()), -1) << "a stack panel is no grid";
    EXPECT_EQ(IndexInParent(XRMake<IXRButton>().Get()), -1);
    int count = 0;
    EXPECT_EQ(GetChildCount(grid, &count), S_OK);
    // Children 0 to 8 make 9; the column added above is not a child and does not count.
    EXPECT_EQ(count, 9);
}

}  // namespace
