// Every style and brush of the application's dictionary on one small
// page, laid out and painted, against tests/ui/shell/reference/app_look.png
// (every channel within 16, at most 0.5% of the pixels beyond).
// QES_UPDATE_REFERENCE=1 writes the reference from this run instead (look
// at it before keeping it).
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_loader.h"
#include "platform/xaml/xaml_render.h"
#include "shell_fixture.h"
#include "tests/platform/xaml/reference_image.h"

namespace {

using AppLook = ShellFixture;

// The size serves three times, as the layout rectangle, the canvas and the base of the pixel
// allowance, so a change here also calls for a new reference image.
constexpr int kWidth = 640;
constexpr int kHeight = 300;

// The three fixed rows take 3 x 64 = 192 of the 300 pixels and leave 108 for the last one; each of
// the four columns is 160 wide. The items of the bottom panel need 120 + 120 + 150 + 100 + 60 =
// 550, plus 8 of margin for each of the five, 590 in all, so they fit in the 640. An item added
// there has 50 pixels left before it runs off the picture. Several controls are checked or
// selected so that this look is painted too.
const char kPage[] = R"(<Grid xmlns="http://schemas.microsoft.com/winfx/2006/xaml/presentation"
    xmlns:x="http://schemas.microsoft.com/winfx/2006/xaml" Background="{StaticResource BackGroundBrush}">
  <Grid.RowDefinitions>
    <RowDefinition Height="64"/><RowDefinition Height="64"/><RowDefinition Height="64"/><RowDefinition Height="*"/>
  </Grid.RowDefinitions>
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="*"/><ColumnDefinition Width="*"/><ColumnDefinition Width="*"/><ColumnDefinition Width="*"/>
  </Grid.ColumnDefinitions>
  <Button Grid.Row="0" Grid.Column="0" Margin="4" Style="{StaticResource Button_DarkTheme}" Content="Dark"/>
  <Button Grid.Row="0" Grid.Column="1" Margin="4" Style="{StaticResource Button_DarkTheme_Menu}" Content="Menu"/>
  <Button Grid.Row="0" Grid.Column="2" Margin="4" Style="{StaticResource Button_DarkTheme_MenuP}" Content="MenuP"/>
  <Button Grid.Row="0" Grid.Column="3" Margin="4" Style="{StaticResource Button_DarkTheme_Group}" Content="Group"/>
  <RepeatButton Grid.Row="1" Grid.Column="0" Margin="4" Style="{StaticResource RepeatButtonStyleDark}" Content="+"/>
  <RadioButton Grid.Row="1" Grid.Column="1" Margin="4" Style="{StaticResource RadioButtonGros}" Content="Radio"
               IsChecked="True"/>
  <CheckBox Grid.Row="1" Grid.Column="2" Margin="4" Style="{StaticResource CheckBoxGeante}" Content="Geante"
            IsChecked="True"/>
  <CheckBox Grid.Row="1" Grid.Column="3" Margin="4" Style="{StaticResource CheckBoxGrande}" Content="Grande"/>
  <CheckBox Grid.Row="2" Grid.Column="0" Margin="4" Style="{StaticResource CheckBoxGrandeDark}" Content="Dark"
            IsChecked="True"/>
  <ToggleButton Grid.Row="2" Grid.Column="1" Margin="4" Style="{StaticResource LED}" IsChecked="True" Content="LED"/>
  <TextBox Grid.Row="2" Grid.Column="2" Margin="4" Style="{StaticResource TextBoxSpecial}" Text="Special"/>
  <TextBox Grid.Row="2" Grid.Column="3" Margin="4" Style="{StaticResource TextBoxFocus}" Text="Focus"/>
  <StackPanel Grid.Row="3" Grid.ColumnSpan="4" Orientation="Horizontal">
    <TextBox Width="120" Margin="4" Style="{StaticResource TextBoxSaisie}" Text="Saisie"/>
    <TextBox Width="120" Margin="4" Style="{StaticResource TextBoxColor}" Text="Color"/>
    <Slider Width="150" Margin="4" Style="{StaticResource SliderGrand}" Minimum="0" Maximum="10" Value="4"/>
    <ListBox Width="100" Margin="4" Style="{StaticResource ListBoxGrand}">
      <ListBoxItem Content="One" IsSelected="True"/>
    </ListBox>
    <Border Width="60" Margin="4" BorderThickness="2" BorderBrush="{StaticResource WindowBorderBrush}">
      <Rectangle Fill="{StaticResource BorderBrushBlue}" Margin="6"/>
    </Border>
  </StackPanel>
</Grid>)";

TEST_F(AppLook, EveryStyleKeyPaintedAgainstItsReference) {
    XamlLoadContext context;
    context.sourceName = "app_look";
    XRPtr<IXRDependencyObject> page;
    // Stops the test on failure, as everything below works on the loaded page; the loader's own
    // error text goes into the message.
    ASSERT_EQ(LoadXamlText(kPage, &context, &page), S_OK) << context.error;
    // root is a plain pointer into the object that page owns, so page has to stay alive until the
    // painting is done.
    auto* root = dynamic_cast<IXRUIElement*>(page.Get());
    ASSERT_NE(root, nullptr);
    // Layout comes before painting because it gives the elements the rectangles they are drawn in.
    XamlLayoutTree(root, XRRect{0, 0, kWidth, kHeight});
    PaintCanvas canvas(kWidth, kHeight);
    // Opaque black gives a known value to pixels that the page does not paint, so they compare the
    // same in each run.
    canvas.Clear(0xFF000000u);
    XamlRenderTree(root, canvas);
    canvas.Flush();
    // The allowance is 640 x 300 / 200 = 960 pixels, which is the half percent; 16 is the
    // difference a channel may have before its pixel counts against it.
    ExpectMatchesReference(canvas, std::string(QES_SHELL_REFERENCE_DIR) + "/app_look.png", 16,
                           kWidth * kHeight / 200);
}

}  // namespace
