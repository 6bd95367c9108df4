// Markup compiled for building builds what the walk of its parsed tree
// builds: every markup source of the program both ways, compared object by
// object, name by name and pixel by pixel; the same errors at the same
// lines; brushes of their own on every build.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_loader.h"
#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_render.h"
#include "platform/xaml/xaml_resource.h"

namespace {

// Loads each piece of markup by two routes, from its parsed tree and from its compiled form, and
// requires the same outcome. Text passes through Parse and CompileXamlMarkup once; Build then
// loads either form into a new control with a context of its own, so the routes differ only in the
// type handed to the loader. Dump turns a loaded tree and its name scope into text, and Painted
// turns it into pixels. Application resources are global state that the loads share, so they have
// to be set before the pages that use them are built, and the fixture clears them around each
// test.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

// The markup-settable state of a tree, in visual order. Objects that the
// tree holds in more than one place (shared brushes, styles) are numbered
// by their first appearance, so that sharing shows as well as values.
class Dump {
public:
    // Serves one tree only: the text and the numbering both accumulate in the object, so each tree
    // needs a new Dump. The names come after the elements, so a name's number points back to a
    // line already written; a named object that the walk did not meet gets a new number here.
    std::string Of(IXRUIElement* root, const XRNameScope& scope) {
        Element(root, 0);
        // Sorted by name, so that the order in which a scope iterates its names cannot make two
        // equal trees dump differently.
        const std::map<std::string, IXRDependencyObject*> sorted(scope.names.begin(), scope.names.end());
        for (const auto& [name, object] : sorted) out_ << "name " << name << " -> #" << Id(object) << "\n";
        return out_.str();
    }

private:
    // Numbers go by address, which holds only while the dumped objects stay alive: an address
    // freed and reused during the walk would bring back the old number.
    int Id(const void* object) {
        if (!object) return -1;
        // The size is taken before the insertion, so the first object gets 0 and the next 1. For
        // an address already present emplace changes nothing and returns the existing entry, so
        // its first number is given again.
        return ids_.emplace(object, static_cast<int>(ids_.size())).first->second;
    }
    static std::string Utf8(const std::u16string& text) {
        std::string out;
        for (char16_t c : text) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
        return out;
    }
    // Writes the identity before the value. Two elements that share one red brush both show, say,
    // #5, while two separate red brushes show #5 and #6, so a route that shares where the other
    // copies is caught even though the colours agree.
    void Brush(const char* what, const IXRBrush* brush) {
        out_ << " " << what << "=";
        if (!brush) {
            out_ << "none";
            return;
        }
        out_ << "#" << Id(brush) << ":" << brush->TypeName() << "/" << brush->opacity;
        // The hex flag stays set on a stream until it is changed, so dec has to follow each
        // colour; otherwise the object numbers and enum values written later would turn
        // hexadecimal.
        if (auto* solid = dynamic_cast<const IXRSolidColorBrush*>(brush))
            out_ << "/" << std::hex << solid->color << std::dec;
        if (auto* linear = dynamic_cast<const IXRLinearGradientBrush*>(brush)) {
            out_ << "/" << linear->startPoint.x << "," << linear->startPoint.y << "-" << linear->endPoint.x << ","
                 << linear->endPoint.y;
            for (const auto& stop : linear->stops)
                out_ << "/" << std::hex << stop->color << std::dec << "@" << stop->offset;
        }
    }
    void Thickness(const char* what, const XRThickness& t) {
        out_ << " " << what << "=" << t.left << "," << t.top << "," << t.right << "," << t.bottom;
    }
    // An unset size or weight prints as -1 and an unset family as a dash, so a value that one
    // route leaves unset and the other sets to a real one shows as a difference.
    void TextStyle(const XRTextStyle& s) {
        out_ << " font=" << s.fontSize.value_or(-1) << "/" << s.fontWeight.value_or(-1) << "/"
             << s.fontFamily.value_or("-") << "/" << s.italic.value_or(false);
        Brush("foreground", s.foreground.Get());
    }
    // Writes one line per element, parent before children. The casts below are independent tests
    // and not a chain of alternatives, so an element adds the part of every listed class it
    // derives from. A property added to a class is compared only once it is written here too.
    void Element(IXRUIElement* e, int depth) {
        out_ << std::string(depth, ' ') << "#" << Id(e) << " " << e->TypeName() << " vis=" << e->visibility
             << " opacity=" << e->opacity << " hit=" << e->isHitTestVisible << " origin=" << e->renderTransformOrigin.x
             << "," << e->renderTransformOrigin.y;
        if (auto* f = dynamic_cast<IXRFrameworkElement*>(e)) {
            // The style is given by its number alone, with -1 for none, and the resources by their
            // count, where a missing dictionary prints 0 just as an empty one does.
            out_ << " name=" << f->Name() << " size=" << f->width << "x" << f->height << " min=" << f->minWidth << "x"
                 << f->minHeight << " max=" << f->maxWidth << "x" << f->maxHeight << " align=" << f->horizontalAlignment
                 << "," << f->verticalAlignment << " grid=" << f->gridRow << "," << f->gridColumn << ","
                 << f->gridRowSpan << "," << f->gridColumnSpan << " canvas=" << f->canvasLeft << ","
                 << f->canvasTop << "," << f->canvasZIndex << " tag=" << Utf8(f->tag) << " style=#"
                 << Id(f->style.Get()) << " resources=" << (f->resources ? f->resources->entries.size() : 0);
            Thickness("margin", f->margin);
        }
        if (auto* p = dynamic_cast<IXRPanel*>(e)) Brush("background", p->background.Get());
        if (auto* s = dynamic_cast<IXRStackPanel*>(e)) out_ << " orientation=" << s->orientation;
        if (auto* g = dynamic_cast<IXRGrid*>(e)) {
            for (const auto& row : g->rowDefinitions->items)
                out_ << " row=" << row->height.value << "/" << row->height.unit << "/" << row->minHeight << "/"
                     << row->maxHeight;
            for (const auto& column : g->columnDefinitions->items)
                out_ << " column=" << column->width.value << "/" << column->width.unit << "/" << column->minWidth
                     << "/" << column->maxWidth;
        }
        if (auto* b = dynamic_cast<IXRBorder*>(e)) {
            Brush("background", b->background.Get());
            Brush("border", b->borderBrush.Get());
            Thickness("thickness", b->borderThickness);
            Thickness("padding", b->padding);
            out_ << " corners=" << b->cornerRadius.topLeft << "," << b->cornerRadius.topRight << ","
                 << b->cornerRadius.bottomRight << "," << b->cornerRadius.bottomLeft;
        }
        if (auto* t = dynamic_cast<IXRTextBlock*>(e)) {
            out_ << " text=" << Utf8(t->text) << " textAlign=" << t->textAlignment << " wrap=" << t->textWrapping
                 << " lineHeight=" << t->lineHeight;
            TextStyle(t->textStyle);
            Thickness("padding", t->padding);
        }
        if (auto* c = dynamic_cast<IXRControl*>(e)) {
            out_ << " enabled=" << c->isEnabled << " content=" << c->horizontalContentAlignment << ","
                 << c->verticalContentAlignment << " tab=" << c->isTabStop << "/" << c->tabIndex;
            TextStyle(c->textStyle);
            Brush("background", c->background.Get());
            Brush("border", c->borderBrush.Get());
            Thickness("thickness", c->borderThickness);
            Thickness("padding", c->padding);
        }
        if (auto* c = dynamic_cast<IXRContentControl*>(e)) out_ << " contentIsText=" << c->contentIsText;
        if (auto* b = dynamic_cast<IXRButtonBase*>(e)) out_ << " click=" << b->clickMode;
        // Three states have to stay apart: unset prints -1, unchecked 0 and checked 1.
        if (auto* t = dynamic_cast<IXRToggleButton*>(e))
            out_ << " checked=" << (t->isChecked ? static_cast<int>(*t->isChecked) : -1);
        if (auto* r = dynamic_cast<IXRRadioButton*>(e)) out_ << " group=" << r->groupName;
        if (auto* r = dynamic_cast<IXRRangeBase*>(e))
            out_ << " range=" << r->minimum << "/" << r->maximum << "/" << r->value;
        if (auto* l = dynamic_cast<IXRListBox*>(e)) out_ << " selected=" << l->selectedIndex;
        if (auto* i = dynamic_cast<IXRImage*>(e)) {
            out_ << " stretch=" << i->stretch;
            // Only a bitmap source has an address to write; an image with no source, or with one
            // of another kind, ends after its stretch.
            if (auto* bitmap = dynamic_cast<IXRBitmapImage*>(i->source.Get())) out_ << " source=" << bitmap->uriSource;
        }
        if (auto* s = dynamic_cast<IXRShape*>(e)) {
            Brush("fill", s->fill.Get());
            Brush("stroke", s->stroke.Get());
            out_ << " strokeThickness=" << s->strokeThickness << " stretch=" << s->stretch;
            if (s->strokeDashArray)
                for (float dash : s->strokeDashArray->values) out_ << " dash=" << dash;
        }
        if (auto* r = dynamic_cast<IXRRectangle*>(e)) out_ << " radius=" << r->radiusX << "," << r->radiusY;
        if (auto* p = dynamic_cast<IXRPolyline*>(e); p && p->points)
            for (const XRPoint& point : p->points->points) out_ << " point=" << point.x << "," << point.y;
        out_ << "\n";
        // The children follow once the parent's line is complete, each indented one space deeper.
        // The indent tells nesting from sequence: a second element inside the first and one beside
        // it would otherwise give the same lines.
        for (int i = 0; i < e->VisualChildCount(); ++i) Element(e->VisualChild(i), depth + 1);
    }

    std::ostringstream out_;
    std::map<const void*, int> ids_;
};

// The pixels of a tree laid out and painted on a screen of its own.
std::vector<uint32_t> Painted(IXRUIElement* root) {
    // Layout has to run before rendering, since it gives the elements their places within the 800
    // by 480 screen.
    XamlLayoutTree(root, {0, 0, kScreenWidth, kScreenHeight});
    PaintCanvas canvas(kScreenWidth, kScreenHeight);
    XamlRenderTree(root, canvas);
    canvas.Flush();
    std::vector<uint32_t> pixels;
    pixels.reserve(kScreenWidth * kScreenHeight);
    // Row by row, so the pixel at x, y lands at index y * 800 + x: x 3, y 2 is entry 1603 of
    // 384000. Both routes use this order, which lets the two vectors be compared directly.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) pixels.push_back(canvas.PixelAt(x, y));
    return pixels;
}

// Keeps the context together with the control, because the tests read the name scope and the error
// text from it after the load. The result starts as a failure, so an object that was never loaded
// cannot pass for a good one.
struct Built {
    XRPtr<IXRUserControl> control;
    XamlLoadContext context;
    HRESULT result = E_FAIL;
};

// A user control named in markup stands as a plain control: its own
// markup is a source of its own, compared on its own.
void Prepare(XamlLoadContext* context, const std::string& sourceName) {
    context->sourceName = sourceName;
    // Ignores the class name and makes a plain control for each. Detach gives up the smart
    // pointer's reference to the loader; with Get, the temporary would release the control at the
    // end of the statement and leave a dangling pointer.
    context->createUserControl = [](const std::string&, IXRUIElement** element) {
        *element = XRMake<IXRUserControl>().Detach();
        return S_OK;
    };
}

// markup: the parsed tree (walked) or the compiled form.
template <class Markup>
std::unique_ptr<Built> Build(const Markup& markup, const std::string& sourceName) {
    // On the heap, so the address of the context given to the load stays the same after the result
    // is returned to the caller.
    auto built = std::make_unique<Built>();
    Prepare(&built->context, sourceName);
    built->control = XRMake<IXRUserControl>();
    // The type of the markup selects the overload, and with it the route. A failure is only
    // recorded, not asserted, since the fault tests expect one.
    built->result = LoadXamlIntoControl(markup, built->control.Get(), &built->context);
    return built;
}

// Returns a tree even when parsing fails, so callers get no null; the failure is recorded by an
// EXPECT, as the fatal ASSERT forms work only in functions returning void. The tree is shared
// because the compiled markup is made from it and gives it back through XamlCompiledTree.
std::shared_ptr<const XamlNode> Parse(const std::string& text, const std::string& sourceName) {
    auto tree = std::make_shared<XamlNode>();
    std::string error;
    EXPECT_TRUE(ParseXamlMarkup(text, sourceName, tree.get(), &error)) << error;
    return tree;
}

class CompiledMarkup : public ::testing::Test {
protected:
    // Cleared on both sides: a test starts without resources left by an earlier one, and TearDown
    // still runs when a failed ASSERT leaves the test body early.
    void SetUp() override { XamlSetApplicationResources(nullptr); }
    void TearDown() override { XamlSetApplicationResources(nullptr); }
};

// Takes the markup from the resource table linked into the test, so a page added there is compared
// without a change here.
TEST_F(CompiledMarkup, EveryMarkupSourceBuildsTheSameTreeAsTheWalkOfItsParsedTree) {
    // The application's resources first: the pages refer to them.
    const XamlResourceEntry* app = FindXamlResourceByName(kXamlMarkupType, "App");
    ASSERT_NE(app, nullptr);
    std::string text, error;
    ASSERT_TRUE(UnpackXamlResource(app->data, app->size, &text, &error)) << error;
    XamlLoadContext appContext;
    appContext.sourceName = "App.xaml";
    XRPtr<IXRResourceDictionary> resources;
    // The parsed tree is a temporary that lasts until the end of this statement, long enough for
    // the whole load.
    ASSERT_EQ(LoadXamlResourceDictionary(*Parse(text, "App.xaml"), &appContext, &resources), S_OK) << appContext.error;
    XamlSetApplicationResources(resources.Get());

    int compared = 0;
    // The table's length is not asked for: the loop ends at the first index for which
    // XamlResourceAt gives null.
    for (size_t i = 0; const XamlResourceEntry* entry = XamlResourceAt(i); ++i) {
        // App is left out because it is a resource dictionary, loaded above, and not the markup of
        // a control.
        if (std::strcmp(entry->type, kXamlMarkupType) != 0 || entry == app) continue;
        const std::string sourceName = std::string(entry->name) + ".xaml";
        SCOPED_TRACE(sourceName);
        ASSERT_TRUE(UnpackXamlResource(entry->data, entry->size, &text, &error)) << error;
        std::shared_ptr<const XamlCompiledMarkup> markup = CompileXamlMarkup(Parse(text, sourceName));
        ASSERT_NE(markup, nullptr);
        // The walked tree comes out of the compiled markup itself, so both builds start from one
        // parse and a difference can only arise in the building.
        auto walked = Build(XamlCompiledTree(*markup), sourceName);
        auto compiled = Build(*markup, sourceName);
        ASSERT_EQ(walked->result, S_OK) << walked->context.error;
        ASSERT_EQ(compiled->result, S_OK) << compiled->context.error;
        // A new Dump for each side starts both numberings at 0. The addresses differ between the
        // two builds, but equal trees meet their objects in the same order and so get the same
        // numbers.
        const std::string expected = Dump().Of(walked->control.Get(), *walked->context.scope);
        const std::string actual = Dump().Of(compiled->control.Get(), *compiled->context.scope);
        ASSERT_EQ(actual, expected);
        // Compared inside EXPECT_TRUE so that a mismatch reports a short phrase and not the
        // contents of two pixel vectors. It is reached only when the dumps agree, so a failure
        // here points at state that the dump does not write.
        EXPECT_TRUE(Painted(compiled->control.Get()) == Painted(walked->control.Get())) << "pixels differ";
        ++compared;
    }
    // Guards against passing with nothing compared: an empty or badly filtered table would run the
    // loop without a single failure. At least 41 sources have to get this far.
    EXPECT_GT(compared, 40) << "the program's markup sources";
}

// Markup with one fault each, loaded both ways: the same first error, at
// the line of the fault.
struct Fault {
    const char* body;
    const char* where;  // ":LINE: " of the fault
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in that base a second time.
class CompiledMarkupFault : public CompiledMarkup, public ::testing::WithParamInterface<Fault> {};

// The faults are in meaning, not in syntax: Parse still expects success, and the error appears
// only when a form is loaded.
TEST_P(CompiledMarkupFault, GivesTheErrorOfTheWalkAtTheSameLine) {
    const std::string text = std::string("<UserControl xmlns:x=\"x\" xmlns:QES=\"q\">\n<Grid>\n") + GetParam().body +
                             "\n</Grid>\n</UserControl>\n";
    std::shared_ptr<const XamlCompiledMarkup> markup = CompileXamlMarkup(Parse(text, "fault.xaml"));
    auto walked = Build(XamlCompiledTree(*markup), "fault.xaml");
    auto compiled = Build(*markup, "fault.xaml");
    EXPECT_TRUE(FAILED(walked->result));
    EXPECT_TRUE(FAILED(compiled->result));
    // The walk is held to the expected fragment, then the compiled form to the walk's whole
    // message, so the list below need not repeat full error texts.
    EXPECT_NE(walked->context.error.find(GetParam().where), std::string::npos) << walked->context.error;
    EXPECT_EQ(compiled->context.error, walked->context.error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CompiledMarkupFault,
    ::testing::Values(Fault{"<TextBlock Width=\"wide\"/>", "fault.xaml:3: bad value 'wide'"},
                      Fault{"<TextBlock Text=\"a\"\n FontSize=\"0\"/>", "fault.xaml:4: bad value '0'"},
                      Fault{"<Rectangle Fill=\"#GG0000\"/>", "fault.xaml:3: bad value"},
                      Fault{"<Rectangle Opacity=\"Auto\"/>", "fault.xaml:3: bad value"},
                      Fault{"<Grid Grid.Row=\"1.5\"/>", "fault.xaml:3: bad value"},
                      Fault{"<Grid><Grid.RowDefinitions><RowDefinition Height=\"-2\"/></Grid.RowDefinitions></Grid>",
                            "fault.xaml:3: bad value '-2'"},
                      Fault{"<TextBlock Content=\"x\"/>", "fault.xaml:3: unknown attribute 'Content' on TextBlock"},
                      Fault{"<Border Fill=\"Red\"/>", "fault.xaml:3: unknown attribute 'Fill' on Border"},
                      Fault{"<Button Background=\"{StaticResource Missing}\"/>", "fault.xaml:3: no resource"},
                      Fault{"<Button x:Name=\"a\"/>\n<TextBlock x:Name=\"a\"/>", "fault.xaml:4: the name 'a'"},
                      Fault{"<TextBlock\n x:Name=\"\"/>", "fault.xaml:4: empty name"},
                      Fault{"<Grid><Grid.RowDefinitions><RowDefinition x:Name=\"r\"/></Grid.RowDefinitions></Grid>",
                            "fault.xaml:3: only elements take a name"},
                      Fault{"<Blob/>", "fault.xaml:3: unknown element <Blob>"},
                      Fault{"<Grid>text</Grid>", "fault.xaml:3: Grid takes no text"},
                      Fault{"<QES:Tile Fill=\"Red\"/>", "fault.xaml:3: unknown attribute 'Fill' on UserControl"},
                      Fault{"<ListBox SelectedIndex=\"2\"><ListBoxItem Content=\"a\"/></ListBox>",
                            "fault.xaml:3: SelectedIndex past the items"},
                      Fault{"<Rectangle>\n<Rectangle.Fill><Grid/></Rectangle.Fill></Rectangle>",
                            "fault.xaml:4: Grid does not fit property 'Fill'"},
                      Fault{"<Rectangle><Grid/></Rectangle>", "fault.xaml:3: Rectangle cannot hold Grid"},
                      Fault{"<StackPanel><SolidColorBrush Color=\"Red\"/></StackPanel>",
                            "fault.xaml:3: StackPanel cannot hold SolidColorBrush"}));

// Values that the program's markup does not write, built both ways: the
// attached properties below their least, and names and font families of
// every length, set over a style's.
TEST_F(CompiledMarkup, ValuesAtTheEdgesBuildWhatTheWalkBuilds) {
    // Four bodies, since adjacent literals join into one string. The names and families run from 1
    // character to 25, with 16 and 17 between. In the last body the style sets a family of 25
    // characters and the elements replace it with ones of 6 and 17, so any remainder of the longer
    // text would show in the dump.
    const char* const bodies[] = {
        "<TextBlock Grid.Row=\"-3\" Grid.Column=\"-1\" Grid.RowSpan=\"0\" Grid.ColumnSpan=\"-2\"/>"
        "<Border Grid.Row=\"2\" Grid.Column=\"5\" Grid.RowSpan=\"3\" Grid.ColumnSpan=\"1\"/>",
        "<Canvas><Rectangle Canvas.Left=\"-2.5\" Canvas.Top=\"7\" Canvas.ZIndex=\"-4\"/>"
        "<Rectangle Canvas.Left=\"3\" Canvas.ZIndex=\"9\"/></Canvas>",
        "<TextBlock x:Name=\"t\" FontFamily=\"Segoe UI Semibold\"/><Button Name=\"btnNamedAtSomeLength\" "
        "FontFamily=\"A\"/><TextBlock x:Name=\"txtNameOfSixteen\" FontFamily=\"Tahoma Bold Italic Narrow\"/>",
        "<Grid.Resources><Style x:Key=\"s\" TargetType=\"TextBlock\"><Setter Property=\"FontFamily\" "
        "Value=\"Segoe UI Symbol Long Name\"/></Style></Grid.Resources><TextBlock Style=\"{StaticResource s}\" "
        "FontFamily=\"Tahoma\"/><TextBlock Style=\"{StaticResource s}\" FontFamily=\"Segoe UI Semibold\"/>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const std::string text =
            std::string("<UserControl xmlns:x=\"x\">\n<Grid>\n") + body + "\n</Grid>\n</UserControl>\n";
        std::shared_ptr<const XamlCompiledMarkup> markup = CompileXamlMarkup(Parse(text, "edges.xaml"));
        auto walked = Build(XamlCompiledTree(*markup), "edges.xaml");
        auto compiled = Build(*markup, "edges.xaml");
        ASSERT_EQ(walked->result, S_OK) << walked->context.error;
        ASSERT_EQ(compiled->result, S_OK) << compiled->context.error;
        // No expected values are written down: what a row of -3 or a span of 0 becomes is left to
        // the walk, and the compiled form has to agree with it.
        EXPECT_EQ(Dump().Of(compiled->control.Get(), *compiled->context.scope),
                  Dump().Of(walked->control.Get(), *walked->context.scope));
    }
}

// A page's thousands of names: each found as the element of that name, none
// that was not given, and the names of removed elements gone while the
// others stay.
TEST_F(CompiledMarkup, EveryOneOfThousandsOfNamesFindsItsElementUntilTheElementGoes) {
    constexpr int kNames = 3000;
    std::string text = "<UserControl xmlns:x=\"x\">\n<StackPanel>\n";
    for (int i = 0; i < kNames; ++i) text += "<TextBlock x:Name=\"txt" + std::to_string(i) + "\"/>\n";
    text += "</StackPanel>\n</UserControl>\n";
    std::shared_ptr<const XamlCompiledMarkup> markup = CompileXamlMarkup(Parse(text, "names.xaml"));
    auto built = Build(*markup, "names.xaml");
    ASSERT_EQ(built->result, S_OK) << built->context.error;
    IXRUserControl* control = built->control.Get();
    // Checks the name of the element found as well as the success of the lookup, so a lookup that
    // lands on a neighbour's entry fails too. The reference taken is released on return, so the
    // lookups do not keep removed elements alive.
    auto found = [control](const std::string& name) {
        XRPtr<IXRTextBlock> element;
        return SUCCEEDED(control->FindName(name.c_str(), &element)) && element->Name() == name;
    };
    for (int i = 0; i < kNames; ++i) ASSERT_TRUE(found("txt" + std::to_string(i))) << i;
    // Near misses of real names: the bare prefix, the first number past txt2999, an extra zero, a
    // trailing space, another case, and the empty name.
    for (const char* absent : {"txt", "txt3000", "txt01", "txt1 ", "TXT1", ""})
        EXPECT_FALSE(found(absent)) << "'" << absent << "'";
    XRPtr<IXRStackPanel> panel;
    ASSERT_EQ(XRQuery<IXRStackPanel>(control->VisualChild(0), &panel), S_OK);
    IXRUIElementCollection& children = panel->Children();
    // Removes the front element each time while the rest move down, so 1500 rounds take out txt0
    // to txt1499.
    for (int i = 0; i < kNames / 2; ++i) ASSERT_EQ(children.RemoveAt(0), S_OK);
    // The border runs between txt1499, which must be gone, and txt1500, which must still be found.
    // Going through all the names again also shows that the removals did not disturb the entries
    // that remain.
    for (int i = 0; i < kNames; ++i) ASSERT_EQ(found("txt" + std::to_string(i)), i >= kNames / 2) << i;
}

// Compiled markup is built from more than once, so a brush kept in it and handed to each build
// would tie separate controls together.
TEST_F(CompiledMarkup, EachBuildMakesBrushesOfItsOwnForItsColourAttributes) {
    const std::string text =
        "<UserControl xmlns:x=\"x\">\n<Grid Background=\"#FF102030\">\n"
        "<TextBlock x:Name=\"txtA\" Foreground=\"Red\" Text=\"a\"/>\n<TextBlock x:Name=\"txtB\" Foreground=\"Red\"/>\n"
        "</Grid>\n</UserControl>\n";
    std::shared_ptr<const XamlCompiledMarkup> markup = CompileXamlMarkup(Parse(text, "brushes.xaml"));
    auto first = Build(*markup, "brushes.xaml");
    auto second = Build(*markup, "brushes.xaml");
    ASSERT_EQ(first->result, S_OK) << first->context.error;
    ASSERT_EQ(second->result, S_OK) << second->context.error;
    XRPtr<IXRTextBlock> a1, b1, a2;
    ASSERT_EQ(first->control->FindName("txtA", &a1), S_OK);
    ASSERT_EQ(first->control->FindName("txtB", &b1), S_OK);
    ASSERT_EQ(second->control->FindName("txtA", &a2), S_OK);
    // Stops here on a missing brush, since the lines below dereference all three.
    ASSERT_TRUE(a1->textStyle.foreground && b1->textStyle.foreground && a2->textStyle.foreground);
    // Both elements of one build write the same colour, Red, and still have to hold different
    // objects.
    EXPECT_NE(a1->textStyle.foreground.Get(), b1->textStyle.foreground.Get());
    // Page code recolours the brush it gets from an element: no other
    // element, of this build or another, changes with it.
    static_cast<IXRSolidColorBrush*>(a1->textStyle.foreground.Get())->color = 0xFF00FF00;
    // Red is opaque, 0xFFFF0000 with alpha in the top byte. The first text block is now green,
    // 0xFF00FF00, so a brush shared with the second build would show that value here, and one
    // shared within the first build would show it on the next line.
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(a2->textStyle.foreground.Get())->color, 0xFFFF0000u);
    EXPECT_EQ(static_cast<IXRSolidColorBrush*>(b1->textStyle.foreground.Get())->color, 0xFFFF0000u);
    std::u16string textA;
    // Read from the second build, to show that the first one did not use up the text held in the
    // compiled form.
    a2->GetText(&textA);
    EXPECT_EQ(textA, u"a");
}

}  // namespace
