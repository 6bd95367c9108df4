// The schema: which elements, attributes and property elements the markup may
// use, and the checks run over a whole tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_schema.h"

namespace {

TEST(XamlSchema, RowsNameExistingBasesOnce) {
    size_t count = 0;
    const XamlElementSchema* rows = XamlElementSchemaRows(&count);
    ASSERT_GT(count, 0u);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        // insert reports false in second when the name is already in the set, which exposes a
        // duplicate row.
        EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name;
        // Rows refer to their base by name, so a misspelt base would go unnoticed by the compiler.
        // A row without a base is the top of its chain.
        if (rows[i].base) {
            EXPECT_NE(FindXamlElementSchema(rows[i].base), nullptr) << rows[i].name;
        }
    }
    // Abstract types exist to hand attributes down to other rows. They must be found by a lookup,
    // yet the tree check refuses them as elements, as the <Panel> case further down shows.
    for (const char* name : {"UIElement", "FrameworkElement", "Panel", "Control", "ContentControl", "ButtonBase",
                             "RangeBase", "Shape", "Brush", "Transform"}) {
        ASSERT_NE(FindXamlElementSchema(name), nullptr) << name;
        EXPECT_TRUE(FindXamlElementSchema(name)->isAbstract) << name;
    }
    // These can be written as elements, so marking one of them abstract would make the tree check
    // refuse pages that use it.
    for (const char* name :
         {"Grid", "RowDefinition", "ColumnDefinition", "StackPanel", "Canvas", "Border", "TextBlock", "UserControl",
          "Button", "RepeatButton", "ToggleButton", "CheckBox", "RadioButton", "TextBox", "Slider", "ProgressBar",
          "ListBox", "ListBoxItem", "ScrollViewer", "Image", "Rectangle", "Ellipse", "Line", "Polyline", "Path",
          "SolidColorBrush", "LinearGradientBrush", "GradientStop", "RotateTransform", "ScaleTransform",
          "TranslateTransform", "ResourceDictionary", "Style", "Setter", "Application"}) {
        ASSERT_NE(FindXamlElementSchema(name), nullptr) << name;
        EXPECT_FALSE(FindXamlElementSchema(name)->isAbstract) << name;
    }
    // User controls have no row of their own. They are recognised by the QES: prefix, and the
    // attribute and property checks treat them as UserControl.
    EXPECT_EQ(FindXamlElementSchema("QES:Status"), nullptr);
    // Element names are case-sensitive, unlike the names of resources.
    EXPECT_EQ(FindXamlElementSchema("grid"), nullptr);
}

// An attribute is allowed if the element's own row, a row along its chain of bases, or one of the
// general rules has it. Button, for example, gets ClickMode from ButtonBase and Width from
// FrameworkElement.
TEST(XamlSchema, AttributesOfTheTypeItsBasesAndEverywhere) {
    struct Case {
        const char* element;
        const char* attribute;
        bool allowed;
    };
    // The element has to be known before the general rules apply: even x:Name is refused on
    // "Unknown". Prefixes need something behind them, so "mc:" and "QES:" fail, and "xmlnsfoo"
    // fails because a namespace declaration is either exactly xmlns or xmlns followed by a colon.
    // Not everything with x: is accepted either, as x:Uid shows.
    const Case cases[] = {
        {"Button", "ClickMode", true},          // ButtonBase
        {"Button", "Content", true},            // ContentControl
        {"Button", "FontSize", true},           // Control
        {"Button", "Width", true},              // FrameworkElement
        {"Button", "RenderTransform", true},    // UIElement
        {"Button", "Orientation", false},
        {"CheckBox", "IsChecked", true},
        {"CheckBox", "GroupName", false},
        {"RadioButton", "GroupName", true},
        {"TextBlock", "IsEnabled", false},      // a Control property
        {"TextBlock", "Text", true},
        {"ProgressBar", "Value", true},
        {"ProgressBar", "Orientation", false},
        {"RowDefinition", "Height", true},
        {"RowDefinition", "Width", false},
        {"Setter", "Value", true},
        {"Style", "TargetType", true},
        {"Rectangle", "RadiusX", true},
        {"Rectangle", "Stretch", true},
        {"Ellipse", "RadiusX", false},
        {"width", "Width", false},
        {"Unknown", "x:Name", false},
        // Attached properties: on every UIElement, nowhere else.
        {"TextBlock", "Grid.Row", true},
        {"Ellipse", "Canvas.ZIndex", true},
        {"Grid", "Grid.ColumnSpan", true},
        {"QES:Status", "Canvas.Left", true},
        {"RowDefinition", "Grid.Row", false},
        {"SolidColorBrush", "Canvas.Left", false},
        {"Grid", "Grid.Height", false},
        {"Grid", "StackPanel.Row", false},
        // Everywhere.
        {"GradientStop", "x:Name", true},
        {"Style", "x:Key", true},
        {"UserControl", "x:Class", true},
        {"RotateTransform", "Name", true},
        {"Grid", "xmlns", true},
        {"Setter", "xmlns:sys", true},
        {"Grid", "mc:Ignorable", true},
        {"Grid", "d:DesignWidth", true},
        {"Grid", "xmlnsfoo", false},
        {"Grid", "x:Uid", false},
        {"Grid", "mc:", false},
        // User controls have the attributes of UserControl.
        {"QES:Status", "FontSize", true},
        {"QES:Status", "Content", true},
        {"QES:Status", "Orientation", false},
        {"QES:", "Width", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XamlElementAllowsAttribute(c.element, c.attribute), c.allowed) << c.element << " " << c.attribute;
    }
}

// A property element is named owner.property. The owner must be the parent itself or one of its
// bases, and the property must be one the owner has.
TEST(XamlSchema, PropertyElementsOfTheElementOrItsBases) {
    struct Case {
        const char* parent;
        const char* property;
        bool allowed;
    };
    // The direction of inheritance matters: <ContentControl.Content> fits in a Button, but
    // <QES:Status.Content> does not fit in a UserControl, nor in the sibling QES:Bargraph.
    // Attached properties such as Grid.Row and general attributes such as x:Name are allowed as
    // attributes but have no property element form. An empty owner or an empty property is
    // refused.
    const Case cases[] = {
        {"Grid", "Grid.RowDefinitions", true},
        {"Grid", "Grid.ColumnDefinitions", true},
        {"Grid", "Panel.Children", true},
        {"Grid", "Grid.Resources", true},
        {"Border", "Border.Background", true},
        {"Border", "Border.Child", true},
        {"Button", "Button.Content", true},
        {"Button", "ContentControl.Content", true},
        {"Rectangle", "Rectangle.RenderTransform", true},
        {"UserControl", "UserControl.Resources", true},
        {"Application", "Application.Resources", true},
        {"Style", "Style.Setters", true},
        {"Setter", "Setter.Value", true},
        {"LinearGradientBrush", "LinearGradientBrush.GradientStops", true},
        {"QES:Status", "UserControl.Resources", true},
        {"QES:Status", "QES:Status.Content", true},
        {"QES:Bargraph", "QES:Status.Content", false},
        {"UserControl", "QES:Status.Content", false},
        {"Button", "Border.Background", false},  // not a base of Button
        {"Border", "Button.Background", false},  // Button is not a base of Border
        {"Grid", "Grid.Row", false},             // attached, not a property element
        {"Grid", "Grid.Orientation", false},
        {"Grid", "Grid.x:Name", false},
        {"Grid", "Grid.", false},
        {"Grid", ".Width", false},
        {"Grid", "Grid", false},
        {"Unknown", "Unknown.Width", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XamlElementAllowsPropertyElement(c.parent, c.property), c.allowed) << c.parent << " " << c.property;
    }
}

// Receives the class name without its prefix: for <QES:Status> it is asked about "Status".
bool KnownClass(const std::string& name) { return name == "Status" || name == "Bargraph"; }

// Parses and checks a text and returns the messages in the order they were reported. The file name
// is fixed, so the expected messages start with "Page.xaml:".
std::vector<std::string> Validate(const std::string& text) {
    XamlNode root;
    std::string error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(ParseXamlMarkup(text, "Page.xaml", &root, &error)) << error;
    std::vector<std::string> errors;
    const bool ok = ValidateXamlTree(root, "Page.xaml", KnownClass, &errors);
    // The return value and the list must agree: true exactly when nothing was reported.
    EXPECT_EQ(ok, errors.empty());
    return errors;
}

TEST(XamlSchema, ValidTreesPass) {
    // Attributes are in single quotes to spare the escapes in C++ strings. The namespace values
    // 'p', 'x' and 'q' are placeholders, which shows that their contents are not checked. The
    // first text is a whole page, the second a dictionary with setters written both directly and
    // inside <Style.Setters>, the third an application with resources.
    const char* const texts[] = {
        "<UserControl xmlns='p' xmlns:x='x' xmlns:QES='q' x:Class='QES580.Page_Home' mc:Ignorable='d'\n"
        "             d:DesignWidth='1024'>\n"
        "  <UserControl.Resources>\n"
        "    <SolidColorBrush x:Key='Fond' Color='Black'/>\n"
        "    <Style x:Key='Titre' TargetType='TextBlock'><Setter Property='FontSize' Value='20'/></Style>\n"
        "  </UserControl.Resources>\n"
        "  <Grid x:Name='LayoutRoot'>\n"
        "    <Grid.RowDefinitions><RowDefinition Height='40'/></Grid.RowDefinitions>\n"
        "    <Grid.ColumnDefinitions><ColumnDefinition Width='*'/></Grid.ColumnDefinitions>\n"
        "    <Border Grid.Row='0' BorderBrush='White'>\n"
        "      <Border.Background>\n"
        "        <LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>\n"
        "          <GradientStop Color='#FF000000' Offset='0'/><GradientStop Color='#FF202020' Offset='1'/>\n"
        "        </LinearGradientBrush>\n"
        "      </Border.Background>\n"
        "      <TextBlock x:Name='Title'>Accueil</TextBlock>\n"
        "    </Border>\n"
        "    <Canvas><Line X1='0' Y1='0' X2='10' Y2='10' Canvas.Left='4' Stroke='Red'/></Canvas>\n"
        "    <Button x:Name='Ok' Style='{StaticResource Button_DarkTheme}'>OK</Button>\n"
        "    <Button><Button.Content><StackPanel><Image Source='Images/ok.png'/></StackPanel></Button.Content></Button>\n"
        "    <ListBox><ListBoxItem>Un</ListBoxItem><ListBoxItem>Deux</ListBoxItem></ListBox>\n"
        "    <Rectangle><Rectangle.RenderTransform><RotateTransform Angle='90'/></Rectangle.RenderTransform></Rectangle>\n"
        "    <TextBox Text='12'/><Slider Minimum='0' Maximum='10'/><ProgressBar Value='3'/>\n"
        "    <QES:Status x:Name='Status' Grid.Row='1'/>\n"
        "  </Grid>\n"
        "</UserControl>\n",
        "<ResourceDictionary xmlns='p' xmlns:x='x'>\n"
        "  <Style x:Key='A' TargetType='Button'>\n"
        "    <Setter Property='Background'><Setter.Value><SolidColorBrush Color='Red'/></Setter.Value></Setter>\n"
        "  </Style>\n"
        "  <Style x:Key='B' TargetType='Button'><Style.Setters><Setter Property='Width' Value='3'/></Style.Setters></Style>\n"
        "</ResourceDictionary>\n",
        "<Application xmlns='p'><Application.Resources><SolidColorBrush Color='Red'/></Application.Resources></Application>",
    };
    for (const char* text : texts) {
        const std::vector<std::string> errors = Validate(text);
        // gtest evaluates the streamed message only after a failure, so errors[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(errors.empty()) << errors[0];
    }
}

TEST(XamlSchema, FaultsAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;  // the first error, in full
        // The total number of faults. It catches one mistake being reported several times, and
        // also a check that stops after its first fault.
        size_t count;
    };
    const Case cases[] = {
        {"<Grid>\n  <Panel/>\n</Grid>", "Page.xaml:2: <Panel> is an abstract type and cannot be an element", 1},
        {"<Grid>\n  <ButtonBase Width='3'/>\n</Grid>", "Page.xaml:2: <ButtonBase> is an abstract type and cannot be an element", 1},
        {"<Grid>\n\n  <DataGrid/>\n</Grid>", "Page.xaml:3: unknown element <DataGrid>", 1},
        {"<Grid>\n  <TextBlock Text='a'\n     Orientation='Horizontal'/>\n</Grid>",
         "Page.xaml:3: unknown attribute 'Orientation' on <TextBlock>", 1},
        {"<Grid>\n  <QES:Status/>\n  <QES:Page_Inconnue Width='3'/>\n</Grid>",
         "Page.xaml:3: unknown user-control class 'Page_Inconnue' in <QES:Page_Inconnue>", 1},
        {"<Grid>\n  <QES:Status Orientation='x'/>\n</Grid>", "Page.xaml:2: unknown attribute 'Orientation' on <QES:Status>", 1},
        {"<Grid>\n  <Button x:Name='Ok'/>\n  <StackPanel>\n    <Button Name='Ok'/>\n  </StackPanel>\n</Grid>",
         "Page.xaml:4: duplicate x:Name 'Ok' (first at line 2)", 1},
        // A nested user control's content is a scope of its own ...
        {"<Grid>\n  <Button x:Name='Ok'/>\n  <QES:Status>\n    <Button x:Name='Ok'/>\n  </QES:Status>\n</Grid>", nullptr, 0},
        // ... within which names are unique too; the control's own name is the outer scope's.
        {"<Grid>\n  <QES:Status x:Name='S'>\n    <Grid>\n      <Button x:Name='S'/>\n      <Button x:Name='S'/>\n"
         "    </Grid>\n  </QES:Status>\n  <Border x:Name='S'/>\n</Grid>",
         "Page.xaml:5: duplicate x:Name 'S' (first at line 4)", 2},
        {"<Grid>\n  <Rectangle>\n    <Ellipse/>\n  </Rectangle>\n</Grid>",
         "Page.xaml:3: <Rectangle> cannot hold the child element <Ellipse>", 1},
        {"<Grid>\n  text\n</Grid>", "Page.xaml:1: <Grid> cannot hold text", 1},
        {"<Grid Width='1'\n      Width='2'/>", "Page.xaml:2: attribute 'Width' given twice on <Grid>", 1},
        {"<Grid>\n  <Border.Background/>\n</Grid>", "Page.xaml:2: <Border.Background> is not a property element of <Grid>", 1},
        {"<Border>\n  <Border.Background Color='Red'/>\n</Border>",
         "Page.xaml:2: property element <Border.Background> cannot have the attribute 'Color'", 1},
        {"<Border>\n  <Border.Background>\n    <Border.Child/>\n  </Border.Background>\n</Border>",
         "Page.xaml:3: <Border.Child> cannot stand inside the property element <Border.Background>", 1},
        {"<Grid.RowDefinitions/>", "Page.xaml:1: the root <Grid.RowDefinitions> is a property element, not an element", 1},
        {"<ResourceDictionary>\n  <Style x:Key='A'/>\n  <SolidColorBrush x:Key='A'/>\n</ResourceDictionary>",
         "Page.xaml:3: duplicate x:Key 'A' (first at line 2)", 1},
        {"<Grid>\n  <Grid.Resources>\n    <Style x:Key='A'/>\n    <Style x:Key='A'/>\n  </Grid.Resources>\n</Grid>",
         "Page.xaml:4: duplicate x:Key 'A' (first at line 3)", 1},
        // Every fault is reported, not only the first.
        {"<Grid Foo='1'>\n  <Panel/>\n  <DataGrid/>\n</Grid>", "Page.xaml:1: unknown attribute 'Foo' on <Grid>", 3},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = Validate(c.text);
        // ASSERT, because errors[0] is read next. The case that expects no fault has a null error
        // and skips that comparison.
        ASSERT_EQ(errors.size(), c.count) << c.text << (errors.empty() ? "" : "\n" + errors[0]);
        if (c.error) {
            EXPECT_EQ(errors[0], c.error) << c.text;
        }
    }
}

// Covers the optional arguments of the check. The markup is valid apart from the question whether
// class Status exists, so the class callback alone decides each result.
TEST(XamlSchema, UserControlsNeedAKnownClass) {
    XamlNode root;
    std::string error;
    ASSERT_TRUE(ParseXamlMarkup("<Grid><QES:Status/></Grid>", "a.xaml", &root, &error));
    std::vector<std::string> errors;
    // Without a callback no user-control class is known, so a tree containing one is refused
    // instead of being let through.
    EXPECT_FALSE(ValidateXamlTree(root, "a.xaml", nullptr, &errors));
    // The list has already been used by the refused call and is not cleared here. The result must
    // follow from the faults of this call and not from what the list may still hold.
    EXPECT_TRUE(ValidateXamlTree(root, "a.xaml", KnownClass, &errors));
    // The list may be null when the caller wants just the answer, even if there are faults to
    // report.
    EXPECT_FALSE(ValidateXamlTree(root, "a.xaml", [](const std::string&) { return false; }, nullptr));
}

}  // namespace
