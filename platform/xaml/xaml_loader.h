// Turns parsed markup into live objects: elements with their properties,
// property elements, keyed resources and styles, x:Names in their scope,
// and the user controls that markup names as QES:Class.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/xaml/xaml_elements.h"
#include "platform/xaml/xaml_parsed_property.h"

struct XamlNode;

class XamlLoadContext {
public:
    std::string sourceName;
    // The scope the markup's x:Names go into.
    std::shared_ptr<XRNameScope> scope = std::make_shared<XRNameScope>();
    // Creates the element of a user-control class that markup names as
    // QES:Class; unset, such markup fails.
    std::function<HRESULT(const std::string& className, IXRUIElement** element)> createUserControl;
    // The first failure, as "FILE:LINE: message".
    std::string error;
    // What the values parsed in advance raised since the build last called out.
    XamlHeldMarks heldMarks;

    // Keyed resources seen so far, innermost last; the application's
    // dictionary is searched after them.
    std::vector<IXRResourceDictionary*> dictionaries;
    IXRDependencyObject* FindResource(const std::string& key) const;
    HRESULT Fail(int line, const std::string& message);
};

// The application's resource dictionary (its styles and brushes), searched
// by every markup load; empty until the application markup is loaded.
IXRResourceDictionary* XamlApplicationResources();
void XamlSetApplicationResources(IXRResourceDictionary* dictionary);

// Builds the object of a markup root.
HRESULT LoadXamlObject(const XamlNode& root, XamlLoadContext* context, IXRDependencyObject** object);
// Loads markup whose root is a UserControl into an existing control: the
// root's properties go onto the control and its content becomes the
// control's content. The control gets the context's scope as its own.
HRESULT LoadXamlIntoControl(const XamlNode& root, IXRUserControl* control, XamlLoadContext* context);
// Loads markup whose root is a ResourceDictionary (or an Application with
// Application.Resources).
HRESULT LoadXamlResourceDictionary(const XamlNode& root, XamlLoadContext* context,
                                   IXRResourceDictionary** dictionary);
// Parses, checks and loads markup text.
HRESULT LoadXamlText(const std::string& text, XamlLoadContext* context, IXRDependencyObject** object);

// Markup made ready to be built many times (a page shown again and again):
// what every build would decide about each node is decided once. It keeps
// the parsed tree it was made from. The loads below build what the loads of
// the tree build, with the same errors.
struct XamlCompiledMarkup;
std::shared_ptr<const XamlCompiledMarkup> CompileXamlMarkup(std::shared_ptr<const XamlNode> tree);
const XamlNode& XamlCompiledTree(const XamlCompiledMarkup& markup);
HRESULT LoadXamlObject(const XamlCompiledMarkup& markup, XamlLoadContext* context, IXRDependencyObject** object);
HRESULT LoadXamlIntoControl(const XamlCompiledMarkup& markup, IXRUserControl* control, XamlLoadContext* context);
// Set, the loads of compiled markup walk its parsed tree instead: the
// reference that the compiled builds are checked and measured against.
void XamlBuildFromParsedTree(bool parsedTree);
bool XamlBuildsFromParsedTree();
