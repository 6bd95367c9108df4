/*
 * Tells whether an element found by name really has the interface that a binding row names for it.
 */
#include "ui/chart/element_binding.h"

#include <cstring>

// The kind is compared letter for letter, and a null object gives false for each kind, since a
// dynamic_cast of null yields null. A misspelt kind is not refused: it falls through to the last
// test, which accepts any IXRUIElement.
bool ElementIsOfKind(IXRDependencyObject* object, const char* kind) {
    if (std::strcmp(kind, "Grid") == 0) return dynamic_cast<IXRGrid*>(object) != nullptr;
    if (std::strcmp(kind, "Button") == 0) return dynamic_cast<IXRButton*>(object) != nullptr;
    if (std::strcmp(kind, "TextBlock") == 0) return dynamic_cast<IXRTextBlock*>(object) != nullptr;
    if (std::strcmp(kind, "Rectangle") == 0) return dynamic_cast<IXRRectangle*>(object) != nullptr;
    if (std::strcmp(kind, "Image") == 0) return dynamic_cast<IXRImage*>(object) != nullptr;
    if (std::strcmp(kind, "Polyline") == 0) return dynamic_cast<IXRPolyline*>(object) != nullptr;
    if (std::strcmp(kind, "RepeatButton") == 0) return dynamic_cast<IXRRepeatButton*>(object) != nullptr;
    if (std::strcmp(kind, "RadioButton") == 0) return dynamic_cast<IXRRadioButton*>(object) != nullptr;
    if (std::strcmp(kind, "Slider") == 0) return dynamic_cast<IXRSlider*>(object) != nullptr;
    // The status control is one of the program's own user controls.
    return dynamic_cast<IXRUIElement*>(object) != nullptr;
}
