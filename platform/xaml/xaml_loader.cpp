// Markup to objects. Attributes are applied in the order written, except
// Style, which goes first so that the element's own attributes win over it.
#include "platform/xaml/xaml_loader.h"

#include <string_view>

#include "platform/xaml/xaml_markup.h"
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

HRESULT ApplyAttribute(IXRDependencyObject* object, const XamlAttribute& attribute, XamlLoadContext* context) {
    const std::string& name = attribute.name;
    const std::string& value = attribute.value;
    std::string key;
    if (StaticResourceKey(value, &key)) {
        IXRDependencyObject* resource = context->FindResource(key);
        if (!resource) return context->Fail(attribute.line, "no resource named '" + key + "'");
        HRESULT hr = object->SetPropertyObject(name, resource);
        if (FAILED(hr))
            return context->Fail(attribute.line, "resource '" + key + "' does not fit attribute '" + name + "'");
        return S_OK;
    }
    if (value == "{x:Null}"sv) {
        HRESULT hr = object->SetPropertyObject(name, nullptr);
        if (SUCCEEDED(hr)) return hr;
    }
    if (name == "x:Name"sv || name == "Name"sv) {
        auto* element = dynamic_cast<IXRFrameworkElement*>(object);
        if (!element) return context->Fail(attribute.line, "only elements take a name");
        if (value.empty()) return context->Fail(attribute.line, "empty name");
        if (!context->scope->names.emplace(value, element).second)
            return context->Fail(attribute.line, "the name '" + value + "' is used twice");
        element->SetName(value.c_str());
        element->registeredIn = context->scope;
        return S_OK;
    }
    HRESULT hr = object->SetPropertyText(name, value, context);
    if (hr == E_NOTIMPL)
        return context->Fail(attribute.line, std::string("unknown attribute '") + name + "' on " + object->TypeName());
    if (FAILED(hr)) return context->Fail(attribute.line, "bad value '" + value + "' for attribute '" + name + "'");
    return S_OK;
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

HRESULT FillDictionary(IXRResourceDictionary* dictionary, const std::vector<XamlNode>& entries,
                       XamlLoadContext* context) {
    // Later entries may refer to earlier ones of the same dictionary.
    context->dictionaries.push_back(dictionary);
    HRESULT result = S_OK;
    for (const XamlNode& entry : entries) {
        XRPtr<IXRDependencyObject> object;
        result = BuildObject(entry, context, &object);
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

// <Owner.Property> children.
HRESULT ApplyPropertyElement(IXRDependencyObject* object, const XamlNode& node, XamlLoadContext* context,
                             bool* pushedDictionary) {
    std::string property = node.name.substr(node.name.find('.') + 1);
    if (property == "Resources") {
        auto dictionary = XRMake<IXRResourceDictionary>();
        const std::vector<XamlNode>* entries = &node.children;
        if (node.children.size() == 1 && node.children[0].name == "ResourceDictionary")
            entries = &node.children[0].children;
        HRESULT hr = FillDictionary(dictionary.Get(), *entries, context);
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
        hr = object->SetPropertyObject(property, value.Get());
        if (FAILED(hr))
            return context->Fail(child.line, std::string(child.name) + " does not fit property '" + property + "'");
    }
    return S_OK;
}

HRESULT AddContent(IXRDependencyObject* object, const XamlNode& child, XamlLoadContext* context) {
    XRPtr<IXRDependencyObject> value;
    HRESULT hr = BuildObject(child, context, &value);
    if (FAILED(hr)) return hr;
    if (auto* style = dynamic_cast<IXRStyle*>(object)) hr = style->SetPropertyObject("Setters", value.Get());
    else hr = object->AddContentObject(value.Get());
    if (FAILED(hr)) return context->Fail(child.line, std::string(object->TypeName()) + " cannot hold " + child.name);
    return S_OK;
}

// Attributes, then property elements and content in the order written.
HRESULT FillObject(IXRDependencyObject* object, const XamlNode& node, XamlLoadContext* context) {
    HRESULT hr = ApplyAttributes(object, node, context);
    if (FAILED(hr)) return hr;
    size_t pushed = 0;
    auto* const asDictionary = node.children.empty() ? nullptr : dynamic_cast<IXRResourceDictionary*>(object);
    for (const XamlNode& child : node.children) {
        bool isProperty = child.name.find('.') != std::string::npos && !StartsWith(child.name, "QES:");
        if (isProperty) {
            bool dictionary = false;
            hr = ApplyPropertyElement(object, child, context, &dictionary);
            if (dictionary) ++pushed;
        } else if (auto* dictionary = asDictionary) {
            std::vector<XamlNode> one{child};
            hr = FillDictionary(dictionary, one, context);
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
    if (auto* list = node.name == "ListBox"sv ? dynamic_cast<IXRListBox*>(object) : nullptr;
        list && list->selectedIndex >= 0) {
        int wanted = list->selectedIndex;
        list->selectedIndex = -1;
        if (FAILED(list->SetSelectedIndex(wanted)))
            return context->Fail(node.line, "SelectedIndex past the items");
    }
    return S_OK;
}

HRESULT BuildObject(const XamlNode& node, XamlLoadContext* context, IXRDependencyObject** out) {
    XRPtr<IXRDependencyObject> object;
    if (StartsWith(node.name, "QES:")) {
        std::string className = node.name.substr(4);
        if (!context->createUserControl) return context->Fail(node.line, "no user control '" + className + "'");
        XRPtr<IXRUIElement> element;
        HRESULT hr = context->createUserControl(className, &element);
        if (FAILED(hr) || !element) return context->Fail(node.line, "cannot create user control '" + className + "'");
        object = XRPtr<IXRDependencyObject>(element.Get());
    } else {
        object = CreateXamlObject(node.name);
        if (!object) return context->Fail(node.line, "unknown element <" + node.name + ">");
    }
    HRESULT hr = FillObject(object.Get(), node, context);
    if (FAILED(hr)) return hr;
    *out = object.Detach();
    return S_OK;
}

}  // namespace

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
    if (auto* element = dynamic_cast<IXRUIElement*>(built.Get()); element && !element->OwnNameScope())
        element->SetNameScope(context->scope);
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
