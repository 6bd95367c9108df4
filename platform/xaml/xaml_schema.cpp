/*
 * Holds the table of element types and checks a parsed markup tree against it, gathering one
 * message with source name and line per fault instead of stopping at the first. Bases are stored
 * as names, so each step up the inheritance chain is another table lookup. ValidateXamlTree starts
 * a Validator whose Object method checks an element and recurses into its children, passing dotted
 * names to PropertyElement, which passes its own children back to Object. The scope of element
 * names travels down by reference, so names collide across the whole tree except inside user
 * controls.
 */
#include "platform/xaml/xaml_schema.h"

#include <cstring>
#include <map>
#include <set>

namespace {

// The element types the runtime implements. A type takes its own attributes
// and those of its bases; content is not inherited.
const XamlElementSchema kElements[] = {
    {"UIElement", nullptr, {"Visibility", "Opacity", "IsHitTestVisible", "RenderTransform", "RenderTransformOrigin"},
     false, true},
    {"FrameworkElement", "UIElement",
     {"Width", "Height", "MinWidth", "MinHeight", "MaxWidth", "MaxHeight", "Margin", "HorizontalAlignment",
      "VerticalAlignment", "Style", "Tag", "Resources"},
     false, true},
    {"Panel", "FrameworkElement", {"Background", "Children"}, true, true},
    {"Grid", "Panel", {"RowDefinitions", "ColumnDefinitions"}, true, false},
    {"RowDefinition", nullptr, {"Height", "MinHeight", "MaxHeight"}, false, false},
    {"ColumnDefinition", nullptr, {"Width", "MinWidth", "MaxWidth"}, false, false},
    {"StackPanel", "Panel", {"Orientation"}, true, false},
    {"Canvas", "Panel", {}, true, false},
    {"Border", "FrameworkElement", {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Padding", "Child"},
     true, false},
    {"TextBlock", "FrameworkElement",
     {"Text", "Foreground", "FontSize", "FontWeight", "FontFamily", "FontStyle", "TextAlignment", "TextWrapping",
      "LineHeight", "Padding"},
     false, false},
    {"Control", "FrameworkElement",
     {"Foreground", "Background", "BorderBrush", "BorderThickness", "FontSize", "FontWeight", "FontFamily",
      "FontStyle", "Padding", "IsEnabled", "HorizontalContentAlignment", "VerticalContentAlignment", "IsTabStop",
      "TabIndex"},
     false, true},
    {"ContentControl", "Control", {"Content"}, true, true},
    {"UserControl", "Control", {"Content"}, true, false},
    {"ButtonBase", "ContentControl", {"ClickMode"}, true, true},
    {"Button", "ButtonBase", {}, true, false},
    {"RepeatButton", "ButtonBase", {"Delay", "Interval"}, true, false},
    {"ToggleButton", "ButtonBase", {"IsChecked", "IsThreeState"}, true, false},
    {"CheckBox", "ToggleButton", {}, true, false},
    {"RadioButton", "ToggleButton", {"GroupName"}, true, false},
    {"TextBox", "Control", {"Text", "TextAlignment", "TextWrapping", "MaxLength", "IsReadOnly", "AcceptsReturn"}, false,
     false},
    {"RangeBase", "Control", {"Minimum", "Maximum", "Value", "SmallChange", "LargeChange"}, false, true},
    {"Slider", "RangeBase", {"Orientation", "IsDirectionReversed"}, false, false},
    {"ProgressBar", "RangeBase", {"IsIndeterminate"}, false, false},
    {"ListBox", "Control", {"SelectedIndex", "Items"}, true, false},
    {"ListBoxItem", "ContentControl", {"IsSelected"}, true, false},
    {"ScrollViewer", "ContentControl", {"HorizontalScrollBarVisibility", "VerticalScrollBarVisibility"}, true, false},
    {"Image", "FrameworkElement", {"Source", "Stretch"}, false, false},
    {"Shape", "FrameworkElement",
     {"Fill", "Stroke", "StrokeThickness", "StrokeDashArray", "StrokeStartLineCap", "StrokeEndLineCap",
      "StrokeLineJoin", "Stretch"},
     false, true},
    {"Rectangle", "Shape", {"RadiusX", "RadiusY"}, false, false},
    {"Ellipse", "Shape", {}, false, false},
    {"Line", "Shape", {"X1", "Y1", "X2", "Y2"}, false, false},
    {"Polyline", "Shape", {"Points"}, false, false},
    {"Path", "Shape", {"Data"}, false, false},
    {"Brush", nullptr, {"Opacity"}, false, true},
    {"SolidColorBrush", "Brush", {"Color"}, false, false},
    // GradientStops is the content property: stops may stand directly inside.
    {"LinearGradientBrush", "Brush", {"StartPoint", "EndPoint", "GradientStops"}, true, false},
    {"GradientStop", nullptr, {"Color", "Offset"}, false, false},
    {"Transform", nullptr, {}, false, true},
    {"RotateTransform", "Transform", {"Angle", "CenterX", "CenterY"}, false, false},
    {"ScaleTransform", "Transform", {"ScaleX", "ScaleY", "CenterX", "CenterY"}, false, false},
    {"TranslateTransform", "Transform", {"X", "Y"}, false, false},
    {"ResourceDictionary", nullptr, {}, true, false},
    // Setters is the content property: setters may stand directly inside.
    {"Style", nullptr, {"TargetType", "BasedOn", "Setters"}, true, false},
    {"Setter", nullptr, {"Property", "Value"}, false, false},
    {"Application", nullptr, {"Resources"}, false, false},
};

// Accepted on every type in the table, whatever its row lists.
const char* const kUniversalAttributes[] = {"x:Name", "x:Key", "x:Class", "Name", "xmlns"};
const char* const kUniversalPrefixes[] = {"xmlns:", "mc:", "d:"};
// Accepted by the element's own type, not its parent's: Grid.Row passes on a Button inside a
// StackPanel too.
const char* const kAttachedProperties[] = {"Grid.Row",    "Grid.Column", "Grid.RowSpan", "Grid.ColumnSpan",
                                           "Canvas.Left", "Canvas.Top",  "Canvas.ZIndex"};

// Needs at least one character after the prefix and no dot. A dotted name such as
// "QES:Status.Content" is a property element and must not be taken for a control's class.
bool IsUserControlName(const std::string& name) {
    const size_t prefix = strlen(kXamlUserControlPrefix);
    return name.size() > prefix && name.compare(0, prefix, kXamlUserControlPrefix) == 0 &&
           name.find('.') == std::string::npos;
}

// The row an element name stands for: a user control is a UserControl.
const XamlElementSchema* TypeOf(const std::string& element) {
    // Null for an unknown element. A user control gets its row whether or not its class exists;
    // Object asks about that separately.
    return FindXamlElementSchema(IsUserControlName(element) ? "UserControl" : element);
}

// Starts with the type itself, so a type counts as its own ancestor, and a null type is never one.
// Button, for example, climbs through ButtonBase, ContentControl, Control and FrameworkElement to
// UIElement. The walk ends only at a row without a base, so the base names in the table must not
// form a cycle.
bool IsA(const XamlElementSchema* type, const std::string& ancestor) {
    for (; type; type = type->base ? FindXamlElementSchema(type->base) : nullptr) {
        if (ancestor == type->name) return true;
    }
    return false;
}

// A property of the type itself or of a base (no universal or attached ones).
bool HasProperty(const XamlElementSchema* type, const std::string& property) {
    // Opacity on a Grid is found at the fourth row visited: Grid, Panel, FrameworkElement,
    // UIElement.
    for (; type; type = type->base ? FindXamlElementSchema(type->base) : nullptr) {
        for (const char* name : type->attributes) {
            if (property == name) return true;
        }
    }
    return false;
}

bool IsUniversalAttribute(const std::string& attribute) {
    for (const char* name : kUniversalAttributes) {
        if (attribute == name) return true;
    }
    for (const char* prefix : kUniversalPrefixes) {
        // The prefix alone is refused: "mc:" fails, "mc:Ignorable" passes.
        if (attribute.size() > strlen(prefix) && attribute.compare(0, strlen(prefix), prefix) == 0) return true;
    }
    return false;
}

bool IsPropertyElementName(const std::string& name) { return name.find('.') != std::string::npos; }

// Lives for one ValidateXamlTree call: it refers to the caller's source name and callback and does
// not copy them. Once ok is false it stays so, and it is kept apart from the error list because
// that list may be null.
struct Validator {
    const std::string& sourceName;
    const std::function<bool(const std::string&)>& isKnownUserControl;
    std::vector<std::string>* errors;
    bool ok = true;

    using NameScope = std::map<std::string, int>;  // x:Name -> line

    void Error(int line, const std::string& what) {
        ok = false;
        if (errors) errors->push_back(sourceName + ":" + std::to_string(line) + ": " + what);
    }

    // The element's own attributes; its name joins the scope it stands in.
    void Attributes(const XamlNode& node, NameScope& scope) {
        std::set<std::string> seen;
        for (const XamlAttribute& attribute : node.attributes) {
            // A repeated attribute is reported as repeated only, so an unknown one given twice
            // yields one message of each kind.
            if (!seen.insert(attribute.name).second) {
                Error(attribute.line, "attribute '" + attribute.name + "' given twice on <" + node.name + ">");
            } else if (!XamlElementAllowsAttribute(node.name, attribute.name)) {
                Error(attribute.line, "unknown attribute '" + attribute.name + "' on <" + node.name + ">");
            }
            // x:Name and Name fill the same scope, so one element's Name collides with another's
            // x:Name. Empty names are left out and never collide.
            if ((attribute.name != "x:Name" && attribute.name != "Name") || attribute.value.empty()) continue;
            // emplace keeps the existing entry, so a third use of a name still points to the line
            // of the first.
            const auto [it, added] = scope.emplace(attribute.value, attribute.line);
            if (!added) {
                Error(attribute.line, "duplicate x:Name '" + attribute.value + "' (first at line " +
                                          std::to_string(it->second) + ")");
            }
        }
    }

    // Keys of the resources of one dictionary.
    void Keys(const XamlNode& dictionary) {
        // A fresh map per dictionary, filled from direct children only: the same key may appear
        // again in a nested dictionary. Children without a key are passed over.
        std::map<std::string, int> keys;
        for (const XamlNode& child : dictionary.children) {
            const std::string* key = FindXamlAttribute(child, "x:Key");
            if (key == nullptr) continue;
            const auto [it, added] = keys.emplace(*key, child.line);
            if (!added) Error(child.line, "duplicate x:Key '" + *key + "' (first at line " + std::to_string(it->second) + ")");
        }
    }

    // Checks one element and everything below it. An element that cannot be resolved is reported
    // once and its subtree skipped, because without a type there is nothing to judge its contents
    // by.
    void Object(const XamlNode& node, NameScope& scope) {
        const XamlElementSchema* type = TypeOf(node.name);
        if (IsUserControlName(node.name)) {
            const std::string className = node.name.substr(strlen(kXamlUserControlPrefix));
            // An empty callback knows no class, so every user control is then an error.
            if (!isKnownUserControl || !isKnownUserControl(className)) {
                Error(node.line, "unknown user-control class '" + className + "' in <" + node.name + ">");
                return;
            }
        } else if (type == nullptr) {
            Error(node.line, "unknown element <" + node.name + ">");
            return;
        } else if (type->isAbstract) {
            // No return here: the row is known, so the attributes and children can still be
            // checked and their faults show up in the same run.
            Error(node.line, "<" + node.name + "> is an abstract type and cannot be an element");
        }
        // Uses the outer scope even for a user control, whose own name belongs to the markup it
        // stands in; only its children get the new scope.
        Attributes(node, scope);
        // A nested user control's content names its own elements.
        NameScope ownScope;
        // A reference, not a copy, so that a name found deep in one child is seen when the next
        // sibling is checked.
        NameScope& inner = IsUserControlName(node.name) ? ownScope : scope;
        // Text depends on the properties, not on the content flag: a Button takes it through the
        // inherited Content and a TextBlock through Text, while a Grid, which may hold children,
        // refuses it.
        if (!node.text.empty() && !HasProperty(type, "Content") && !HasProperty(type, "Text")) {
            Error(node.line, "<" + node.name + "> cannot hold text");
        }
        if (node.name == "ResourceDictionary") Keys(node);
        for (const XamlNode& child : node.children) {
            // Tested before the content flag, so a type without content still takes its property
            // elements: <Rectangle.Fill> is fine inside a Rectangle, a bare <SolidColorBrush> is
            // not.
            if (IsPropertyElementName(child.name)) {
                PropertyElement(node, child, inner);
            } else if (!type->content) {
                Error(child.line, "<" + node.name + "> cannot hold the child element <" + child.name + ">");
            } else {
                Object(child, inner);
            }
        }
    }

    // Checks an element such as <Grid.RowDefinitions> standing in its owner. The children are
    // ordinary elements again and share the scope passed in, so a name inside Grid.Children
    // collides with one placed directly in the Grid.
    void PropertyElement(const XamlNode& owner, const XamlNode& node, NameScope& scope) {
        if (!XamlElementAllowsPropertyElement(owner.name, node.name)) {
            Error(node.line, "<" + node.name + "> is not a property element of <" + owner.name + ">");
            return;
        }
        for (const XamlAttribute& attribute : node.attributes) {
            Error(attribute.line, "property element <" + node.name + "> cannot have the attribute '" +
                                      attribute.name + "'");
        }
        // ".Resources" is ten characters long, and the size test makes sure that an owner name
        // precedes it. Resources may stand here without a ResourceDictionary around them, so their
        // keys are checked here as well.
        if (node.name.size() > 10 && node.name.compare(node.name.size() - 10, 10, ".Resources") == 0) Keys(node);
        for (const XamlNode& child : node.children) {
            if (IsPropertyElementName(child.name)) {
                Error(child.line, "<" + child.name + "> cannot stand inside the property element <" + node.name + ">");
            } else {
                Object(child, scope);
            }
        }
    }
};

}  // namespace

// The comparison is exact, including case. User-control names have no row of their own and give
// null here; TypeOf maps them to UserControl. The pointer leads into the static table and stays
// valid.
const XamlElementSchema* FindXamlElementSchema(const std::string& name) {
    for (const XamlElementSchema& row : kElements) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

const XamlElementSchema* XamlElementSchemaRows(size_t* count) {
    if (count) *count = sizeof kElements / sizeof kElements[0];
    return kElements;
}

// An unknown element allows nothing, not even x:Name, as the type is resolved first.
bool XamlElementAllowsAttribute(const std::string& element, const std::string& attribute) {
    const XamlElementSchema* type = TypeOf(element);
    if (type == nullptr) return false;
    if (IsUniversalAttribute(attribute)) return true;
    for (const char* attached : kAttachedProperties) {
        // Decided here for good, without a look at the type's own attributes: Canvas.Left passes
        // on a Border but fails on a RowDefinition, which has no base.
        if (attribute == attached) return IsA(type, "UIElement");
    }
    return HasProperty(type, attribute);
}

// The owner named before the dot may be the parent's type or one of its bases: inside a Grid both
// <Grid.RowDefinitions> and <Panel.Children> pass, while <Border.Background> fails although a Grid
// has a Background too.
bool XamlElementAllowsPropertyElement(const std::string& parent, const std::string& propertyElement) {
    const size_t dot = propertyElement.rfind('.');
    // Both halves must be non-empty, which refuses ".Content" and "Grid.".
    if (dot == std::string::npos || dot == 0 || dot + 1 == propertyElement.size()) return false;
    const std::string owner = propertyElement.substr(0, dot);
    const std::string property = propertyElement.substr(dot + 1);
    const XamlElementSchema* parentType = TypeOf(parent);
    const XamlElementSchema* ownerType = TypeOf(owner);
    if (parentType == nullptr || ownerType == nullptr) return false;
    // "QES:Status.Content" only inside <QES:Status>; "UserControl.Content" inside any user control.
    if (IsUserControlName(owner) ? owner != parent : !IsA(parentType, owner)) return false;
    // Looked up from the owner named, not from the parent: <Panel.RowDefinitions> inside a Grid
    // fails, because only Grid's row has that property.
    return HasProperty(ownerType, property);
}

bool ValidateXamlTree(const XamlNode& root, const std::string& sourceName,
                      const std::function<bool(const std::string&)>& isKnownUserControl,
                      std::vector<std::string>* errors) {
    // The braces fill the members in the order they are declared, so reordering them in Validator
    // means changing this line; ok keeps its default of true.
    Validator validator{sourceName, isKnownUserControl, errors};
    // A property element needs an owner around it, which a root lacks, so the walk is not started.
    if (IsPropertyElementName(root.name)) {
        validator.Error(root.line, "the root <" + root.name + "> is a property element, not an element");
        return false;
    }
    Validator::NameScope scope;
    validator.Object(root, scope);
    return validator.ok;
}
