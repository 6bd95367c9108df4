// Property values read from markup text once and set on every object built
// from that markup since. A parsed value sets exactly what SetPropertyText
// sets for the same name and text on an object of the type it was parsed
// for; names, types or texts it does not cover stay with SetPropertyText.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xaml/xaml_elements.h"

// What a type of the object factory is, for the loader's decisions about
// its markup (which setter a name reaches, where content and text go).
enum XamlTypeTrait : uint32_t {
    kXamlUIElement = 1u << 0,
    kXamlFrameworkElement = 1u << 1,
    kXamlPanel = 1u << 2,
    kXamlStackPanel = 1u << 3,
    kXamlBorder = 1u << 4,
    kXamlTextBlock = 1u << 5,
    kXamlTextBox = 1u << 6,
    kXamlControl = 1u << 7,
    kXamlContentControl = 1u << 8,
    kXamlButtonBase = 1u << 9,
    kXamlShape = 1u << 10,
    kXamlRowDefinition = 1u << 11,
    kXamlColumnDefinition = 1u << 12,
    kXamlSolidColorBrush = 1u << 13,
    kXamlStyle = 1u << 14,
    kXamlResourceDictionary = 1u << 15,
    kXamlListBox = 1u << 16,
    // Set on every type the factory makes, so that a known type never has
    // no traits.
    kXamlFactoryType = 1u << 31,
};

using XamlObjectMaker = IXRDependencyObject* (*)();
// The factory's maker of a markup type, and its traits; nullptr when the
// factory has no such type.
XamlObjectMaker FindXamlObjectMaker(const std::string& typeName, uint32_t* traits);
// The traits of an object whose type is not known before it exists.
uint32_t XamlTraitsOf(IXRDependencyObject* object);

// Kept small: a page's markup holds tens of thousands, all read on every
// build. A slot reads one of the values, the one its parse wrote.
struct XamlParsedProperty {
    uint8_t slot = 0;  // 0: not parsed, SetPropertyText's
    uint8_t which = 0;
    union Value {
        Value() : number(0) {}
        float number;
        int integer;
        XRColor colour;
        XRThickness thickness;
        XRGridLength length;
    } value;
    std::unique_ptr<const std::u16string> text;  // rare, and kept out of the way
};

// Parses value for the named property of an object with traits; false
// (and *parsed untouched) where SetPropertyText is to decide.
bool XamlParseProperty(uint32_t traits, const std::string& name, const std::string& value,
                       XamlParsedProperty* parsed);
// The marks that parsed values set raise (layout or paint everything
// again), each raised once per stretch of a build: a mark raised again
// before anything could have taken it changes nothing (the pending marks,
// the frame's ask and "everything changed" stay set) but the layout
// generation, which layout compares for equality only and reads outside
// builds. A build forgets what it raised when it calls out (a user
// control's creation runs program code, which may lay out and paint).
struct XamlHeldMarks {
    bool layout = false;
    bool visual = false;
    void Raise(bool layoutToo);
    void Forget() { layout = visual = false; }
};

// Sets a parsed value on an object of the traits it was parsed for; value:
// the text it was parsed from, read only where XamlParsedPropertyReadsText.
HRESULT XamlApplyParsedProperty(IXRDependencyObject* object, const XamlParsedProperty& parsed,
                                std::string_view value, XamlHeldMarks* marks);
// True where the value set is the text itself (a font family): the one
// parsed value that reads its text again.
bool XamlParsedPropertyReadsText(const XamlParsedProperty& parsed);
