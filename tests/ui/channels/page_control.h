// The channel pages' tests find their page among the root grid's children.
#pragma once
#include <string>

#include "tests/ui/shell/shell_fixture.h"

// The user control of class typeName shown in the root grid, or null.
inline XRPtr<IXRCustomUserControlBase> ShownPageControl(const char* typeName) {
    XRPtr<IXRUIElementCollection> children;
    GetRootGridChildren(&children);
    int count = 0;
    if (children) children->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        XRPtr<IXRUIElement> child;
        children->GetItem(i, &child);
        if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(child.Get()))
            if (std::string(control->TypeName()) == typeName) return XRPtr<IXRCustomUserControlBase>(control);
    }
    return {};
}
