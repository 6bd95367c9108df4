// The element tree: counting, parents, collections, names, capture.
#include <gtest/gtest.h>

#include "platform/xaml/xaml_elements.h"
#include "platform/xaml/xaml_layout.h"

namespace {

// Checks the rules that hold the element tree together: reference counts, one parent per element,
// typed access to children, and what is cleaned up when an element leaves. Owning pointers keep
// elements alive, while Parent() and the captured element are plain pointers that have to be reset
// when their target goes. Most tests build a small tree by hand and read it back through the
// collection. The last ones compare the text that DescribeElementTree writes, which depends on
// bounds being set first, by hand or by XamlLayoutTree.
TEST(XamlTree, ReferencesCountAndReleaseOnReassignment) {
    auto grid = XRMake<IXRGrid>();
    EXPECT_EQ(grid->RefCount(), 1u);
    {
        XRPtr<IXRGrid> second = grid;
        EXPECT_EQ(grid->RefCount(), 2u);
        second = nullptr;
        EXPECT_EQ(grid->RefCount(), 1u);
    }
    XRPtr<IXRUIElementCollection> children;
    ASSERT_EQ(grid->GetChildren(&children), S_OK);
    // One reference is the grid's own and one is held by this pointer, as GetChildren hands out a
    // counted reference.
    EXPECT_EQ(children->RefCount(), 2u);
    // Taking the address for an out-parameter releases what the pointer held.
    IXRUIElementCollection** slot = &children;
    EXPECT_EQ(*slot, nullptr);
}

TEST(XamlTree, ChildrenKeepOrderAndParent) {
    auto grid = XRMake<IXRGrid>();
    auto a = XRMake<IXRTextBlock>();
    auto b = XRMake<IXRButton>();
    auto c = XRMake<IXRRectangle>();
    IXRUIElementCollection& children = grid->Children();
    ASSERT_EQ(children.Add(a.Get()), S_OK);
    ASSERT_EQ(children.Add(b.Get()), S_OK);
    // Inserting at 1 pushes b back, so the order is a, c, b and b is found at 2.
    ASSERT_EQ(children.Insert(1, c.Get()), S_OK);
    int index = 0;
    children.IndexOf(b.Get(), &index);
    EXPECT_EQ(index, 2);
    auto stranger = XRMake<IXRTextBlock>();
    // An element that is not in the collection gives -1, overwriting the 2 left in index.
    children.IndexOf(stranger.Get(), &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(a->Parent(), grid.Get());

    XRPtr<IXRButton> typed;
    EXPECT_EQ(children.GetItem(2, &typed), S_OK);
    EXPECT_EQ(typed.Get(), b.Get());
    XRPtr<IXRTextBlock> wrongKind;
    // The element exists but is a button, so the typed lookup fails with a different code than a
    // bad index and leaves the pointer null.
    EXPECT_EQ(children.GetItem(2, &wrongKind), E_NOINTERFACE);
    EXPECT_FALSE(wrongKind);
    // With three children the last index is 2.
    EXPECT_EQ(children.GetItem(3, &typed), E_INVALIDARG);

    ASSERT_EQ(children.RemoveAt(0), S_OK);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(children.Count(), 2);
    EXPECT_EQ(children.RemoveAt(5), E_INVALIDARG);
}

TEST(XamlTree, AnElementHasOnePlace) {
    auto first = XRMake<IXRStackPanel>();
    auto second = XRMake<IXRStackPanel>();
    auto child = XRMake<IXRTextBlock>();
    ASSERT_EQ(first->Children().Add(child.Get()), S_OK);
    // The second panel does not take the child over; it has to leave its first parent before it
    // can be added elsewhere.
    EXPECT_EQ(second->Children().Add(child.Get()), E_INVALIDARG);
    // Nor can a panel become its own descendant.
    auto inner = XRMake<IXRGrid>();
    ASSERT_EQ(first->Children().Add(inner.Get()), S_OK);
    // The inner grid already sits in first, so this would close a loop: walks up or down the tree
    // would not end, and the two would keep each other alive.
    EXPECT_EQ(inner->Children().Add(first.Get()), E_INVALIDARG);
    EXPECT_EQ(inner->Children().Add(inner.Get()), E_INVALIDARG);
    first->Children().Clear();
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(second->Children().Add(child.Get()), S_OK);
}

TEST(XamlTree, ChildrenOutliveTheirPanelSafely) {
    auto child = XRMake<IXRTextBlock>();
    {
        auto panel = XRMake<IXRGrid>();
        panel->Children().Add(child.Get());
    }
    // The child outlives the panel through its own reference. Without the reset its parent would
    // point to a destroyed grid.
    EXPECT_EQ(child->Parent(), nullptr);
}

TEST(XamlTree, CaptureEndsWhenTheElementLeavesOrCollapses) {
    auto grid = XRMake<IXRGrid>();
    auto button = XRMake<IXRButton>();
    grid->Children().Add(button.Get());
    bool captured = false;
    button->CaptureMouse(&captured);
    EXPECT_TRUE(captured);
    EXPECT_EQ(XamlCapturedElement(), button.Get());
    // Leaving the tree ends the capture although the button itself is still alive, so later
    // touches are not sent to an element that is no longer shown.
    grid->Children().Clear();
    EXPECT_EQ(XamlCapturedElement(), nullptr);

    grid->Children().Add(button.Get());
    button->CaptureMouse(&captured);
    // The grid is collapsed, not the button: hiding an ancestor must end the capture as well.
    grid->SetVisibility(XRVisibility_Collapsed);
    EXPECT_EQ(XamlCapturedElement(), nullptr);
    button->CaptureMouse(&captured);
    EXPECT_FALSE(captured) << "a hidden element cannot capture";
}

TEST(XamlTree, AttachedPropertiesByName) {
    auto text = XRMake<IXRTextBlock>();
    EXPECT_EQ(text->SetAttachedProperty("Grid.Row", 3), S_OK);
    EXPECT_EQ(text->SetAttachedProperty("Grid.ColumnSpan", 2), S_OK);
    // Canvas positions are floats and grid cells are ints, so the literal's type has to match the
    // property.
    EXPECT_EQ(text->SetAttachedProperty("Canvas.Left", 12.5f), S_OK);
    int row = 0, span = 0;
    float left = 0;
    EXPECT_EQ(text->GetAttachedProperty("Grid.Row", &row), S_OK);
    EXPECT_EQ(text->GetAttachedProperty("Grid.ColumnSpan", &span), S_OK);
    EXPECT_EQ(text->GetAttachedProperty("Canvas.Left", &left), S_OK);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(span, 2);
    EXPECT_FLOAT_EQ(left, 12.5f);
    // A known owner with an unknown property and, below, an unknown owner are both refused.
    EXPECT_EQ(text->SetAttachedProperty("Grid.Nothing", 1), E_INVALIDARG);
    EXPECT_EQ(text->GetAttachedProperty("Dock.Left", &row), E_INVALIDARG);
}

TEST(XamlTree, EventHandlersRemovedWhileRaisingDoNotBreakTheRaise) {
    auto button = XRMake<IXRButton>();
    int calls = 0;
    int second = 0;
    // The lambda captures by reference for two reasons: second gets its number only when the other
    // handler is added below, and a counted copy of the button in its own handler would keep it
    // alive for good.
    button->AddClickEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        ++calls;
        button->RemoveClickEventHandler(second);
        return S_OK;
    });
    button->AddClickEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        ++calls;
        return S_OK;
    }, &second);
    button->OnClick();
    EXPECT_EQ(calls, 2);  // this raise had both
    // Now just the first handler is left, taking calls from 2 to 3. Its own attempt to remove the
    // other one fails this time, and it ignores the result.
    button->OnClick();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(button->RemoveClickEventHandler(second), E_INVALIDARG);
}

TEST(XamlTree, TextsInheritTheFontOfTheirControl) {
    auto button = XRMake<IXRButton>();
    button->SetFontSize(22);
    button->SetFontWeight(700);
    button->SetContent(u"OK");
    // Text content is shown by an element of its own. Nothing is set on that element, so the size
    // and weight must come from the button.
    auto* caption = button->ContentElement();
    ASSERT_NE(caption, nullptr);
    EXPECT_FLOAT_EQ(EffectiveFontSize(caption), 22);
    EXPECT_EQ(EffectiveFontWeight(caption), 700);
    auto alone = XRMake<IXRTextBlock>();
    // Without a parent to inherit from, the text falls back to size 14 and opaque black.
    EXPECT_FLOAT_EQ(EffectiveFontSize(alone.Get()), 14);
    XRColor colour = 0;
    static_cast<IXRSolidColorBrush*>(EffectiveForeground(alone.Get()))->GetColor(&colour);
    EXPECT_EQ(colour, 0xFF000000u);
}

TEST(XamlTree, TreeTextShowsDepthTypeNameStateAndText) {
    auto grid = XRMake<IXRGrid>();
    grid->SetName("grdMain");
    auto text = XRMake<IXRTextBlock>();
    text->SetText(u"Température");
    auto check = XRMake<IXRCheckBox>();
    check->SetIsChecked(true);
    check->SetIsEnabled(false);
    check->SetVisibility(XRVisibility_Collapsed);
    grid->Children().Add(text.Get());
    grid->Children().Add(check.Get());
    // No layout runs here, so the check box, whose bounds are left alone, is listed at 0,0,0,0.
    grid->bounds = {0, 0, 1024, 600};
    // The fractions show the rounding to whole numbers: 10.4 gives 10, 20.6 gives 21 and 99.5
    // gives 100.
    text->bounds = {10.4f, 20.6f, 99.5f, 30};
    EXPECT_EQ(DescribeElementTree(grid.Get()),
              "0 Grid grdMain visible @0,0,1024,600\n"
              "1 TextBlock - visible \"Température\" @10,21,100,30\n"
              "1 CheckBox - collapsed checked disabled @0,0,0,0\n");
}

}  // namespace

namespace {

TEST(XamlTree, AShownTextThatDoesNotFitItsBoxIsMarkedClipped) {
    struct Case {
        // NAN as a height means none is set, so the text takes the height it needs.
        float width, height;
        bool wrap;
        const char16_t* text;
        bool clipped;
    };
    const Case cases[] = {
        {300, NAN, false, u"Température", false},
        {40, NAN, false, u"Température", true},  // wider than its box
        {120, NAN, true, u"Fermeture de cette fenêtre", false},  // wraps into more lines
        {120, 20, true, u"Fermeture de cette fenêtre", true},  // more lines than the box holds
    };
    for (const Case& c : cases) {
        auto grid = XRMake<IXRGrid>();
        auto text = XRMake<IXRTextBlock>();
        text->SetText(c.text);
        text->SetWidth(c.width);
        text->SetHeight(c.height);
        text->SetHorizontalAlignment(XRHorizontalAlignment_Left);
        text->SetVerticalAlignment(XRVerticalAlignment_Top);
        if (c.wrap) text->SetTextWrapping(XRTextWrapping_Wrap);
        grid->Children().Add(text.Get());
        // Clipping is judged from the laid-out boxes, so the layout has to run before the tree is
        // described.
        XamlLayoutTree(grid.Get(), {0, 0, 1024, 600});
        const std::string tree = DescribeElementTree(grid.Get());
        // The spaces on both sides match the mark as a word of its own in the line.
        EXPECT_EQ(tree.find(" clipped ") != std::string::npos, c.clipped) << tree;
    }
    // A text box reaching out of the box that holds it.
    auto outer = XRMake<IXRGrid>();
    auto cell = XRMake<IXRGrid>();
    cell->SetWidth(50);
    cell->SetHorizontalAlignment(XRHorizontalAlignment_Left);
    auto text = XRMake<IXRTextBlock>();
    text->SetText(u"Température");
    // The text's box is 200 wide in a cell of 50, so the mark has to come from comparing it with
    // its holder, not just with its own box.
    text->SetWidth(200);
    cell->Children().Add(text.Get());
    outer->Children().Add(cell.Get());
    XamlLayoutTree(outer.Get(), {0, 0, 1024, 600});
    EXPECT_NE(DescribeElementTree(outer.Get()).find(" clipped "), std::string::npos);
}

}  // namespace
