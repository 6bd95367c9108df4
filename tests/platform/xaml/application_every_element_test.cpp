// A small page holding every element type, loaded from packed markup into a
// registered class: laid out, painted and touched as a page would be.
#include <gtest/gtest.h>

#include "application_test_classes.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_input.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"

namespace {

using namespace test_classes;

// Loads one page through the same calls a program would use, then checks it by painting it and by
// touching it. Each test gets a fresh page: the fixture adds the packed markup to the application
// under kModule, makes sure the class is registered, creates the control by its id and lays the
// tree out at 1024 by 600. No window or processing loop takes part, so the tests render and route
// touches on the root directly. Both depend on the bounds which that one layout leaves in the
// elements.
constexpr uintptr_t kModule = 0xE1E3;
TestClass gEvery{XRGuid{0xE1E30001u, 1, 2, {8, 7, 6, 5, 4, 3, 2, 1}}, "EveryElement", 1};

// The factory given to RegisterControl; it ties the created control to gEvery and to the module
// key the markup is added under, so kModule has to be the same in both places.
HRESULT CreateEvery(IXRCustomUserControlBase* control, IXRCustomUserControl** created) {
    return CreateTestControl(&gEvery, kModule, control, created);
}

// At 1024 by 600 the fixed tracks leave 624 for the last column (1024 - 200 - 200) and 480 for the
// last row (600 - 60 - 60). The canvas in that corner cell therefore starts at 400,120, and
// rctBox, at 10,10 within it, at 410,130. The tests find elements by x:Name, so renaming one here
// breaks them.
const char kPage[] = R"(<Grid x:Name="grdEveryElement" Background="#FF101418">
  <Grid.RowDefinitions><RowDefinition Height="60"/><RowDefinition Height="60"/><RowDefinition Height="*"/></Grid.RowDefinitions>
  <Grid.ColumnDefinitions><ColumnDefinition Width="200"/><ColumnDefinition Width="200"/><ColumnDefinition Width="*"/></Grid.ColumnDefinitions>
  <StackPanel x:Name="stkButtons" Orientation="Horizontal">
    <Button x:Name="btnPlain" Content="Go" Width="60"/>
    <RepeatButton x:Name="rbtRepeat" Content="+" Width="60"/>
    <ToggleButton x:Name="tglLamp" Content="T" Width="60"/>
  </StackPanel>
  <StackPanel Grid.Column="1">
    <CheckBox x:Name="chkOne" Content="One" Height="30"/>
    <RadioButton x:Name="rbtA" GroupName="g" Content="A" Height="30" IsChecked="True"/>
  </StackPanel>
  <Border x:Name="brdFrame" Grid.Column="2" BorderBrush="#FF3070C0" BorderThickness="2" CornerRadius="4" Padding="4">
    <TextBlock x:Name="txtTitle" Text="Voie A1" Foreground="White" FontSize="18"/>
  </Border>
  <Slider x:Name="sldLevel" Grid.Row="1" Maximum="100" Value="10"/>
  <ProgressBar x:Name="prgLoad" Grid.Row="1" Grid.Column="1" Value="40" Height="20"/>
  <TextBox x:Name="txtEntry" Grid.Row="1" Grid.Column="2" Text="250"/>
  <ListBox x:Name="lstFiles" Grid.Row="2" SelectedIndex="0">
    <ListBoxItem Content="first.rec"/>
    <ListBoxItem Content="second.rec"/>
  </ListBox>
  <ScrollViewer x:Name="scvLong" Grid.Row="2" Grid.Column="1" VerticalScrollBarVisibility="Auto">
    <StackPanel><Rectangle Height="400" Fill="#FF205020"/></StackPanel>
  </ScrollViewer>
  <Canvas x:Name="cnvShapes" Grid.Row="2" Grid.Column="2">
    <Rectangle x:Name="rctBox" Canvas.Left="10" Canvas.Top="10" Width="40" Height="30" Fill="#FFC03030" RadiusX="4" RadiusY="4"/>
    <Ellipse x:Name="elpDot" Canvas.Left="60" Canvas.Top="10" Width="30" Height="30" Fill="#FF30C030"/>
    <Line x:Name="linRule" X1="0" Y1="60" X2="100" Y2="60" Stroke="White" StrokeThickness="2" StrokeDashArray="2 1"/>
    <Polyline x:Name="plyTrace" Points="0,100 20,80 40,110 60,70" Stroke="#FFE0C040" StrokeThickness="2"/>
    <Path x:Name="pthArrow" Canvas.Left="120" Canvas.Top="10" Data="M 0,0 L 20,10 L 0,20 Z" Fill="#FF4080FF"/>
    <Image x:Name="imgNone" Canvas.Left="150" Canvas.Top="10" Width="20" Height="20" Source="Images/none.png"/>
    <TextBlock x:Name="txtTurned" Canvas.Left="200" Canvas.Top="40" Text="45" Foreground="White">
      <TextBlock.RenderTransform><RotateTransform Angle="45"/></TextBlock.RenderTransform>
    </TextBlock>
    <Rectangle x:Name="rctGradient" Canvas.Left="10" Canvas.Top="130" Width="100" Height="20">
      <Rectangle.Fill>
        <LinearGradientBrush StartPoint="0,0" EndPoint="1,0">
          <GradientStop Color="#FF000000" Offset="0"/><GradientStop Color="#FFFFFFFF" Offset="1"/>
        </LinearGradientBrush>
      </Rectangle.Fill>
    </Rectangle>
  </Canvas>
</Grid>)";

class EveryElement : public ::testing::Test {
protected:
    // The markup has to be in the application before CreateObject asks for the page. A failed
    // ASSERT leaves this method at once, and googletest then skips the test body, so the tests can
    // use root without checking it.
    void SetUp() override {
        ASSERT_TRUE(XamlInitialize());
        ASSERT_EQ(XamlGetApplication(&app), S_OK);
        module.Add(1, "EveryElement", UserControl(kPage));
        module.Build();
        ASSERT_EQ(app->AddResourceModule(kModule, module.Table(), module.Count()), S_OK);
        // SetUp runs for each test, but a class is registered once per process: the static
        // initializer makes the call the first time, and later tests check the stored result. The
        // value is static too, so the address handed over stays valid after the first test.
        static uint32_t value = 0;
        static const HRESULT registered =
            app->RegisterControl(gEvery.id, gEvery.name, kXamlProgramNamespace, CreateEvery, &value);
        ASSERT_EQ(registered, S_OK);
        ASSERT_EQ(app->CreateObject(gEvery.id, &page), S_OK) << app->LastError();
        ASSERT_EQ(page->GetRuntimeControl(&root), S_OK);
        // There is no host to run a layout pass, so it is done here; without it the bounds that
        // Tap and the paint test read would not be set for this size.
        XamlLayoutTree(root.Get(), {0, 0, 1024, 600});
    }
    template <class T>
    XRPtr<T> Find(const char* name) {
        XRPtr<T> element;
        // EXPECT is used because ASSERT macros need a function returning void. A missing name thus
        // marks the test failed but still returns the pointer, which may be null.
        EXPECT_EQ(root->FindName(name, &element), S_OK) << name;
        return element;
    }
    void Tap(IXRUIElement* element) {
        // Bounds are taken as page coordinates, not as relative to the parent: a box at 120,0 of
        // 60 by 60 is touched at 150,30. Down and Up go to the same point, so that the pair makes
        // a whole tap.
        XRPoint centre{element->bounds.x + element->bounds.width / 2, element->bounds.y + element->bounds.height / 2};
        XamlRouteTouch(root.Get(), XamlTouchKind::Down, centre);
        XamlRouteTouch(root.Get(), XamlTouchKind::Up, centre);
    }
    // Members are destroyed in reverse order, so root and page let go of the control before the
    // module holding its markup and the application pointer go.
    XRPtr<IXRApplication> app;
    MarkupModule module;
    XRPtr<IXRCustomUserControl> page;
    XRPtr<IXRCustomUserControlBase> root;
};

TEST_F(EveryElement, EveryNamedElementIsLaidOutAndPaintsInsideItsBox) {
    // The root grid, the two named panels and imgNone are not listed; the image has its own check
    // at the end. A new named element in kPage is not covered until its name is added here.
    const char* const names[] = {"btnPlain", "rbtRepeat", "tglLamp", "chkOne",  "rbtA",    "brdFrame", "txtTitle",
                                 "sldLevel", "prgLoad",   "txtEntry", "lstFiles", "scvLong", "rctBox",   "elpDot",
                                 "linRule",  "plyTrace",  "pthArrow", "txtTurned", "rctGradient"};
    PaintCanvas canvas(1024, 600);
    canvas.Clear(0xFF000000);
    XamlRenderTree(root.Get(), canvas);
    for (const char* name : names) {
        auto element = Find<IXRFrameworkElement>(name);
        ASSERT_TRUE(element) << name;
        const XRRect& box = element->bounds;
        EXPECT_GT(box.width, 0) << name;
        EXPECT_GT(box.height, 0) << name;
        // Something inside the box differs from the page's background.
        bool painted = false;
        // The scan starts at the whole pixel at or before the box's edge and stops at the first
        // pixel of another colour. For rctBox it covers x 410 to 449 and y 130 to 159; a rounded
        // corner may still show the background, and the scan just goes on to the next pixel.
        for (int y = static_cast<int>(box.y); y < box.y + box.height && !painted; ++y)
            for (int x = static_cast<int>(box.x); x < box.x + box.width && !painted; ++x)
                painted = canvas.PixelAt(x, y) != 0xFF101418u;
        EXPECT_TRUE(painted) << name;
    }
    auto image = Find<IXRImage>("imgNone");
    // The cast is unchecked and relies on the markup's Source string having become a bitmap image.
    // The module holds the page's markup and no picture, so the load has to leave an error text
    // behind.
    auto* bitmap = static_cast<IXRBitmapImage*>(image->source.Get());
    EXPECT_FALSE(bitmap->decodeError.empty()) << "a missing image is reported, not painted";
}

TEST_F(EveryElement, TouchesChangeTheControlsTheyLandOn) {
    auto check = Find<IXRCheckBox>("chkOne");
    auto toggle = Find<IXRToggleButton>("tglLamp");
    auto list = Find<IXRListBox>("lstFiles");
    auto entry = Find<IXRTextBox>("txtEntry");
    auto slider = Find<IXRSlider>("sldLevel");
    int clicks = 0;
    // The handler refers to the local counter, so no touch may reach the button once this test
    // body has returned.
    Find<IXRButton>("btnPlain")->AddClickEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        ++clicks;
        return S_OK;
    });
    Tap(Find<IXRButton>("btnPlain").Get());
    Tap(check.Get());
    Tap(toggle.Get());
    XRPtr<IXRUIElementCollection> items;
    list->GetItems(&items);
    // The markup selects item 0, so only the second item can show that the tap moved the
    // selection.
    Tap(items->At(1));
    Tap(entry.Get());
    const float before = slider->value;
    // Two units inside the right edge keeps the point on the slider: if it fills its 200-wide
    // column, that is x 198, while the next column starts at 200. The value starts at 10 of 100,
    // so a touch this far right has to raise it.
    XRPoint right{slider->bounds.x + slider->bounds.width - 2, slider->bounds.y + slider->bounds.height / 2};
    XamlRouteTouch(root.Get(), XamlTouchKind::Down, right);
    XamlRouteTouch(root.Get(), XamlTouchKind::Up, right);

    EXPECT_EQ(clicks, 1);
    // The state is an optional, and value_or(false) makes an unset one fail as well as an
    // unchecked one.
    EXPECT_TRUE(check->isChecked.value_or(false));
    EXPECT_TRUE(toggle->isChecked.value_or(false));
    EXPECT_EQ(list->selectedIndex, 1);
    // Read after the slider was touched, so the text box must also have kept the focus through
    // that later touch.
    EXPECT_EQ(XamlFocusedTextBox(), entry.Get());
    EXPECT_GT(slider->value, before);
}

}  // namespace
