// Touch routing and what the controls do with touches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_input.h"
#include "platform/xaml/xaml_render.h"

namespace {

// Elements are placed by hand (bounds), so that only input is under test.
class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        // The capture is global and outlives a test, so one left behind would draw this test's
        // touches to the wrong element.
        XamlSetCapturedElement(nullptr);
        root_ = XRMake<IXRGrid>();
        // The root gets no background, so a touch beside the placed elements hits nothing, not
        // even the root. Several tests below rely on that.
        root_->bounds = {0, 0, 1024, 600};
    }
    // Runs while root_ still holds its elements, so the capture is gone before they are destroyed.
    void TearDown() override { XamlSetCapturedElement(nullptr); }

    // Places an element by hand and adds it last, which puts it on top of earlier siblings in the
    // same box. Without a parent it goes straight into the root.
    template <class T>
    XRPtr<T> Add(XRRect box, IXRPanel* parent = nullptr) {
        auto element = XRMake<T>();
        element->bounds = box;
        (parent ? parent : root_.Get())->Children().Add(element.Get());
        return element;
    }
    // The count lives with the handler.
    static std::shared_ptr<int> CountClicks(IXRButtonBase* button) {
        // Shared between the handler and the caller, so the count stays valid whichever of the two
        // goes first.
        auto count = std::make_shared<int>(0);
        button->AddClickEventHandler([count](IXRDependencyObject*, XRRoutedEventArgs*) {
            ++*count;
            return S_OK;
        });
        return count;
    }

    void Down(float x, float y) { XamlRouteTouch(root_.Get(), XamlTouchKind::Down, {x, y}); }
    void Move(float x, float y) { XamlRouteTouch(root_.Get(), XamlTouchKind::Move, {x, y}); }
    void Up(float x, float y) { XamlRouteTouch(root_.Get(), XamlTouchKind::Up, {x, y}); }
    // Press and release at the same point without a move in between, and without an input tick, so
    // nothing that depends on time happens.
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }

    XRPtr<IXRGrid> root_;
};

TEST_F(Routing, AButtonClicksOnlyWhenReleasedOverItself) {
    auto a = Add<IXRButton>({0, 0, 100, 50});
    auto b = Add<IXRButton>({200, 0, 100, 50});
    auto clicksA = CountClicks(a.Get()), clicksB = CountClicks(b.Get());

    // The plain case first; the two presses below then differ from it only in where the finger
    // goes before it lifts.
    Tap(50, 25);
    EXPECT_EQ(*clicksA, 1);

    Down(50, 25);
    EXPECT_TRUE(a->isPressed);
    Move(250, 25);
    EXPECT_FALSE(a->isPressed) << "pressed only while the touch is over it";
    // A click needs press and release on the same button. Here a was pressed and b is under the
    // finger, so neither clicks, and the capture must still end.
    Up(250, 25);
    EXPECT_EQ(*clicksA, 1) << "released elsewhere";
    EXPECT_EQ(*clicksB, 0) << "released over a button that was not pressed";
    EXPECT_EQ(XamlCapturedElement(), nullptr);

    Down(50, 25);
    Move(250, 25);
    // Coming back over the button presses it again without a new touch, so this release counts as
    // a click.
    Move(60, 30);
    EXPECT_TRUE(a->isPressed);
    Up(60, 30);
    EXPECT_EQ(*clicksA, 2) << "came back before lifting";
}

TEST_F(Routing, TheCaptureKeepsTheMovesOfAPress) {
    auto a = Add<IXRButton>({0, 0, 100, 50});
    auto b = Add<IXRButton>({200, 0, 100, 50});
    int movesA = 0, movesB = 0;
    // The comma expression counts the move and then returns S_OK as the handler's result.
    a->AddMouseMoveEventHandler([&](IXRDependencyObject*, XRMouseEventArgs*) { return ++movesA, S_OK; });
    b->AddMouseMoveEventHandler([&](IXRDependencyObject*, XRMouseEventArgs*) { return ++movesB, S_OK; });
    Down(50, 25);
    // The finger is over b from here on, but a holds the capture since the press and hears both
    // moves.
    Move(250, 25);
    Move(260, 25);
    Up(260, 25);
    EXPECT_EQ(movesA, 2);
    EXPECT_EQ(movesB, 0);
    Move(250, 25);  // no touch held: the element under it
    EXPECT_EQ(movesB, 1);
}

TEST_F(Routing, PressesBubbleUntilAControlHandlesThem) {
    auto panel = Add<IXRStackPanel>({0, 0, 400, 400});
    auto text = Add<IXRTextBlock>({0, 0, 100, 30}, panel.Get());
    auto button = Add<IXRButton>({0, 100, 100, 50}, panel.Get());
    std::vector<std::string> heard;
    // The name is captured by value because the parameter is gone by the time the handler runs;
    // the list is shared by reference.
    auto listen = [&](IXRUIElement* element, const char* name) {
        element->AddMouseLeftButtonDownEventHandler([&heard, name](IXRDependencyObject*, XRMouseButtonEventArgs*) {
            heard.push_back(name);
            return S_OK;
        });
    };
    listen(text.Get(), "text");
    listen(panel.Get(), "panel");
    listen(root_.Get(), "root");
    // Hits the text, whose handler does not mark the press as handled, so it goes on to the panel
    // and then the root: innermost first.
    Tap(10, 10);
    EXPECT_EQ(heard, (std::vector<std::string>{"text", "panel", "root"}));
    heard.clear();
    // y 110 is inside the button's 100 to 150. The button handles the press itself, so the panel
    // and the root around it hear nothing.
    Tap(10, 110);
    EXPECT_TRUE(heard.empty()) << "the button handled its press";
}

TEST_F(Routing, DisabledAndCollapsedControlsReceiveNothing) {
    auto under = Add<IXRButton>({0, 0, 100, 50});
    // Same box as the button before it and added later, so it lies on top.
    auto disabled = Add<IXRButton>({0, 0, 100, 50});
    auto hidden = Add<IXRCheckBox>({200, 0, 100, 50});
    auto clicksUnder = CountClicks(under.Get()), clicksDisabled = CountClicks(disabled.Get());
    disabled->SetIsEnabled(false);
    hidden->SetVisibility(XRVisibility_Collapsed);
    int rootPresses = 0;
    root_->AddMouseLeftButtonDownEventHandler([&](IXRDependencyObject*, XRMouseButtonEventArgs*) {
        return ++rootPresses, S_OK;
    });
    Tap(50, 25);
    // The collapsed check box leaves nothing to hit here, and the root has no background. The
    // press therefore reaches nobody, and rootPresses stays at 1 from the first tap.
    Tap(250, 25);
    EXPECT_EQ(*clicksDisabled, 0);
    EXPECT_EQ(*clicksUnder, 0) << "the disabled button covers it";
    EXPECT_FALSE(hidden->isChecked.value_or(false));
    EXPECT_EQ(rootPresses, 1) << "the press on the disabled button goes to what holds it";

    // Enabling it again is enough: the same tap now clicks, with no other change to the tree.
    disabled->SetIsEnabled(true);
    Tap(50, 25);
    EXPECT_EQ(*clicksDisabled, 1);
}

TEST_F(Routing, CheckBoxesToggleAndRadioButtonsChooseOne) {
    auto check = Add<IXRCheckBox>({0, 0, 200, 50});
    // Both radio buttons are unnamed children of the root and so form one group. The check box
    // beside them is not part of it.
    auto first = Add<IXRRadioButton>({0, 100, 200, 50});
    auto second = Add<IXRRadioButton>({0, 200, 200, 50});
    first->SetIsChecked(true);
    // The rows build on each other: each tap starts from the state the row before it left. The
    // check box flips on its own taps and must keep its state through the others.
    const struct {
        XRPoint tap;
        bool check, first, second;
    } steps[] = {
        {{100, 25}, true, true, false},
        {{100, 225}, true, false, true},
        {{100, 225}, true, false, true},  // a tap never unchecks a radio button
        {{100, 25}, false, false, true},
        {{100, 125}, false, true, false},
    };
    for (const auto& step : steps) {
        Tap(step.tap.x, step.tap.y);
        // An empty state counts as unchecked here, since a box that was never touched may not hold
        // a value yet.
        EXPECT_EQ(check->isChecked.value_or(false), step.check) << step.tap.y;
        EXPECT_EQ(first->isChecked.value_or(false), step.first) << step.tap.y;
        EXPECT_EQ(second->isChecked.value_or(false), step.second) << step.tap.y;
    }
}

TEST_F(Routing, ASliderFollowsItsDrag) {
    auto slider = Add<IXRSlider>({100, 100, 400, 40});
    slider->SetMaximum(100);
    // The thumb's travel is asked from the slider's own layout and not taken from the box, so a
    // fraction of the travel stands for the same fraction of the range.
    XamlSliderGeometry g = XamlSliderLayout(*slider);
    auto at = [&](float f) {
        return XRPoint{g.travelStart.x + (g.travelEnd.x - g.travelStart.x) * f, g.travelStart.y};
    };
    // The press alone already sets the value: a quarter of the way along a range up to 100 is 25.
    Down(at(0.25f).x, at(0.25f).y);
    EXPECT_NEAR(slider->value, 25, 0.5);
    // 200 below the track is well outside the 40 high box. The press holds the slider, so just the
    // x position counts.
    Move(at(0.75f).x, at(0.75f).y + 200);  // held: off the track still drags
    EXPECT_NEAR(slider->value, 75, 0.5);
    // Past the end of the travel the value stops at the maximum.
    Move(g.travelEnd.x + 300, g.travelEnd.y);
    EXPECT_FLOAT_EQ(slider->value, 100);
    Up(g.travelEnd.x + 300, g.travelEnd.y);
    // Halfway would be 50; the value has to stay at 100 because the release ended the drag.
    Move(at(0.5f).x, at(0.5f).y);
    EXPECT_FLOAT_EQ(slider->value, 100) << "released";
}

TEST_F(Routing, ATapOnAListBoxItemSelectsIt) {
    auto list = Add<IXRListBox>({0, 0, 300, 300});
    for (const char16_t* text : {u"one", u"two", u"three"}) list->AddItem(text);
    XRPtr<IXRUIElementCollection> items;
    list->GetItems(&items);
    // No layout runs, so the rows are stacked by hand, 50 high each. Item 2 covers y 100 to 150,
    // and the tap at 125 lands in it.
    for (int i = 0; i < items->Count(); ++i) items->At(i)->bounds = {0, 50.0f * i, 300, 50};
    int changes = 0;
    list->AddSelectionChangedEventHandler([&](IXRDependencyObject*, XRSelectionChangedEventArgs*) {
        return ++changes, S_OK;
    });
    Tap(100, 125);
    EXPECT_EQ(list->selectedIndex, 2);
    Tap(100, 25);
    EXPECT_EQ(list->selectedIndex, 0);
    // One change for each tap: press and release together must not report the selection twice.
    EXPECT_EQ(changes, 2);
}

TEST_F(Routing, ARepeatButtonRepeatsWhileHeldOverItself) {
    auto repeat = Add<IXRRepeatButton>({0, 0, 100, 50});  // delay 250, interval 100
    auto clicks = CountClicks(repeat.Get());
    Down(50, 25);
    EXPECT_EQ(*clicks, 1) << "the press clicks at once";
    const struct {
        const char* action;
        uint64_t tick;
        int clicks;
    } steps[] = {
        {"", 1000, 1},     // the first tick of the press starts the delay
        {"", 1249, 1},
        {"", 1250, 2},
        {"", 1349, 2},
        {"", 1350, 3},
        {"off", 1450, 3},  // no repeat while the touch is off the button
        {"on", 1550, 4},
        {"up", 1650, 4},
    };
    for (const auto& step : steps) {
        // The action comes before the tick of its row, so the tick at 1450 already finds the
        // finger off the button, and the one at 1650 finds it lifted.
        if (std::string(step.action) == "off") Move(300, 300);
        if (std::string(step.action) == "on") Move(50, 25);
        if (std::string(step.action) == "up") Up(50, 25);
        XamlInputTick(step.tick);
        EXPECT_EQ(*clicks, step.clicks) << "at " << step.tick;
    }
    EXPECT_EQ(*clicks, 4) << "the release adds no click";
}

TEST_F(Routing, AScrollViewerScrollsOnADragAndLetsATapThrough) {
    auto viewer = XRMake<IXRScrollViewer>();
    viewer->bounds = {0, 0, 300, 200};
    // The extent is normally the result of a layout and is set by hand here. Content 1000 high in
    // a box of 200 leaves 800 to scroll.
    viewer->extent = {300, 1000};
    auto content = XRMake<IXRStackPanel>();
    content->bounds = {0, 0, 300, 1000};
    viewer->SetContent(content.Get());
    root_->Children().Add(viewer.Get());
    auto button = Add<IXRButton>({0, 50, 300, 60}, content.Get());
    auto clicks = CountClicks(button.Get());

    Down(100, 80);
    // Stops 2 short of the drag threshold, so the press still belongs to the button and the offset
    // must not move.
    Move(100, 80 - (kXamlScrollDragThreshold - 2));
    Up(100, 80 - (kXamlScrollDragThreshold - 2));
    EXPECT_EQ(*clicks, 1) << "a short wobble is still a tap";
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 0);

    Down(100, 150);
    // The finger goes up by 50 and the content follows by the full 50: the threshold decides when
    // a drag starts but is not taken off the distance.
    Move(100, 100);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 50);
    EXPECT_FALSE(button->isPressed);
    // 10 further gives 60, measured from the press at 150.
    Move(100, 90);
    Up(100, 90);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 60);
    EXPECT_EQ(*clicks, 1) << "a drag is no click";
    Down(100, 100);
    // Dragging down by 900 from an offset of 60 would give a negative offset, so it stops at 0.
    Move(100, 1000);
    Up(100, 1000);
    EXPECT_FLOAT_EQ(viewer->verticalOffset, 0) << "kept within the content";
}

TEST_F(Routing, ATouchFocusesATextBoxAndPlacesTheCaret) {
    auto box = Add<IXRTextBox>({100, 100, 300, 40});
    box->SetText(u"abcdef");
    // The same font the box resolves for itself, so that the measured width agrees with where its
    // letters are.
    FontSpec font{EffectiveFontFamily(box.Get()), EffectiveFontSize(box.Get()), EffectiveFontWeight(box.Get())};
    // The text starts inside the border and the padding, not at the edge of the box.
    float left = box->bounds.x + box->borderThickness.left + box->padding.left;
    float abc = MeasureText(u"abc", font).width;
    // One unit past the end of "abc" is closer to the gap before d than to the one after it, so
    // the caret goes to 3.
    Tap(left + abc + 1, 120);
    EXPECT_TRUE(box->HasFocus());
    EXPECT_EQ(box->selectionStart, 3);
    // Left of the first letter gives the start of the text; a tap right of the last letter, at 395
    // in a box that ends at 400, gives its end, 6.
    Tap(box->bounds.x + 1, 120);
    EXPECT_EQ(box->selectionStart, 0);
    Tap(395, 120);
    EXPECT_EQ(box->selectionStart, 6);
}

}  // namespace

namespace {

// What the routing answers for a finger down and up at one point: whether
// the tree took each touch.
struct TakenCase {
    // Printed with a failure, to tell which of the points went wrong.
    const char* what;
    float x;
    float y;
    // Whether the press was taken, kept apart from the release so that each call's answer is
    // checked by itself.
    bool downTaken;
    bool upTaken;
};

// Joins the Routing fixture with a parameter, so each point gets a fresh tree and the helpers
// above.
class TouchVerdict : public Routing, public ::testing::WithParamInterface<TakenCase> {};

TEST_P(TouchVerdict, SaysWhetherTheTreeTookTheTouch) {
    const TakenCase c = GetParam();
    // As in the instrument: the root holds one grid, which holds what is
    // shown, and both hear every press (the backlight wakes on it).
    auto holder = Add<IXRGrid>({0, 0, 1024, 600});
    // The background makes the holder the element hit in empty space, so its wake handlers are
    // reached there. The expected answer is still false: the two outermost elements hearing a
    // press does not count as the tree taking it.
    holder->background = XRMake<IXRSolidColorBrush>();
    const auto wake = [](IXRDependencyObject*, XRMouseButtonEventArgs*) { return S_OK; };
    for (IXRUIElement* everywhere : {static_cast<IXRUIElement*>(root_.Get()), static_cast<IXRUIElement*>(holder.Get())}) {
        everywhere->AddMouseLeftButtonDownEventHandler(wake);
        everywhere->AddMouseLeftButtonUpEventHandler(wake);
    }
    auto button = Add<IXRButton>({0, 0, 100, 50}, holder.Get());
    auto disabled = Add<IXRButton>({200, 0, 100, 50}, holder.Get());
    disabled->isEnabled = false;
    // A cover that paints but takes no input: it stops touches meant for
    // what lies below.
    auto cover = Add<IXRRectangle>({400, 0, 100, 50}, holder.Get());
    // The brush makes the shape something a touch can hit; without a fill it would let the touch
    // through to the holder.
    cover->fill = XRMake<IXRSolidColorBrush>();
    auto list = Add<IXRListBox>({800, 0, 200, 50}, holder.Get());
    list->AddItem(u"one");
    XRPtr<IXRUIElementCollection> items;
    list->GetItems(&items);
    // Without bounds of its own the item could not be hit, as no layout runs.
    items->At(0)->bounds = {800, 0, 200, 50};
    auto listening = Add<IXRGrid>({600, 0, 100, 50}, holder.Get());
    listening->background = XRMake<IXRSolidColorBrush>();
    int presses = 0;
    // Unlike the wake handlers, a handler on an element further in does make the press count as
    // taken, although it handles nothing explicitly.
    listening->AddMouseLeftButtonDownEventHandler([&presses](IXRDependencyObject*, XRMouseButtonEventArgs*) {
        ++presses;
        return S_OK;
    });
    auto clicks = CountClicks(button.Get());
    // Down and up go to the same point, and the answers are read from the calls directly because
    // the Down and Up helpers drop them.
    EXPECT_EQ(XamlRouteTouch(root_.Get(), XamlTouchKind::Down, {c.x, c.y}), c.downTaken) << c.what;
    EXPECT_EQ(XamlRouteTouch(root_.Get(), XamlTouchKind::Up, {c.x, c.y}), c.upTaken) << c.what;
    // Just the first case lies left of x 100, on the enabled button, so it alone may click.
    EXPECT_EQ(*clicks, c.x < 100 ? 1 : 0) << c.what;
}

// A touch is one contact: its moves and its release go with its press.
TEST_F(Routing, TheMovesAndTheReleaseOfATouchShareThePresssVerdict) {
    auto button = Add<IXRButton>({0, 0, 100, 50});
    EXPECT_TRUE(XamlRouteTouch(root_.Get(), XamlTouchKind::Down, {50, 25}));
    // The point is empty, but the answer was settled by the press on the button and holds until
    // the finger lifts.
    EXPECT_TRUE(XamlRouteTouch(root_.Get(), XamlTouchKind::Move, {500, 300})) << "dragged off the button";
    EXPECT_TRUE(XamlRouteTouch(root_.Get(), XamlTouchKind::Up, {500, 300}));
    // The other way round: this press hits nothing, so passing over the button later neither
    // counts as taken nor presses it.
    EXPECT_FALSE(XamlRouteTouch(root_.Get(), XamlTouchKind::Down, {500, 300}));
    EXPECT_FALSE(XamlRouteTouch(root_.Get(), XamlTouchKind::Move, {50, 25})) << "dragged onto the button";
    EXPECT_FALSE(XamlRouteTouch(root_.Get(), XamlTouchKind::Up, {50, 25}));
    EXPECT_FALSE(button->isPressed);
}

// The x values pick one element each: the boxes start at 0, 200, 400, 600 and 800 and end at y 50,
// so y 300 in the last case is below them all.
INSTANTIATE_TEST_SUITE_P(
    Points, TouchVerdict,
    ::testing::Values(TakenCase{"an enabled button", 50, 25, true, true},
                      TakenCase{"a disabled button", 250, 25, false, false},
                      TakenCase{"a cover without a handler", 450, 25, false, false},
                      TakenCase{"a panel that listens for presses", 650, 25, true, true},
                      TakenCase{"an item of a list, selected on the release", 850, 25, true, true},
                      TakenCase{"empty space", 850, 300, false, false}));

}  // namespace
