// Markup in, live objects out: properties, resources and styles, names in
// their own scopes, user controls named in markup.
#include <gtest/gtest.h>

#include "platform/xaml/xaml_loader.h"
#include "platform/xaml/xaml_markup.h"

namespace {

const char kNs[] =
    "xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
    "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xmlns:QES=\"clr-namespace:QES\"";

std::string Wrap(const std::string& root, const std::string& attributes, const std::string& body) {
    return "<" + root + " " + kNs + " " + attributes + ">\n" + body + "</" + root + ">\n";
}

XRPtr<IXRDependencyObject> Load(const std::string& text, XamlLoadContext* context) {
    XRPtr<IXRDependencyObject> object;
    HRESULT hr = LoadXamlText(text, context, &object);
    EXPECT_EQ(hr, S_OK) << context->error;
    return object;
}

class XamlLoader : public ::testing::Test {
protected:
    void SetUp() override {
        context.sourceName = "test.xaml";
        XamlSetApplicationResources(nullptr);
    }
    void TearDown() override { XamlSetApplicationResources(nullptr); }
    XamlLoadContext context;
};

TEST_F(XamlLoader, GridWithDefinitionsChildrenAndAttachedProperties) {
    auto object = Load(Wrap("Grid", "x:Name=\"grdRoot\" Background=\"#FF202020\"",
                            "<Grid.RowDefinitions><RowDefinition Height=\"40\"/><RowDefinition Height=\"*\"/>"
                            "</Grid.RowDefinitions>\n"
                            "<Grid.ColumnDefinitions><ColumnDefinition Width=\"Auto\"/></Grid.ColumnDefinitions>\n"
                            "<TextBlock x:Name=\"txtTitle\" Text=\"Voie A1\" FontSize=\"20\"/>\n"
                            "<Button x:Name=\"btnOk\" Grid.Row=\"1\" Content=\"OK\" IsEnabled=\"False\"/>\n"),
                       &context);
    XRPtr<IXRGrid> grid;
    ASSERT_EQ(XRQuery(object.Get(), &grid), S_OK);
    EXPECT_EQ(grid->rowDefinitions->items.size(), 2u);
    EXPECT_EQ(grid->rowDefinitions->items[0]->height.unit, XRGridUnitType_Pixel);
    EXPECT_EQ(grid->columnDefinitions->items[0]->width.unit, XRGridUnitType_Auto);
    ASSERT_EQ(grid->Children().Count(), 2);
    XRPtr<IXRButton> button;
    ASSERT_EQ(grid->FindName("btnOk", &button), S_OK);
    int index = -1;
    grid->Children().IndexOf(button.Get(), &index);
    EXPECT_EQ(index, 1) << "children keep the order of the markup";
    EXPECT_EQ(button->gridRow, 1);
    EXPECT_FALSE(button->isEnabled);
    XRPtr<IXRTextBlock> title;
    ASSERT_EQ(button->FindName("txtTitle", &title), S_OK) << "any element finds names of its scope";
    EXPECT_EQ(title->text, u"Voie A1");
    XRPtr<IXRButton> wrongType;
    EXPECT_EQ(grid->FindName("txtTitle", &wrongType), E_NOINTERFACE);
    XRPtr<IXRDependencyObject> missing;
    EXPECT_EQ(grid->FindName("nothing", &missing), E_FAIL);
    auto* background = dynamic_cast<IXRSolidColorBrush*>(grid->background.Get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->color, 0xFF202020u);
}

TEST_F(XamlLoader, StylesApplyFirstAndLocalValuesWin) {
    auto app = XRMake<IXRResourceDictionary>();
    {
        XamlLoadContext appContext;
        appContext.sourceName = "App.xaml";
        XamlNode root;
        std::string error;
        ASSERT_TRUE(ParseXamlMarkup(
            Wrap("ResourceDictionary", "",
                 "<SolidColorBrush x:Key=\"BorderBrushBlue\" Color=\"#FF0000FF\"/>\n"
                 "<Style x:Key=\"Base\" TargetType=\"Button\"><Setter Property=\"FontSize\" Value=\"18\"/>"
                 "<Setter Property=\"Foreground\" Value=\"{StaticResource BorderBrushBlue}\"/></Style>\n"
                 "<Style x:Key=\"Button_DarkTheme\" TargetType=\"Button\" BasedOn=\"{StaticResource Base}\">"
                 "<Setter Property=\"Width\" Value=\"120\"/><Setter Property=\"Height\" Value=\"50\"/></Style>\n"),
            "App.xaml", &root, &error))
            << error;
        XRPtr<IXRResourceDictionary> loaded;
        ASSERT_EQ(LoadXamlResourceDictionary(root, &appContext, &loaded), S_OK) << appContext.error;
        app = loaded;
    }
    XamlSetApplicationResources(app.Get());
    auto object = Load(Wrap("StackPanel", "",
                            "<Button x:Name=\"a\" Style=\"{StaticResource Button_DarkTheme}\" Width=\"80\"/>\n"),
                       &context);
    XRPtr<IXRButton> button;
    ASSERT_EQ(static_cast<IXRFrameworkElement*>(object.Get())->FindName("a", &button), S_OK);
    EXPECT_FLOAT_EQ(button->width, 80) << "the element's own attribute wins, whatever its place";
    EXPECT_FLOAT_EQ(button->height, 50);
    EXPECT_FLOAT_EQ(*button->textStyle.fontSize, 18) << "the base style's setter";
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(button->textStyle.foreground.Get())->color, 0xFF0000FFu);
}

TEST_F(XamlLoader, LocalResourcesAndPropertyElementContent) {
    auto object = Load(Wrap("UserControl", "",
                            "<UserControl.Resources><SolidColorBrush x:Key=\"Red\" Color=\"Red\"/>"
                            "</UserControl.Resources>\n"
                            "<Button x:Name=\"btnIcon\">\n"
                            "  <Button.Content><Grid><Image Source=\"Images/start.png\"/>"
                            "<TextBlock Text=\"Start\" Foreground=\"{StaticResource Red}\"/></Grid></Button.Content>\n"
                            "</Button>\n"),
                       &context);
    XRPtr<IXRButton> button;
    ASSERT_EQ(static_cast<IXRFrameworkElement*>(object.Get())->FindName("btnIcon", &button), S_OK);
    XRValue content;
    button->GetContent(&content);
    ASSERT_EQ(content.type, XRValueType_Object);
    XRPtr<IXRGrid> grid;
    ASSERT_EQ(XRQuery(content.object.Get(), &grid), S_OK);
    ASSERT_EQ(grid->Children().Count(), 2);
    XRPtr<IXRTextBlock> caption;
    ASSERT_EQ(grid->Children().GetItem(1, &caption), S_OK);
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(caption->textStyle.foreground.Get())->color, 0xFFFF0000u);
    XRPtr<IXRImage> image;
    ASSERT_EQ(grid->Children().GetItem(0, &image), S_OK);
    EXPECT_EQ(static_cast<IXRBitmapImage*>(image->source.Get())->uriSource, "Images/start.png");
}

TEST_F(XamlLoader, UserControlsNamedInMarkupKeepTheirOwnScope) {
    // The control's own markup, loaded into the element the factory makes.
    context.createUserControl = [](const std::string& name, IXRUIElement** out) {
        if (name != "Status") return E_FAIL;
        auto control = XRMake<IXRUserControl>();
        XamlLoadContext inner;
        inner.sourceName = "Status.xaml";
        XamlNode root;
        std::string error;
        if (!ParseXamlMarkup(Wrap("UserControl", "", "<Grid><TextBlock x:Name=\"txtClock\"/></Grid>"), "Status.xaml",
                             &root, &error))
            return E_FAIL;
        HRESULT hr = LoadXamlIntoControl(root, control.Get(), &inner);
        if (FAILED(hr)) return hr;
        *out = control.Detach();
        return S_OK;
    };
    auto object = Load(Wrap("Grid", "", "<QES:Status x:Name=\"usrStatus\"/><TextBlock x:Name=\"txtClock\"/>\n"),
                       &context);
    auto* page = static_cast<IXRFrameworkElement*>(object.Get());
    XRPtr<IXRUserControl> status;
    ASSERT_EQ(page->FindName("usrStatus", &status), S_OK);
    XRPtr<IXRTextBlock> pageClock, statusClock;
    ASSERT_EQ(page->FindName("txtClock", &pageClock), S_OK);
    ASSERT_EQ(status->FindName("txtClock", &statusClock), S_OK);
    EXPECT_NE(pageClock.Get(), statusClock.Get()) << "the same name in two scopes names two elements";
    EXPECT_EQ(pageClock->Parent(), page);
}

struct BadMarkup {
    const char* body;
    const char* message;
};

TEST_F(XamlLoader, FaultsNameTheFileAndLine) {
    const BadMarkup cases[] = {
        {"<TextBlock x:Name=\"a\"/>\n<TextBlock x:Name=\"a\"/>\n", "test.xaml:3: duplicate x:Name 'a' (first at line 2)"},
        {"<Rectangle Fill=\"{StaticResource Nope}\"/>\n", "test.xaml:2: no resource named 'Nope'"},
        {"<Rectangle Width=\"wide\"/>\n", "test.xaml:2: bad value 'wide' for attribute 'Width'"},
        {"<QES:Bargraph/>\n", "test.xaml:2: no user control 'Bargraph'"},
        {"<Border><TextBlock/><TextBlock/></Border>\n", "test.xaml:2: Border cannot hold TextBlock"},
    };
    for (const BadMarkup& c : cases) {
        XamlLoadContext local;
        local.sourceName = "test.xaml";
        XRPtr<IXRDependencyObject> object;
        EXPECT_EQ(LoadXamlText(Wrap("Grid", "", c.body), &local, &object), E_FAIL) << c.body;
        EXPECT_EQ(local.error, c.message) << c.body;
        EXPECT_FALSE(object);
    }
}

TEST_F(XamlLoader, NamesLeaveTheScopeWithTheirElement) {
    auto object = Load(Wrap("Grid", "", "<TextBlock x:Name=\"txtGone\"/>\n"), &context);
    auto* grid = static_cast<IXRGrid*>(object.Get());
    grid->Children().Clear();
    XRPtr<IXRDependencyObject> found;
    EXPECT_EQ(grid->FindName("txtGone", &found), E_FAIL) << "a destroyed element is never handed out";
}

}  // namespace
