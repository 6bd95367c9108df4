// State changes of the controls: check, radio groups, range values, lists,
// content, focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/xaml/xaml_elements.h"

namespace {

// Drives controls directly through their setters and OnClick, with no window, layout pass or touch
// routing, and checks the resulting fields, return codes and events. Each test makes its elements
// with XRMake, subscribes handlers that count or record, changes state, then compares what was
// recorded with the exact changes expected, so a missing event fails as surely as a surplus one.
// The handlers reach a Counter or a local vector by address, so these must live for as long as the
// control may still raise. The later tests cover bitmap pixels and transform matrices, which raise
// nothing and are checked by value.
struct Counter {
    int count = 0;
    XREvent<XRRoutedEventArgs>::Handler Handler() {
        return [this](IXRDependencyObject*, XRRoutedEventArgs*) {
            ++count;
            return S_OK;
        };
    }
};

TEST(XamlControls, ToggleRaisesCheckedAndUncheckedOnlyOnChange) {
    auto toggle = XRMake<IXRCheckBox>();
    Counter checked, unchecked, clicks;
    toggle->AddCheckedEventHandler(checked.Handler());
    toggle->AddUncheckedEventHandler(unchecked.Handler());
    toggle->AddClickEventHandler(clicks.Handler());
    toggle->SetIsChecked(true);
    // Setting the value it already has must raise nothing, so the count below stays at 1.
    toggle->SetIsChecked(true);
    EXPECT_EQ(checked.count, 1);
    // A click flips true to false, raising unchecked and click once each. The final click count of
    // 1 also shows that SetIsChecked raised no click.
    toggle->OnClick();
    bool state = true;
    toggle->GetIsChecked(&state);
    EXPECT_FALSE(state);
    EXPECT_EQ(unchecked.count, 1);
    EXPECT_EQ(clicks.count, 1);
}

TEST(XamlControls, ThreeStateCycle) {
    auto toggle = XRMake<IXRToggleButton>();
    // With three states the clicks go true, empty, false; the empty optional is the undetermined
    // state.
    toggle->isThreeState = true;
    toggle->OnClick();
    EXPECT_EQ(toggle->isChecked, std::optional<bool>(true));
    toggle->OnClick();
    EXPECT_FALSE(toggle->isChecked.has_value());
    toggle->OnClick();
    EXPECT_EQ(toggle->isChecked, std::optional<bool>(false));
}

TEST(XamlControls, RadioButtonsOfAGroupExcludeEachOther) {
    auto root = XRMake<IXRGrid>();
    auto left = XRMake<IXRStackPanel>();
    auto right = XRMake<IXRStackPanel>();
    root->Children().Add(left.Get());
    root->Children().Add(right.Get());
    // Named group across panels; unnamed radios group with their siblings.
    XRPtr<IXRRadioButton> a = XRMake<IXRRadioButton>(), b = XRMake<IXRRadioButton>();
    XRPtr<IXRRadioButton> s1 = XRMake<IXRRadioButton>(), s2 = XRMake<IXRRadioButton>();
    a->groupName = "mode";
    b->groupName = "mode";
    left->Children().Add(a.Get());
    right->Children().Add(b.Get());
    // s1 and s2 have no group name, so they form a group through their shared parent. The radio a
    // is in the same panel but stays out of it because it is named.
    left->Children().Add(s1.Get());
    left->Children().Add(s2.Get());

    a->SetIsChecked(true);
    s1->SetIsChecked(true);
    // Clicking b in the right panel must clear a in the left one, as the name "mode" joins them
    // across panels.
    b->OnClick();
    // value() throws on an empty optional, so this also requires the loser to be false and not
    // undetermined.
    EXPECT_FALSE(a->isChecked.value());
    EXPECT_TRUE(b->isChecked.value());
    EXPECT_TRUE(s1->isChecked.value()) << "another group is untouched";
    s2->SetIsChecked(true);
    EXPECT_FALSE(s1->isChecked.value());
    EXPECT_TRUE(b->isChecked.value());
    // A click on a checked radio button keeps it checked.
    s2->OnClick();
    EXPECT_TRUE(s2->isChecked.value());
}

TEST(XamlControls, RangeValueStaysWithinLimitsAndReportsChanges) {
    auto slider = XRMake<IXRSlider>();
    std::vector<std::pair<float, float>> changes;
    slider->AddValueChangedEventHandler([&](IXRDependencyObject*, XRValueChangedEventArgs* e) {
        changes.push_back({e->oldValue, e->newValue});
        return S_OK;
    });
    // The value is still 0 and within the new limits, so no event comes from here; the first
    // recorded pair is 0 to 40.
    slider->SetMaximum(100);
    slider->SetValue(40);
    // 140 is cut to the maximum, and the event reports the stored 100, not the number asked for.
    slider->SetValue(140);
    slider->SetValue(100);  // no change, no event
    // Moving a limit moves the value with it: the maximum of 50 pulls 100 down to 50, then the
    // minimum of 60 pushes 50 up to 60. Both raise an event.
    slider->SetMaximum(50);
    slider->SetMinimum(60);  // the maximum follows the minimum
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], std::make_pair(0.0f, 40.0f));
    EXPECT_EQ(changes[1], std::make_pair(40.0f, 100.0f));
    EXPECT_EQ(changes[2], std::make_pair(100.0f, 50.0f));
    EXPECT_EQ(changes[3], std::make_pair(50.0f, 60.0f));
    // NaN compares false with both limits, so clamping by comparison could let it through; it is
    // refused instead.
    EXPECT_EQ(slider->SetValue(NAN), E_INVALIDARG);
    auto progress = XRMake<IXRProgressBar>();
    EXPECT_FLOAT_EQ(progress->maximum, 100);
}

TEST(XamlControls, ListSelectionByIndex) {
    auto list = XRMake<IXRListBox>();
    list->AddItem(u"one");
    list->AddItem(u"two");
    std::vector<std::pair<int, int>> changes;
    list->AddSelectionChangedEventHandler([&](IXRDependencyObject*, XRSelectionChangedEventArgs* e) {
        changes.push_back({e->oldIndex, e->newIndex});
        return S_OK;
    });
    EXPECT_EQ(list->SetSelectedIndex(1), S_OK);
    // Two items have the indexes 0 and 1, so 2 is one past the end. It must fail without an event,
    // while -1 is valid and clears the selection.
    EXPECT_EQ(list->SetSelectedIndex(2), E_INVALIDARG);
    EXPECT_EQ(list->SetSelectedIndex(-1), S_OK);
    // The first pair starts at -1 because adding items selects none of them.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 1}, {1, -1}}));
    XRPtr<IXRUIElementCollection> items;
    list->GetItems(&items);
    // AddItem was given plain text, yet the collection holds a list box item whose content is that
    // text.
    XRPtr<IXRListBoxItem> second;
    items->GetItem(1, &second);
    XRValue content;
    second->GetContent(&content);
    EXPECT_EQ(content.type, XRValueType_String);
    EXPECT_EQ(content.string, u"two");
}

TEST(XamlControls, ContentIsATextOrOneElement) {
    auto button = XRMake<IXRButton>();
    XRValue value;
    button->GetContent(&value);
    EXPECT_EQ(value.type, XRValueType_Empty);
    button->SetContent(u"Start");
    button->GetContent(&value);
    EXPECT_EQ(value.string, u"Start");

    auto panel = XRMake<IXRGrid>();
    ASSERT_EQ(button->SetContent(panel.Get()), S_OK);
    button->GetContent(&value);
    EXPECT_EQ(value.type, XRValueType_Object);
    // The value holds the element as its base type, so the panel is cast to the same type before
    // the pointers are compared.
    EXPECT_EQ(value.object.Get(), static_cast<IXRDependencyObject*>(panel.Get()));
    EXPECT_EQ(panel->Parent(), button.Get());
    // Freeing the value lets go of the element it refers to; the panel itself stays in the button.
    FreeXRValue(&value);
    EXPECT_FALSE(value.object);

    button->SetContent(u"Stop");
    EXPECT_EQ(panel->Parent(), nullptr) << "the replaced element leaves the button";
    auto other = XRMake<IXRButton>();
    // The panel is free again after "Stop" replaced it, so another button may take it. From then
    // on the first button must be refused.
    ASSERT_EQ(other->SetContent(panel.Get()), S_OK);
    EXPECT_EQ(button->SetContent(panel.Get()), E_INVALIDARG) << "one place in the tree";
}

TEST(XamlControls, DisabledAncestorDisablesInputAndRaisesTheChange) {
    auto outer = XRMake<IXRUserControl>();
    auto button = XRMake<IXRButton>();
    auto grid = XRMake<IXRGrid>();
    outer->SetContent(grid.Get());
    // The button is two levels below the control that gets disabled and its own flag is not
    // touched, so AcceptsInput has to look up through its ancestors.
    grid->Children().Add(button.Get());
    std::vector<bool> changes;
    outer->AddIsEnabledChangedEventHandler([&](IXRDependencyObject*, XRBoolChangedEventArgs* e) {
        changes.push_back(e->newValue);
        return S_OK;
    });
    EXPECT_TRUE(button->AcceptsInput());
    outer->SetIsEnabled(false);
    // A repeated false is no change, which is why just false and true are recorded.
    outer->SetIsEnabled(false);
    EXPECT_FALSE(button->AcceptsInput());
    outer->SetIsEnabled(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST(XamlControls, TextBoxKeepsItsLimitAndCaretAndFocus) {
    auto box = XRMake<IXRTextBox>();
    box->maxLength = 4;
    // The limit applies to text set by code too: six characters are cut to four.
    box->SetText(u"123456");
    EXPECT_EQ(box->text, u"1234");
    // The caret may stand at most after the last character, so 10 becomes 4. Shortening the text
    // to two characters then pulls it back to 2.
    box->SetSelectionStart(10);
    EXPECT_EQ(box->selectionStart, 4);
    box->SetText(u"12");
    EXPECT_EQ(box->selectionStart, 2);
    bool focused = false;
    box->Focus(&focused);
    EXPECT_TRUE(focused);
    EXPECT_EQ(XamlFocusedTextBox(), box.Get());
    // This was the last reference, so the box is destroyed here. The focus is kept outside the box
    // and has to be cleared along with it.
    box = nullptr;
    EXPECT_EQ(XamlFocusedTextBox(), nullptr) << "a destroyed box leaves no dangling focus";
}

TEST(XamlControls, WriteableBitmapPixelsUntilFreed) {
    auto bitmap = XRMake<IXRWriteableBitmap>();
    uint32_t* pixels = nullptr;
    EXPECT_EQ(bitmap->GetPixels(&pixels), E_FAIL);
    EXPECT_EQ(bitmap->Init(0, 10), E_INVALIDARG);
    ASSERT_EQ(bitmap->Init(1024, 600), S_OK);
    ASSERT_EQ(bitmap->GetPixels(&pixels), S_OK);
    // Writing the last of the 614400 pixels shows that the buffer covers the full width times
    // height.
    pixels[1024 * 600 - 1] = 0xFF123456;
    bitmap->FreePixels();
    EXPECT_EQ(bitmap->GetPixels(&pixels), E_FAIL);
    // The failed call also clears the out-parameter, so the caller is not left with the old
    // address.
    EXPECT_EQ(pixels, nullptr);
}

// A bitmap made from a picture: the given pixels, then zeros, whatever the
// bitmap held before; never more than its own size read.
TEST(XamlControls, WriteableBitmapMadeFromAPictureHoldsItThenZeros) {
    const std::vector<uint32_t> picture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        size_t count;
        std::vector<uint32_t> expected;
    } cases[] = {
        {5, {1, 2, 3, 4, 5, 0, 0, 0}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {10, {1, 2, 3, 4, 5, 6, 7, 8}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    auto bitmap = XRMake<IXRWriteableBitmap>();
    for (const Case& c : cases) {
        // The first Init only provides a buffer to dirty; the second one is under test and must
        // overwrite all eight pixels, not just the first count.
        ASSERT_EQ(bitmap->Init(4, 2), S_OK);
        uint32_t* pixels = nullptr;
        ASSERT_EQ(bitmap->GetPixels(&pixels), S_OK);
        std::fill(pixels, pixels + 8, 0xFFFFFFFFu);  // what a page drew before
        ASSERT_EQ(bitmap->Init(4, 2, picture.data(), c.count), S_OK) << c.count;
        // The address is fetched again because Init may have moved the buffer.
        ASSERT_EQ(bitmap->GetPixels(&pixels), S_OK);
        EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 8), c.expected) << c.count;
        EXPECT_EQ(bitmap->pixels.size(), 8u);
    }
    // A null picture with a count of 8 must not be read.
    ASSERT_EQ(bitmap->Init(4, 2, nullptr, 8), S_OK);
    EXPECT_EQ(bitmap->pixels, std::vector<uint32_t>(8, 0)) << "no picture: zeros";
    EXPECT_EQ(bitmap->Init(0, 2, picture.data(), 8), E_INVALIDARG);
}

TEST(XamlControls, TransformsMapPoints) {
    auto rotate = XRMake<IXRRotateTransform>();
    rotate->SetAngle(90);
    rotate->SetCenterX(10);
    rotate->SetCenterY(10);
    // The point lies 10 to the right of the centre (10, 10). A turn of 90 degrees takes the offset
    // (10, 0) to (0, 10), giving (10, 20): clockwise on screen, where y grows downwards.
    XRPoint p = rotate->GetMatrix().Apply({20, 10});
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 20, 1e-4);
    XRMatrix inverse;
    ASSERT_TRUE(rotate->GetMatrix().Invert(&inverse));
    XRPoint back = inverse.Apply(p);
    EXPECT_NEAR(back.x, 20, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
}

}  // namespace
