// Markup in, live objects out: properties, resources and styles, names in
// their own scopes, user controls named in markup.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/xaml/xaml_loader.h"
#include "platform/xaml/xaml_markup.h"

namespace {

// Checks the XAML loader by feeding it small pages of markup and then reading the fields of the
// live objects it hands back. Most tests wrap a body in a root element that carries the namespace
// declarations, load it through a context, and look elements up with FindName. That context gives
// the source name used in messages, receives the error text, holds the name scope that its loads
// share, and can supply a factory for user controls. Application resources live outside any
// context, so the fixture clears them around each of its tests. The factory test at the lower end
// skips markup and makes objects straight from type names.
const char kNs[] =
    "xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
    "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\" xmlns:QES=\"clr-namespace:QES\"";

std::string Wrap(const std::string& root, const std::string& attributes, const std::string& body) {
    return "<" + root + " " + kNs + " " + attributes + ">\n" + body + "</" + root + ">\n";
}

// A failed load is recorded with the context's message, but the caller still gets the pointer
// back, which may then be null. EXPECT is used because ASSERT cannot return from a function that
// yields a value. The context is passed in so that a test can load twice into one scope or look at
// the scope afterwards.
XRPtr<IXRDependencyObject> Load(const std::string& text, XamlLoadContext* context) {
    XRPtr<IXRDependencyObject> object;
    HRESULT hr = LoadXamlText(text, context, &object);
    EXPECT_EQ(hr, S_OK) << context->error;
    return object;
}

class XamlLoader : public ::testing::Test {
protected:
    // The dictionary is cleared here as well as in TearDown, so a StaticResource lookup cannot be
    // answered by something set outside this fixture.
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
    // The unit tells the three length forms apart: a plain 40 is pixels, while Auto and * have
    // units of their own.
    EXPECT_EQ(grid->rowDefinitions->items[0]->height.unit, XRGridUnitType_Pixel);
    EXPECT_EQ(grid->columnDefinitions->items[0]->width.unit, XRGridUnitType_Auto);
    // The row and column definitions are property elements, so they must not be counted here: only
    // the TextBlock and the Button are children.
    ASSERT_EQ(grid->Children().Count(), 2);
    XRPtr<IXRButton> button;
    ASSERT_EQ(grid->FindName("btnOk", &button), S_OK);
    int index = -1;
    grid->Children().IndexOf(button.Get(), &index);
    EXPECT_EQ(index, 1) << "children keep the order of the markup";
    EXPECT_EQ(button->gridRow, 1);
    EXPECT_FALSE(button->isEnabled);
    XRPtr<IXRTextBlock> title;
    // The search starts at the button, which is a sibling of the title and not its parent, so it
    // has to go through the shared scope and not down the tree.
    ASSERT_EQ(button->FindName("txtTitle", &title), S_OK) << "any element finds names of its scope";
    EXPECT_EQ(title->text, u"Voie A1");
    // A name that exists but has another type gives E_NOINTERFACE, and a name that is not there
    // gives E_FAIL. Callers can tell the two apart, so the codes must stay distinct.
    XRPtr<IXRButton> wrongType;
    EXPECT_EQ(grid->FindName("txtTitle", &wrongType), E_NOINTERFACE);
    XRPtr<IXRDependencyObject> missing;
    EXPECT_EQ(grid->FindName("nothing", &missing), E_FAIL);
    auto* background = dynamic_cast<IXRSolidColorBrush*>(grid->background.Get());
    ASSERT_NE(background, nullptr);
    // Colours are packed as alpha, red, green, blue from the top byte down, so #FF202020 reads the
    // same in hex.
    EXPECT_EQ(background->color, 0xFF202020u);
}

TEST_F(XamlLoader, StylesApplyFirstAndLocalValuesWin) {
    // Declared outside the block so that the dictionary outlives the context and the node tree it
    // was loaded from. The styles and brushes must work without either.
    auto app = XRMake<IXRResourceDictionary>();
    {
        XamlLoadContext appContext;
        appContext.sourceName = "App.xaml";
        XamlNode root;
        std::string error;
        // A dictionary is loaded in two steps: the text becomes a node tree, and
        // LoadXamlResourceDictionary then builds the resources from it. Base comes before the
        // style that is based on it, and the brush before the setter that refers to it.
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
    // This must come before the load below, because the page itself defines no Button_DarkTheme
    // and the reference is resolved while the page loads.
    XamlSetApplicationResources(app.Get());
    auto object = Load(Wrap("StackPanel", "",
                            "<Button x:Name=\"a\" Style=\"{StaticResource Button_DarkTheme}\" Width=\"80\"/>\n"),
                       &context);
    XRPtr<IXRButton> button;
    ASSERT_EQ(static_cast<IXRFrameworkElement*>(object.Get())->FindName("a", &button), S_OK);
    // The style sets Width to 120 and the attribute sets it to 80, so 80 shows that the style was
    // applied underneath. Height has no attribute and keeps the style's 50.
    EXPECT_FLOAT_EQ(button->width, 80) << "the element's own attribute wins, whatever its place";
    EXPECT_FLOAT_EQ(button->height, 50);
    EXPECT_FLOAT_EQ(*button->textStyle.fontSize, 18) << "the base style's setter";
    // The brush arrives by two steps: BasedOn leads to Base, and Base's Foreground setter refers
    // to BorderBrushBlue in the same dictionary.
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(button->textStyle.foreground.Get())->color, 0xFF0000FFu);
}

TEST_F(XamlLoader, LocalResourcesAndPropertyElementContent) {
    // The brush is declared on the root but used three levels down, inside the button's content,
    // so the lookup has to climb from the TextBlock out to the UserControl's resources.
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
    // The value is tagged, and its object may be read only once the tag says it holds one. Content
    // given as plain text would not pass here.
    ASSERT_EQ(content.type, XRValueType_Object);
    XRPtr<IXRGrid> grid;
    ASSERT_EQ(XRQuery(content.object.Get(), &grid), S_OK);
    ASSERT_EQ(grid->Children().Count(), 2);
    XRPtr<IXRTextBlock> caption;
    ASSERT_EQ(grid->Children().GetItem(1, &caption), S_OK);
    // The colour name Red carries no alpha and comes out fully opaque.
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(caption->textStyle.foreground.Get())->color, 0xFFFF0000u);
    XRPtr<IXRImage> image;
    ASSERT_EQ(grid->Children().GetItem(0, &image), S_OK);
    // The path is kept just as the markup wrote it, not joined to a folder.
    EXPECT_EQ(static_cast<IXRBitmapImage*>(image->source.Get())->uriSource, "Images/start.png");
}

TEST_F(XamlLoader, UserControlsNamedInMarkupKeepTheirOwnScope) {
    // The control's own markup, loaded into the element the factory makes.
    context.createUserControl = [](const std::string& name, IXRUIElement** out) {
        if (name != "Status") return E_FAIL;
        auto control = XRMake<IXRUserControl>();
        // A context of its own gives the control a scope of its own. Sharing the page's context
        // would put both txtClock elements in one scope, which is a duplicate name fault.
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
    // The control's x:Name is written in the page, so it belongs to the page's scope, although
    // names inside the control do not.
    ASSERT_EQ(page->FindName("usrStatus", &status), S_OK);
    XRPtr<IXRTextBlock> pageClock, statusClock;
    ASSERT_EQ(page->FindName("txtClock", &pageClock), S_OK);
    // The same lookup started from the control finds the inner clock, so the starting element
    // decides which scope is searched.
    ASSERT_EQ(status->FindName("txtClock", &statusClock), S_OK);
    EXPECT_NE(pageClock.Get(), statusClock.Get()) << "the same name in two scopes names two elements";
    EXPECT_EQ(pageClock->Parent(), page);
}

// The body goes inside a Grid, and the message is the whole error text expected for it, with file
// and line in front.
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
        // Values that only resemble a form the loader takes.
        {"<Rectangle Fill=\"{StaticResource}\"/>\n", "test.xaml:2: bad value '{StaticResource}' for attribute 'Fill'"},
        {"<Rectangle Fill=\"{StaticResource   }\"/>\n",
         "test.xaml:2: bad value '{StaticResource   }' for attribute 'Fill'"},
        {"<Rectangle Widths=\"3\"/>\n", "test.xaml:2: unknown attribute 'Widths' on <Rectangle>"},
        {"<ListBox SelectedIndex=\"2\"><ListBoxItem/></ListBox>\n", "test.xaml:2: SelectedIndex past the items"},
    };
    for (const BadMarkup& c : cases) {
        // A new context for each case keeps the names and the error of one failed load out of the
        // next.
        XamlLoadContext local;
        local.sourceName = "test.xaml";
        XRPtr<IXRDependencyObject> object;
        EXPECT_EQ(LoadXamlText(Wrap("Grid", "", c.body), &local, &object), E_FAIL) << c.body;
        // The text is compared whole, so a change of wording in the loader has to be made in this
        // table too.
        EXPECT_EQ(local.error, c.message) << c.body;
        // A fault anywhere in the body means no object at all, not a Grid holding whatever was
        // read before it.
        EXPECT_FALSE(object);
    }
}

TEST_F(XamlLoader, NamesLeaveTheScopeWithTheirElement) {
    auto object = Load(Wrap("Grid", "", "<TextBlock x:Name=\"txtGone\"/>\n"), &context);
    auto* grid = static_cast<IXRGrid*>(object.Get());
    // The test holds no pointer to the TextBlock, so clearing the children destroys it. The
    // context still holds the scope, so the name has to go with the element and not with the
    // scope.
    grid->Children().Clear();
    XRPtr<IXRDependencyObject> found;
    EXPECT_EQ(grid->FindName("txtGone", &found), E_FAIL) << "a destroyed element is never handed out";
}

// A root that goes ends its names with it only when no one else holds its
// scope: two roots of one load share it, and an element kept past its root
// goes later without touching the ended scope.
TEST_F(XamlLoader, ARootThatGoesLeavesTheNamesOfAScopeStillHeld) {
    auto first = Load(Wrap("Grid", "", "<TextBlock x:Name=\"txtFirst\"/>\n"), &context);
    auto second = Load(Wrap("Grid", "", "<Border><TextBlock x:Name=\"txtSecond\"/></Border>\n"), &context);
    auto* secondGrid = static_cast<IXRGrid*>(second.Get());
    // Both loads went through one context, so the second root must hold the very scope the context
    // does.
    ASSERT_EQ(secondGrid->OwnNameScope(), context.scope);
    context.scope.reset();  // the two roots hold the scope now
    XRPtr<IXRTextBlock> kept;
    ASSERT_EQ(static_cast<IXRGrid*>(first.Get())->FindName("txtFirst", &kept), S_OK);
    // The first grid is destroyed here, but its TextBlock lives on through kept. The scope
    // survives because the second root still holds it.
    first = nullptr;
    XRPtr<IXRTextBlock> text;
    EXPECT_EQ(secondGrid->FindName("txtSecond", &text), S_OK) << "the other root's names stay";
    EXPECT_EQ(secondGrid->FindName("txtFirst", &text), S_OK) << "a kept element stays found until it goes";
    kept = nullptr;
    // The lookup above left a reference to the same element in text, so dropping kept is not
    // enough by itself. The expected E_FAIL rests on &text letting go of that reference before the
    // search starts.
    EXPECT_EQ(secondGrid->FindName("txtFirst", &text), E_FAIL);
    // The last holder goes, then an element it held past it.
    ASSERT_EQ(secondGrid->FindName("txtSecond", &kept), S_OK);
    second = nullptr;
    // The Border that held the TextBlock went with the second root, so the surviving child must
    // have its parent pointer cleared and not left dangling.
    EXPECT_EQ(kept->Parent(), nullptr);
    // The element is destroyed after its scope has ended, so its clean-up must cope with having no
    // scope to leave.
    kept = nullptr;
}

// Each element type by its markup name, and nothing for a name that only
// resembles one.
TEST(XamlFactory, EachTypeNameMakesItsOwnTypeAndNoOtherNameMakesAny) {
    const std::vector<std::string> names = XamlObjectTypeNames();
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        XRPtr<IXRDependencyObject> made = CreateXamlObject(name);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(made->TypeName(), name.c_str());
        // Flipping bit 0x20 switches the case of an ASCII letter: 'G' is 0x47 and becomes 0x67,
        // 'g'. This needs type names that begin with such a letter.
        const std::string otherCase = static_cast<char>(name[0] ^ 0x20) + name.substr(1);
        // For Grid the near names are "Gri", "Grids", " Grid" and "grid". A new type whose name is
        // another's plus an s, or short of its last letter, would fail here and need a change to
        // this list.
        for (const std::string& near : {name.substr(0, name.size() - 1), name + "s", " " + name, otherCase})
            EXPECT_FALSE(CreateXamlObject(near)) << "'" << near << "'";
    }
    EXPECT_FALSE(CreateXamlObject(""));
}

// Attributes as written in pages: each case loads one grid and checks what
// the markup asked for.
TEST_F(XamlLoader, AttributesTakeWhatTheirNamesAndValuesSay) {
    // The check returns void so that ASSERT can be used inside it; a failed ASSERT leaves that
    // check alone, and the loop goes on to the next case.
    struct Case {
        const char* what;
        const char* attributes;
        const char* body;
        std::function<void(IXRGrid*)> check;
    };
    const Case cases[] = {
        {"a resource key with blanks around it", "",
         "<Grid.Resources><SolidColorBrush x:Key=\"Red\" Color=\"#FFFF0000\"/></Grid.Resources>"
         "<Rectangle x:Name=\"r\" Fill=\"{StaticResource   Red  }\"/>\n",
         [](IXRGrid* g) {
             XRPtr<IXRRectangle> r;
             ASSERT_EQ(g->FindName("r", &r), S_OK);
             auto* fill = dynamic_cast<IXRSolidColorBrush*>(r->fill.Get());
             ASSERT_NE(fill, nullptr);
             EXPECT_EQ(fill->color, 0xFFFF0000u);
         }},
        {"designer attributes are passed over", "mc:Ignorable=\"d\" d:DesignWidth=\"1024\" x:Class=\"QES580.Page\"",
         "<TextBlock x:Name=\"t\" d:Text=\"sample\" Text=\"live\"/>\n",
         [](IXRGrid* g) {
             XRPtr<IXRTextBlock> t;
             ASSERT_EQ(g->FindName("t", &t), S_OK);
             // Both d:Text and Text are present, so a loader that dropped the prefix could end up
             // with "sample".
             EXPECT_EQ(t->text, u"live");
             // NaN stands for a width that was not set, and it equals nothing, itself included,
             // hence isnan. A d:DesignWidth taken as Width would give 1024.
             EXPECT_TRUE(std::isnan(g->width));
         }},
        {"names of either form, attached places and spans", "Name=\"outer\"",
         "<Border x:Name=\"b\" Grid.Row=\"2\" Grid.Column=\"3\" Grid.RowSpan=\"2\" Grid.ColumnSpan=\"4\"/>\n",
         [](IXRGrid* g) {
             XRPtr<IXRGrid> outer;
             // A plain Name registers just as x:Name does, and the root can be found by a search
             // that starts at itself.
             EXPECT_EQ(g->FindName("outer", &outer), S_OK);
             XRPtr<IXRBorder> b;
             ASSERT_EQ(g->FindName("b", &b), S_OK);
             EXPECT_EQ(b->gridRow, 2);
             EXPECT_EQ(b->gridColumn, 3);
             EXPECT_EQ(b->gridRowSpan, 2);
             EXPECT_EQ(b->gridColumnSpan, 4);
         }},
        {"a list box's selection given before its items", "",
         "<ListBox x:Name=\"l\" SelectedIndex=\"1\"><ListBoxItem Content=\"a\"/><ListBoxItem Content=\"b\"/>"
         "</ListBox>\n",
         [](IXRGrid* g) {
             XRPtr<IXRListBox> l;
             ASSERT_EQ(g->FindName("l", &l), S_OK);
             // The attribute is read when the list is still empty, so the index can be judged only
             // after the items are in: 1 fits two items, while the faults table has 2 refused for
             // one item.
             EXPECT_EQ(l->selectedIndex, 1);
         }},
        {"enumerations and numbers", "",
         "<TextBlock x:Name=\"t\" HorizontalAlignment=\"Right\" VerticalAlignment=\"Bottom\" TextAlignment=\"Center\" "
         "FontWeight=\"Bold\" FontSize=\"13.5\" Visibility=\"Collapsed\" Opacity=\"0.25\"/>\n",
         [](IXRGrid* g) {
             XRPtr<IXRTextBlock> t;
             ASSERT_EQ(g->FindName("t", &t), S_OK);
             EXPECT_EQ(t->horizontalAlignment, XRHorizontalAlignment_Right);
             EXPECT_EQ(t->verticalAlignment, XRVerticalAlignment_Bottom);
             EXPECT_EQ(t->textAlignment, XRTextAlignment_Center);
             EXPECT_EQ(t->textStyle.fontWeight, 700);
             // Comparing with an optional checks both that a size was set and what it is. 13.5 has
             // an exact binary form, so plain equality holds.
             EXPECT_EQ(t->textStyle.fontSize, std::optional<float>(13.5f));
             EXPECT_EQ(t->visibility, XRVisibility_Collapsed);
             EXPECT_FLOAT_EQ(t->opacity, 0.25f);
         }},
    };
    for (const Case& c : cases) {
        XamlLoadContext local;
        local.sourceName = "test.xaml";
        XRPtr<IXRDependencyObject> object;
        ASSERT_EQ(LoadXamlText(Wrap("Grid", c.attributes, c.body), &local, &object), S_OK)
            << c.what << ": " << local.error;
        auto* grid = dynamic_cast<IXRGrid*>(object.Get());
        ASSERT_NE(grid, nullptr) << c.what;
        // The checks do not know which case they serve, so the trace adds its label to failures
        // reported from inside them.
        SCOPED_TRACE(c.what);
        c.check(grid);
    }
}

}  // namespace
