// Markup to objects. Attributes are applied in the order written, except
// Style, which goes first so that the element's own attributes win over it.
#include "platform/xaml/xaml_loader.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_parsed_property.h"
#include "platform/xaml/xaml_schema.h"

// A page shown builds every element of its markup again: names are compared
// as views of known length, and no attribute makes a string it can do without.
using namespace std::string_view_literals;

namespace {

XRPtr<IXRResourceDictionary> gApplicationResources;

// The prefix's length is known where it is written, so the comparison is a
// few instructions rather than a call.
template <size_t N>
bool StartsWith(std::string_view text, const char (&prefix)[N]) {
    return text.size() >= N - 1 && std::char_traits<char>::compare(text.data(), prefix, N - 1) == 0;
}

bool IsIgnoredAttribute(std::string_view name) {
    return name == "xmlns"sv || StartsWith(name, "xmlns:") || StartsWith(name, "mc:") || StartsWith(name, "d:") ||
           name == "x:Class"sv || name == "x:Key"sv;
}

// "{StaticResource Key}" gives Key.
bool StaticResourceKey(const std::string& value, std::string* key) {
    static constexpr char prefix[] = "{StaticResource ";
    constexpr size_t length = sizeof prefix - 1;
    if (!StartsWith(value, prefix) || value.back() != '}') return false;
    std::string_view k = std::string_view(value).substr(length, value.size() - length - 1);
    while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
    while (!k.empty() && k.front() == ' ') k.remove_prefix(1);
    key->assign(k);
    return !k.empty();
}

const XamlAttribute* FindAttribute(const XamlNode& node, std::string_view name) {
    for (const XamlAttribute& a : node.attributes)
        if (a.name == name) return &a;
    return nullptr;
}

std::string ResourceKeyOf(const XamlNode& node, IXRDependencyObject* object) {
    if (const XamlAttribute* key = FindAttribute(node, "x:Key"sv)) return key->value;
    if (auto* style = dynamic_cast<IXRStyle*>(object)) return style->targetType;
    return "";
}

bool IsNameAttribute(std::string_view name) { return name == "x:Name"sv || name == "Name"sv; }

HRESULT ApplyResource(IXRDependencyObject* object, const XamlAttribute& attribute, const std::string& key,
                      XamlLoadContext* context) {
    IXRDependencyObject* resource = context->FindResource(key);
    if (!resource) return context->Fail(attribute.line, "no resource named '" + key + "'");
    HRESULT hr = object->SetPropertyObject(attribute.name, resource);
    if (FAILED(hr))
        return context->Fail(attribute.line, "resource '" + key + "' does not fit attribute '" + attribute.name + "'");
    return S_OK;
}

// element: the object as an element, or null; name: the attribute's value,
// ending in a NUL.
HRESULT ApplyName(IXRFrameworkElement* element, std::string_view name, const XamlAttribute& attribute,
                  XamlLoadContext* context) {
    if (!element) return context->Fail(attribute.line, "only elements take a name");
    if (name.empty()) return context->Fail(attribute.line, "empty name");
    if (!context->scope->names.try_emplace(std::string(name), element).second)
        return context->Fail(attribute.line, "the name '" + std::string(name) + "' is used twice");
    element->SetName(name.data());
    element->registeredIn = context->scope;
    return S_OK;
}

// The error of a text value that an object refused.
HRESULT TextResult(HRESULT hr, IXRDependencyObject* object, const XamlAttribute& attribute,
                   XamlLoadContext* context) {
    const std::string& name = attribute.name;
    if (hr == E_NOTIMPL)
        return context->Fail(attribute.line, std::string("unknown attribute '") + name + "' on " + object->TypeName());
    if (FAILED(hr))
        return context->Fail(attribute.line, "bad value '" + attribute.value + "' for attribute '" + name + "'");
    return S_OK;
}

HRESULT ApplyAttribute(IXRDependencyObject* object, const XamlAttribute& attribute, XamlLoadContext* context) {
    const std::string& name = attribute.name;
    const std::string& value = attribute.value;
    std::string key;
    if (StaticResourceKey(value, &key)) return ApplyResource(object, attribute, key, context);
    if (value == "{x:Null}"sv) {
        HRESULT hr = object->SetPropertyObject(name, nullptr);
        if (SUCCEEDED(hr)) return hr;
    }
    if (IsNameAttribute(name))
        return ApplyName(dynamic_cast<IXRFrameworkElement*>(object), value, attribute, context);
    return TextResult(object->SetPropertyText(name, value, context), object, attribute, context);
}

HRESULT ApplyAttributes(IXRDependencyObject* object, const XamlNode& node, XamlLoadContext* context) {
    if (const XamlAttribute* style = FindAttribute(node, "Style"sv)) {
        HRESULT hr = ApplyAttribute(object, *style, context);
        if (FAILED(hr)) return hr;
    }
    for (const XamlAttribute& attribute : node.attributes) {
        if (IsIgnoredAttribute(attribute.name) || attribute.name == "Style"sv) continue;
        HRESULT hr = ApplyAttribute(object, attribute, context);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT BuildObject(const XamlNode& node, XamlLoadContext* context, IXRDependencyObject** out);

// A built root element without a scope of its own takes the load's.
void GiveNameScope(IXRDependencyObject* built, XamlLoadContext* context) {
    if (auto* element = dynamic_cast<IXRUIElement*>(built); element && !element->OwnNameScope())
        element->SetNameScope(context->scope);
}

const XamlNode& NodeOf(const XamlNode& node) { return node; }

// entries[0, count), each built by build and keyed by its node.
template <class Entry, class Build>
HRESULT FillDictionaryWith(IXRResourceDictionary* dictionary, const Entry* entries, size_t count,
                           XamlLoadContext* context, Build build) {
    // Later entries may refer to earlier ones of the same dictionary.
    context->dictionaries.push_back(dictionary);
    HRESULT result = S_OK;
    for (size_t i = 0; i < count; ++i) {
        const XamlNode& entry = NodeOf(entries[i]);
        XRPtr<IXRDependencyObject> object;
        result = build(entries[i], context, &object);
        if (FAILED(result)) break;
        std::string key = ResourceKeyOf(entry, object.Get());
        if (key.empty()) {
            result = context->Fail(entry.line, "a resource needs an x:Key");
            break;
        }
        if (FAILED(dictionary->Add(key, object.Get()))) {
            result = context->Fail(entry.line, "the resource key '" + key + "' is used twice");
            break;
        }
    }
    context->dictionaries.pop_back();
    return result;
}

HRESULT FillDictionary(IXRResourceDictionary* dictionary, const std::vector<XamlNode>& entries,
                       XamlLoadContext* context) {
    return FillDictionaryWith(dictionary, entries.data(), entries.size(), context, BuildObject);
}

// The entries of a <Owner.Resources> element: its children, or those of its
// one <ResourceDictionary>.
const std::vector<XamlNode>& ResourceEntries(const XamlNode& node) {
    if (node.children.size() == 1 && node.children[0].name == "ResourceDictionary") return node.children[0].children;
    return node.children;
}

std::string PropertyOf(const XamlNode& node) { return node.name.substr(node.name.find('.') + 1); }

bool IsPropertyElement(const XamlNode& node) {
    return node.name.find('.') != std::string::npos && !StartsWith(node.name, "QES:");
}

HRESULT PropertyResult(HRESULT hr, const XamlNode& child, const std::string& property, XamlLoadContext* context) {
    if (FAILED(hr)) return context->Fail(child.line, child.name + " does not fit property '" + property + "'");
    return S_OK;
}

HRESULT ContentResult(HRESULT hr, IXRDependencyObject* object, const XamlNode& child, XamlLoadContext* context) {
    if (FAILED(hr)) return context->Fail(child.line, std::string(object->TypeName()) + " cannot hold " + child.name);
    return S_OK;
}

// A <ListBox>'s SelectedIndex, kept until its items were added.
HRESULT SelectKeptIndex(IXRListBox* list, const XamlNode& node, XamlLoadContext* context) {
    if (list->selectedIndex < 0) return S_OK;
    int wanted = list->selectedIndex;
    list->selectedIndex = -1;
    if (FAILED(list->SetSelectedIndex(wanted))) return context->Fail(node.line, "SelectedIndex past the items");
    return S_OK;
}

HRESULT CreateUserControlObject(const XamlNode& node, XamlLoadContext* context, XRPtr<IXRDependencyObject>& object) {
    std::string className = node.name.substr(4);
    if (!context->createUserControl) return context->Fail(node.line, "no user control '" + className + "'");
    XRPtr<IXRUIElement> element;
    HRESULT hr = context->createUserControl(className, &element);
    if (FAILED(hr) || !element) return context->Fail(node.line, "cannot create user control '" + className + "'");
    object = XRPtr<IXRDependencyObject>(element.Get());
    return S_OK;
}

// <Owner.Property> children.
HRESULT ApplyPropertyElement(IXRDependencyObject* object, const XamlNode& node, XamlLoadContext* context,
                             bool* pushedDictionary) {
    std::string property = PropertyOf(node);
    if (property == "Resources") {
        auto dictionary = XRMake<IXRResourceDictionary>();
        HRESULT hr = FillDictionary(dictionary.Get(), ResourceEntries(node), context);
        if (FAILED(hr)) return hr;
        if (auto* element = dynamic_cast<IXRFrameworkElement*>(object)) element->resources = dictionary;
        // The rest of this element's markup sees these resources.
        dictionary->AddRef();
        context->dictionaries.push_back(dictionary.Get());
        *pushedDictionary = true;
        return S_OK;
    }
    if (node.children.empty() && !node.text.empty()) {
        XamlAttribute attribute{property, node.text, node.line};
        return ApplyAttribute(object, attribute, context);
    }
    for (const XamlNode& child : node.children) {
        XRPtr<IXRDependencyObject> value;
        HRESULT hr = BuildObject(child, context, &value);
        if (FAILED(hr)) return hr;
        hr = PropertyResult(object->SetPropertyObject(property, value.Get()), child, property, context);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT AddContent(IXRDependencyObject* object, const XamlNode& child, XamlLoadContext* context) {
    XRPtr<IXRDependencyObject> value;
    HRESULT hr = BuildObject(child, context, &value);
    if (FAILED(hr)) return hr;
    if (auto* style = dynamic_cast<IXRStyle*>(object)) hr = style->SetPropertyObject("Setters", value.Get());
    else hr = object->AddContentObject(value.Get());
    return ContentResult(hr, object, child, context);
}

// Attributes, then property elements and content in the order written.
HRESULT FillObject(IXRDependencyObject* object, const XamlNode& node, XamlLoadContext* context) {
    HRESULT hr = ApplyAttributes(object, node, context);
    if (FAILED(hr)) return hr;
    size_t pushed = 0;
    auto* const asDictionary = node.children.empty() ? nullptr : dynamic_cast<IXRResourceDictionary*>(object);
    for (const XamlNode& child : node.children) {
        if (IsPropertyElement(child)) {
            bool dictionary = false;
            hr = ApplyPropertyElement(object, child, context, &dictionary);
            if (dictionary) ++pushed;
        } else if (auto* dictionary = asDictionary) {
            hr = FillDictionaryWith(dictionary, &child, 1, context, BuildObject);
        } else {
            hr = AddContent(object, child, context);
        }
        if (FAILED(hr)) break;
    }
    while (pushed-- > 0) {
        context->dictionaries.back()->Release();
        context->dictionaries.pop_back();
    }
    if (FAILED(hr)) return hr;
    if (node.children.empty() && !node.text.empty()) {
        // Inner text: a text block's Text, a control's Content.
        const char* property = dynamic_cast<IXRTextBlock*>(object) || dynamic_cast<IXRTextBox*>(object) ? "Text"
                               : dynamic_cast<IXRContentControl*>(object)                               ? "Content"
                                                                                                         : nullptr;
        if (!property) return context->Fail(node.line, std::string(object->TypeName()) + " takes no text");
        XamlAttribute attribute{property, node.text, node.line};
        hr = ApplyAttribute(object, attribute, context);
        if (FAILED(hr)) return hr;
    }
    // Only a <ListBox> element makes a list box (no control class derives from
    // it): the type is asked of that element alone.
    if (auto* list = node.name == "ListBox"sv ? dynamic_cast<IXRListBox*>(object) : nullptr) {
        return SelectKeptIndex(list, node, context);
    }
    return S_OK;
}

HRESULT BuildObject(const XamlNode& node, XamlLoadContext* context, IXRDependencyObject** out) {
    XRPtr<IXRDependencyObject> object;
    if (StartsWith(node.name, "QES:")) {
        HRESULT hr = CreateUserControlObject(node, context, object);
        if (FAILED(hr)) return hr;
    } else {
        object = CreateXamlObject(node.name);
        if (!object) return context->Fail(node.line, "unknown element <" + node.name + ">");
    }
    HRESULT hr = FillObject(object.Get(), node, context);
    if (FAILED(hr)) return hr;
    *out = object.Detach();
    return S_OK;
}

// ------------------------------------------------------------ compiled form
//
// What the walk above decides for every node on every build, decided once:
// the factory's maker, the attributes in the order they are applied (Style
// first, the ignored ones gone), what each attribute is, the values of the
// frequent properties parsed, and what each child element is. A build then
// makes the objects and sets what was decided, in the walk's order, with the
// walk's errors.

// A build reads the whole compiled form of a page, most of it no longer in
// the cache (the build before wrote megabytes of objects since): what every
// node reads is kept small and together, its child elements inline in its
// own array, and what few nodes need (texts, property elements) behind a
// pointer.

// The values a build copies as text (names, font families), copied once
// more into blocks of their own in the order a build reads them: read from
// the parsed tree, each was a cache miss of its own.
class CompiledTexts {
public:
    // The copy, which ends in a NUL and stays where it is.
    const char* Add(std::string_view text) {
        const size_t size = text.size() + 1;
        if (blocks_.empty() || room_ < size) {
            const size_t block = std::max(kBlock, size);
            blocks_.push_back(std::make_unique<char[]>(block));
            next_ = blocks_.back().get();
            room_ = block;
        }
        char* copy = next_;
        text.copy(copy, text.size());
        copy[text.size()] = '\0';
        next_ += size;
        room_ -= size;
        return copy;
    }

private:
    static constexpr size_t kBlock = 16384;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t room_ = 0;
};

struct CompiledAttribute {
    enum Kind : uint8_t { kText, kResource, kName };
    Kind kind = kText;
    bool null = false;  // "{x:Null}": the object property is tried first
    uint32_t textSize = 0;
    const XamlAttribute* attribute = nullptr;  // the tree's, or a text's own
    const char* text = nullptr;                // the value's copy, where a build copies it
    XamlParsedProperty parsed;

    // Copy: the value's copy, empty where none was made. Value: the copy,
    // or where none was made the tree's value, read only then.
    std::string_view Copy() const { return {text, textSize}; }
    std::string_view Value() const { return text ? Copy() : std::string_view(attribute->value); }
};

// A text given as an element's content, made an attribute.
struct CompiledText {
    XamlAttribute source;
    CompiledAttribute attribute;
};

struct CompiledChild;

struct CompiledNode {
    const XamlNode* node = nullptr;
    XamlObjectMaker make = nullptr;
    // The traits the attributes were read for; 0 where the object's type is
    // known only once it exists (a user control, an existing control).
    uint32_t traits = 0;
    bool userControl = false;
    bool hasText = false;                // inner text
    const char* textProperty = nullptr;  // with traits
    std::vector<CompiledAttribute> attributes;
    std::vector<CompiledChild> children;
    std::unique_ptr<CompiledText> text;  // with textProperty
};

// <Owner.Property>.
struct CompiledProperty {
    std::string name;
    std::vector<CompiledNode> nodes;     // the entries or the values
    std::unique_ptr<CompiledText> text;  // kPropertyText
};

struct CompiledChild {
    enum Kind : uint8_t { kResources, kPropertyText, kPropertyObjects, kElement };
    Kind kind = kElement;
    const XamlNode* node = nullptr;
    CompiledNode element;                        // kElement
    std::unique_ptr<CompiledProperty> property;  // the others
};

const XamlNode& NodeOf(const CompiledNode& node) { return *node.node; }

// Inner text: a text block's Text, a control's Content.
const char* InnerTextProperty(uint32_t traits) {
    if (traits & (kXamlTextBlock | kXamlTextBox)) return "Text";
    if (traits & kXamlContentControl) return "Content";
    return nullptr;
}

CompiledAttribute CompileAttribute(const XamlAttribute& attribute, uint32_t traits, CompiledTexts& texts) {
    CompiledAttribute compiled;
    compiled.attribute = &attribute;
    if (std::string key; StaticResourceKey(attribute.value, &key)) {
        compiled.kind = CompiledAttribute::kResource;  // the key is read again where used: few are
        return compiled;
    }
    compiled.null = attribute.value == "{x:Null}"sv;
    if (IsNameAttribute(attribute.name)) compiled.kind = CompiledAttribute::kName;
    else if (!compiled.null && traits) XamlParseProperty(traits, attribute.name, attribute.value, &compiled.parsed);
    const bool readsText = XamlParsedPropertyReadsText(compiled.parsed);
    if (compiled.kind != CompiledAttribute::kName && !readsText) return compiled;
    if (attribute.value.size() < std::numeric_limits<uint32_t>::max()) {
        compiled.text = texts.Add(attribute.value);
        compiled.textSize = static_cast<uint32_t>(attribute.value.size());
    } else if (readsText) {
        compiled.parsed = XamlParsedProperty();  // SetPropertyText's, read from the tree
    }
    return compiled;
}

CompiledNode CompileNode(const XamlNode& node, bool ownType, CompiledTexts& texts);

std::vector<CompiledNode> CompileNodes(const std::vector<XamlNode>& nodes, CompiledTexts& texts) {
    std::vector<CompiledNode> compiled;
    compiled.reserve(nodes.size());
    for (const XamlNode& node : nodes) compiled.push_back(CompileNode(node, true, texts));
    return compiled;
}

std::unique_ptr<CompiledText> CompileText(const std::string& property, const std::string& text, int line,
                                          uint32_t traits, CompiledTexts& texts) {
    auto compiled = std::make_unique<CompiledText>();
    compiled->source = XamlAttribute{property, text, line};
    compiled->attribute = CompileAttribute(compiled->source, traits, texts);
    return compiled;
}

CompiledChild CompileChild(const XamlNode& child, uint32_t traits, CompiledTexts& texts) {
    CompiledChild compiled;
    compiled.node = &child;
    if (!IsPropertyElement(child)) {
        compiled.element = CompileNode(child, true, texts);
        return compiled;
    }
    compiled.property = std::make_unique<CompiledProperty>();
    CompiledProperty& property = *compiled.property;
    property.name = PropertyOf(child);
    if (property.name == "Resources") {
        compiled.kind = CompiledChild::kResources;
        property.nodes = CompileNodes(ResourceEntries(child), texts);
    } else if (child.children.empty() && !child.text.empty()) {
        compiled.kind = CompiledChild::kPropertyText;
        property.text = CompileText(property.name, child.text, child.line, traits, texts);
    } else {
        compiled.kind = CompiledChild::kPropertyObjects;
        property.nodes = CompileNodes(child.children, texts);
    }
    return compiled;
}

// ownType: the object is the factory's, made from this node (not an
// existing control the markup is loaded into).
CompiledNode CompileNode(const XamlNode& node, bool ownType, CompiledTexts& texts) {
    CompiledNode compiled;
    compiled.node = &node;
    uint32_t traits = 0;
    if (StartsWith(node.name, "QES:")) compiled.userControl = true;
    else compiled.make = FindXamlObjectMaker(node.name, &traits);
    if (ownType) compiled.traits = traits;
    if (const XamlAttribute* style = FindAttribute(node, "Style"sv))
        compiled.attributes.push_back(CompileAttribute(*style, compiled.traits, texts));
    for (const XamlAttribute& attribute : node.attributes) {
        if (IsIgnoredAttribute(attribute.name) || attribute.name == "Style"sv) continue;
        compiled.attributes.push_back(CompileAttribute(attribute, compiled.traits, texts));
    }
    compiled.children.reserve(node.children.size());
    for (const XamlNode& child : node.children)
        compiled.children.push_back(CompileChild(child, compiled.traits, texts));
    compiled.hasText = node.children.empty() && !node.text.empty();
    if (compiled.hasText && compiled.traits) {
        compiled.textProperty = InnerTextProperty(compiled.traits);
        if (compiled.textProperty)
            compiled.text = CompileText(compiled.textProperty, node.text, node.line, compiled.traits, texts);
    }
    return compiled;
}

HRESULT ApplyCompiled(IXRDependencyObject* object, uint32_t traits, const CompiledAttribute& compiled,
                      XamlLoadContext* context) {
    const XamlAttribute& attribute = *compiled.attribute;
    if (compiled.kind == CompiledAttribute::kResource) {
        std::string key;
        StaticResourceKey(attribute.value, &key);
        return ApplyResource(object, attribute, key, context);
    }
    if (compiled.null) {
        HRESULT hr = object->SetPropertyObject(attribute.name, nullptr);
        if (SUCCEEDED(hr)) return hr;
    }
    if (compiled.kind == CompiledAttribute::kName)
        return ApplyName(traits & kXamlFrameworkElement ? static_cast<IXRFrameworkElement*>(object) : nullptr,
                         compiled.Value(), attribute, context);
    // Of the tree's value nothing is read here: a parsed value that reads
    // its text has its copy.
    HRESULT hr = compiled.parsed.slot ? XamlApplyParsedProperty(object, compiled.parsed, compiled.Copy(),
                                                                &context->heldMarks)
                                      : object->SetPropertyText(attribute.name, attribute.value, context);
    return SUCCEEDED(hr) ? S_OK : TextResult(hr, object, attribute, context);
}

HRESULT BuildCompiled(const CompiledNode& node, XamlLoadContext* context, IXRDependencyObject** out);

HRESULT FillCompiledDictionary(IXRResourceDictionary* dictionary, const std::vector<CompiledNode>& entries,
                               XamlLoadContext* context) {
    return FillDictionaryWith(dictionary, entries.data(), entries.size(), context, BuildCompiled);
}

HRESULT ApplyCompiledChild(IXRDependencyObject* object, uint32_t traits, const CompiledChild& child,
                           XamlLoadContext* context, size_t* pushed) {
    switch (child.kind) {
    case CompiledChild::kResources: {
        auto dictionary = XRMake<IXRResourceDictionary>();
        HRESULT hr = FillCompiledDictionary(dictionary.Get(), child.property->nodes, context);
        if (FAILED(hr)) return hr;
        if (traits & kXamlFrameworkElement) static_cast<IXRFrameworkElement*>(object)->resources = dictionary;
        // The rest of this element's markup sees these resources.
        dictionary->AddRef();
        context->dictionaries.push_back(dictionary.Get());
        ++*pushed;
        return S_OK;
    }
    case CompiledChild::kPropertyText:
        return ApplyCompiled(object, traits, child.property->text->attribute, context);
    case CompiledChild::kPropertyObjects:
        for (const CompiledNode& value : child.property->nodes) {
            const std::string& property = child.property->name;
            XRPtr<IXRDependencyObject> built;
            HRESULT hr = BuildCompiled(value, context, &built);
            if (FAILED(hr)) return hr;
            hr = PropertyResult(object->SetPropertyObject(property, built.Get()), *value.node, property, context);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    case CompiledChild::kElement: break;
    }
    const CompiledNode& element = child.element;
    if (traits & kXamlResourceDictionary)
        return FillDictionaryWith(static_cast<IXRResourceDictionary*>(object), &element, 1, context, BuildCompiled);
    XRPtr<IXRDependencyObject> value;
    HRESULT hr = BuildCompiled(element, context, &value);
    if (FAILED(hr)) return hr;
    // An element known as one from its node goes into a panel as its next
    // child without the panel asking what it is: that question is a cast
    // whose type compares are text compares, for every element of a page.
    if (traits & kXamlPanel && element.traits & kXamlUIElement)
        hr = static_cast<IXRPanel*>(object)->Children().Add(static_cast<IXRUIElement*>(value.Get()));
    else if (traits & kXamlStyle)
        hr = object->SetPropertyObject("Setters", value.Get());
    else
        hr = object->AddContentObject(value.Get());
    return ContentResult(hr, object, *child.node, context);
}

// FillObject's steps, in its order.
HRESULT FillCompiled(IXRDependencyObject* object, uint32_t traits, const CompiledNode& node,
                     XamlLoadContext* context) {
    for (const CompiledAttribute& attribute : node.attributes) {
        HRESULT hr = ApplyCompiled(object, traits, attribute, context);
        if (FAILED(hr)) return hr;
    }
    size_t pushed = 0;
    HRESULT hr = S_OK;
    for (const CompiledChild& child : node.children) {
        hr = ApplyCompiledChild(object, traits, child, context, &pushed);
        if (FAILED(hr)) break;
    }
    while (pushed-- > 0) {
        context->dictionaries.back()->Release();
        context->dictionaries.pop_back();
    }
    if (FAILED(hr)) return hr;
    const XamlNode& source = *node.node;
    if (node.hasText) {
        const char* property = node.traits ? node.textProperty : InnerTextProperty(traits);
        if (!property) return context->Fail(source.line, std::string(object->TypeName()) + " takes no text");
        hr = node.traits ? ApplyCompiled(object, traits, node.text->attribute, context)
                         : ApplyAttribute(object, XamlAttribute{property, source.text, source.line}, context);
        if (FAILED(hr)) return hr;
    }
    if (traits & kXamlListBox && source.name == "ListBox"sv)
        return SelectKeptIndex(static_cast<IXRListBox*>(object), source, context);
    return S_OK;
}

HRESULT BuildCompiled(const CompiledNode& node, XamlLoadContext* context, IXRDependencyObject** out) {
    XRPtr<IXRDependencyObject> object;
    if (node.userControl) {
        HRESULT hr = CreateUserControlObject(*node.node, context, object);
        context->heldMarks.Forget();
        if (FAILED(hr)) return hr;
    } else {
        if (!node.make) return context->Fail(node.node->line, "unknown element <" + node.node->name + ">");
        object = XRPtr<IXRDependencyObject>(node.make());
    }
    uint32_t traits = node.traits ? node.traits : XamlTraitsOf(object.Get());
    HRESULT hr = FillCompiled(object.Get(), traits, node, context);
    if (FAILED(hr)) return hr;
    *out = object.Detach();
    return S_OK;
}

bool gBuildFromParsedTree = false;

}  // namespace

struct XamlCompiledMarkup {
    std::shared_ptr<const XamlNode> tree;
    CompiledTexts texts;
    CompiledNode root;
    // The x:Names a build registers, at most: the scope is grown once for
    // them rather than rehashed as it fills.
    size_t names = 0;
};

namespace {

size_t CountNames(const CompiledNode& node) {
    size_t count = 0;
    for (const CompiledAttribute& attribute : node.attributes) count += attribute.kind == CompiledAttribute::kName;
    for (const CompiledChild& child : node.children) {
        if (child.kind == CompiledChild::kElement) count += CountNames(child.element);
        else if (child.property->text) count += child.property->text->attribute.kind == CompiledAttribute::kName;
        else
            for (const CompiledNode& inner : child.property->nodes) count += CountNames(inner);
    }
    return count + (node.text && node.text->attribute.kind == CompiledAttribute::kName);
}

void ReserveNames(const XamlCompiledMarkup& markup, XamlLoadContext* context) {
    auto& names = context->scope->names;
    names.reserve(names.size() + markup.names);
}

}  // namespace

std::shared_ptr<const XamlCompiledMarkup> CompileXamlMarkup(std::shared_ptr<const XamlNode> tree) {
    if (!tree) return nullptr;
    auto compiled = std::make_shared<XamlCompiledMarkup>();
    compiled->tree = std::move(tree);
    // The root may be loaded into an existing control of any class: its
    // attributes are read for the object it turns out to be.
    compiled->root = CompileNode(*compiled->tree, false, compiled->texts);
    compiled->names = CountNames(compiled->root);
    return compiled;
}

const XamlNode& XamlCompiledTree(const XamlCompiledMarkup& markup) { return *markup.tree; }

void XamlBuildFromParsedTree(bool parsedTree) { gBuildFromParsedTree = parsedTree; }
bool XamlBuildsFromParsedTree() { return gBuildFromParsedTree; }

HRESULT LoadXamlObject(const XamlCompiledMarkup& markup, XamlLoadContext* context, IXRDependencyObject** object) {
    if (gBuildFromParsedTree) return LoadXamlObject(*markup.tree, context, object);
    if (!context || !object) return E_POINTER;
    *object = nullptr;
    XRPtr<IXRDependencyObject> built;
    // What was raised before this load may have been taken since.
    context->heldMarks.Forget();
    ReserveNames(markup, context);
    HRESULT hr = BuildCompiled(markup.root, context, &built);
    context->heldMarks.Forget();
    if (FAILED(hr)) return hr;
    GiveNameScope(built.Get(), context);
    *object = built.Detach();
    return S_OK;
}

HRESULT LoadXamlIntoControl(const XamlCompiledMarkup& markup, IXRUserControl* control, XamlLoadContext* context) {
    if (gBuildFromParsedTree) return LoadXamlIntoControl(*markup.tree, control, context);
    if (!context || !control) return E_POINTER;
    if (markup.tree->name != "UserControl")
        return context->Fail(markup.tree->line, "the root of a control's markup is a UserControl");
    control->SetNameScope(context->scope);
    context->heldMarks.Forget();
    ReserveNames(markup, context);
    HRESULT hr = FillCompiled(control, XamlTraitsOf(control), markup.root, context);
    context->heldMarks.Forget();
    return hr;
}

IXRDependencyObject* XamlLoadContext::FindResource(const std::string& key) const {
    for (auto it = dictionaries.rbegin(); it != dictionaries.rend(); ++it)
        if (IXRDependencyObject* found = (*it)->Find(key)) return found;
    if (gApplicationResources) return gApplicationResources->Find(key);
    return nullptr;
}

HRESULT XamlLoadContext::Fail(int line, const std::string& message) {
    if (error.empty()) error = sourceName + ":" + std::to_string(line) + ": " + message;
    return E_FAIL;
}

IXRResourceDictionary* XamlApplicationResources() { return gApplicationResources.Get(); }
void XamlSetApplicationResources(IXRResourceDictionary* dictionary) { gApplicationResources = dictionary; }

HRESULT LoadXamlObject(const XamlNode& root, XamlLoadContext* context, IXRDependencyObject** object) {
    if (!context || !object) return E_POINTER;
    *object = nullptr;
    XRPtr<IXRDependencyObject> built;
    HRESULT hr = BuildObject(root, context, &built);
    if (FAILED(hr)) return hr;
    GiveNameScope(built.Get(), context);
    *object = built.Detach();
    return S_OK;
}

HRESULT LoadXamlIntoControl(const XamlNode& root, IXRUserControl* control, XamlLoadContext* context) {
    if (!context || !control) return E_POINTER;
    if (root.name != "UserControl") return context->Fail(root.line, "the root of a control's markup is a UserControl");
    control->SetNameScope(context->scope);
    return FillObject(control, root, context);
}

HRESULT LoadXamlResourceDictionary(const XamlNode& root, XamlLoadContext* context,
                                   IXRResourceDictionary** dictionary) {
    if (!context || !dictionary) return E_POINTER;
    auto result = XRMake<IXRResourceDictionary>();
    HRESULT hr = S_OK;
    if (root.name == "ResourceDictionary") {
        hr = FillDictionary(result.Get(), root.children, context);
    } else if (root.name == "Application") {
        for (const XamlNode& child : root.children) {
            if (child.name != "Application.Resources") return context->Fail(child.line, "unexpected " + child.name);
            const std::vector<XamlNode>* entries = &child.children;
            if (child.children.size() == 1 && child.children[0].name == "ResourceDictionary")
                entries = &child.children[0].children;
            hr = FillDictionary(result.Get(), *entries, context);
            if (FAILED(hr)) break;
        }
    } else {
        return context->Fail(root.line, "the application markup is a ResourceDictionary");
    }
    if (FAILED(hr)) return hr;
    *dictionary = result.Detach();
    return S_OK;
}

HRESULT LoadXamlText(const std::string& text, XamlLoadContext* context, IXRDependencyObject** object) {
    if (!context || !object) return E_POINTER;
    XamlNode root;
    std::string error;
    if (!ParseXamlMarkup(text, context->sourceName, &root, &error)) {
        context->error = error;
        return E_FAIL;
    }
    std::vector<std::string> errors;
    auto known = [](const std::string&) { return true; };  // the loader's factory decides
    if (!ValidateXamlTree(root, context->sourceName, known, &errors)) {
        context->error = errors.empty() ? context->sourceName + ": invalid markup" : errors.front();
        return E_FAIL;
    }
    return LoadXamlObject(root, context, object);
}
