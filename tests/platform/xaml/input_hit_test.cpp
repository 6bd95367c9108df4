// The hit test: which element a touch lands on.
#include <gtest/gtest.h>

#include "platform/xaml/xaml_input.h"

namespace {

XRPtr<IXRSolidColorBrush> Brush() {
    auto brush = XRMake<IXRSolidColorBrush>();
    brush->SetColor(0xFF202020);
    return brush;
}

template <class T>
XRPtr<T> Place(IXRPanel* parent, const char* name, XRRect box) {
    auto element = XRMake<T>();
    element->SetName(name);
    element->bounds = box;
    parent->Children().Add(element.Get());
    return element;
}

std::string NameOf(IXRUIElement* element) {
    if (!element) return "(none)";
    auto* framework = dynamic_cast<IXRFrameworkElement*>(element);
    return framework && !framework->Name().empty() ? framework->Name() : element->TypeName();
}

// The layout is set by hand: only the hit test is under test.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = XRMake<IXRGrid>();
        root_->SetName("root");
        root_->bounds = {0, 0, 1024, 600};

        auto back = Place<IXRGrid>(root_.Get(), "back", {0, 0, 400, 300});
        back->SetBackground(Brush().Get());
        Place<IXRTextBlock>(back.Get(), "caption", {10, 10, 100, 30});
        // Painted over back, without a background of its own.
        auto clear = Place<IXRStackPanel>(root_.Get(), "clear", {0, 0, 400, 300});
        auto ok = Place<IXRButton>(clear.Get(), "ok", {50, 100, 100, 50});
        ok->SetContent(u"OK");
        Place<IXRButton>(root_.Get(), "collapsed", {200, 100, 100, 50})->SetVisibility(XRVisibility_Collapsed);
        auto ghost = Place<IXRRectangle>(root_.Get(), "ghost", {0, 200, 100, 100});
        ghost->SetFill(Brush().Get());
        ghost->SetIsHitTestVisible(false);
        Place<IXRRectangle>(root_.Get(), "unpainted", {150, 200, 50, 50});

        // A disabled button over an enabled one, and a check box inside it.
        Place<IXRButton>(root_.Get(), "under", {500, 0, 200, 100});
        auto disabledPanel = XRMake<IXRGrid>();
        auto disabled = XRMake<IXRButton>();
        disabled->SetName("disabled");
        disabled->bounds = {500, 0, 200, 100};
        auto inner = Place<IXRCheckBox>(disabledPanel.Get(), "inner", {550, 20, 50, 50});
        disabled->SetContent(disabledPanel.Get());
        disabledPanel->bounds = {500, 0, 200, 100};
        disabled->SetIsEnabled(false);
        root_->Children().Add(disabled.Get());

        // A bar 200 x 20 turned upright about its centre (800, 310).
        auto bar = Place<IXRRectangle>(root_.Get(), "rotated", {700, 300, 200, 20});
        bar->SetFill(Brush().Get());
        auto turn = XRMake<IXRRotateTransform>();
        turn->SetAngle(90);
        bar->SetRenderTransform(turn.Get());
        XRPoint centre{0.5f, 0.5f};
        bar->SetRenderTransformOrigin(&centre);

        // A scroll viewer shows its content only inside its box.
        auto viewer = XRMake<IXRScrollViewer>();
        viewer->SetName("viewer");
        viewer->bounds = {0, 400, 300, 100};
        auto list = XRMake<IXRStackPanel>();
        list->bounds = {0, 400, 300, 190};
        auto deep = Place<IXRButton>(list.Get(), "deep", {0, 520, 300, 60});
        viewer->SetContent(list.Get());
        root_->Children().Add(viewer.Get());
    }
    XRPtr<IXRGrid> root_;
};

TEST_F(HitTest, TopmostElementUnderThePoint) {
    const struct {
        XRPoint point;
        const char* expected;
    } cases[] = {
        {{20, 20}, "caption"},      // through a panel without background to what lies below
        {{300, 250}, "back"},       // a panel with background takes its whole box
        {{60, 110}, "ok"},          // a button over its box, its caption text aside
        {{250, 125}, "back"},       // the collapsed button is not there
        {{50, 250}, "back"},        // nor is one that is not hit-test visible
        {{170, 220}, "back"},       // nor a shape that paints nothing
        {{560, 30}, "disabled"},    // a disabled control, not its content ...
        {{650, 80}, "disabled"},    // ... nor the button under it
        {{800, 220}, "rotated"},    // the bar upright covers x 790..810, y 210..410
        {{720, 310}, "(none)"},     // where the bar lay before turning
        {{950, 550}, "(none)"},     // the root grid has no background
        {{150, 410}, "viewer"},     // the viewer's own box
        {{150, 550}, "(none)"},     // content scrolled out of the viewer is not hit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(XamlHitTest(root_.Get(), c.point)), c.expected)
            << "at " << c.point.x << "," << c.point.y;
    }
}

TEST_F(HitTest, PointOverFollowsWhatIsPaintedOnTop) {
    IXRUIElement* underElement = root_->Children().At(5);
    ASSERT_EQ(NameOf(underElement), "under");
    EXPECT_FALSE(XamlIsPointOver(underElement, {600, 50}));  // the disabled button covers it
    IXRUIElement* back = root_->Children().At(0);
    EXPECT_TRUE(XamlIsPointOver(back, {20, 20}));  // its caption counts as itself
    EXPECT_FALSE(XamlIsPointOver(back, {60, 110}));
}

}  // namespace
