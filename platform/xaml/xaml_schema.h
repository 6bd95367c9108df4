// The XAML schema: the element types the runtime implements, their bases and
// their properties, and the checks the packer runs on every markup file.
//
// Names are the markup's own: an element "E" with an attribute "P" of E or
// of a base; a property element "E.P" inside an element of type E (or of a
// type derived from E); attached properties of Grid and Canvas on every
// UIElement; "QES:Class" for a user control of the program (the attributes of
// UserControl). xmlns declarations, x:Name, x:Key, x:Class, Name and the
// designer namespaces' attributes (mc:*, d:*) are allowed everywhere.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/xaml/xaml_markup.h"

struct XamlElementSchema {
    const char* name;
    const char* base;  // nullptr at a root type
    std::vector<const char*> attributes;
    bool content;     // may have child elements (other than property elements)
    bool isAbstract;  // a base only, never an element of the markup
};

constexpr const char* kXamlUserControlPrefix = "QES:";

// The row of a type; nullptr for an unknown name and for "QES:" names.
const XamlElementSchema* FindXamlElementSchema(const std::string& name);
// Every row, for the checks that walk them.
const XamlElementSchema* XamlElementSchemaRows(size_t* count);
bool XamlElementAllowsAttribute(const std::string& element, const std::string& attribute);
// propertyElement as written ("Border.Background") inside an element named parent.
bool XamlElementAllowsPropertyElement(const std::string& parent, const std::string& propertyElement);

// Checks a parsed markup tree: known elements, none abstract, known
// attributes, each given once, property elements in their owners, children
// and text only where the element takes content, known user-control classes
// (isKnownUserControl gets the name after "QES:"), x:Name unique within its
// name scope (the file; the content of a nested user control is a scope of
// its own) and x:Key unique within one dictionary. Appends
// "SOURCE:LINE: message" errors; true when there are none.
bool ValidateXamlTree(const XamlNode& root, const std::string& sourceName,
                      const std::function<bool(const std::string&)>& isKnownUserControl,
                      std::vector<std::string>* errors);
