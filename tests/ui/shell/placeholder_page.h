// A placeholder page made through the placeholder factory itself, put in the
// root grid as the page switch puts a page: a class whose screen is not built
// yet, reached whatever page id or window it has.
#pragma once
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/placeholder_control.h"
#include "ui/shell/user_control_classes.h"

// Built on the markup of a class whose screen is not built, whose packed
// markup is then the placeholder's; once every class has its screen there is
// none, and `available` is false.
struct PlaceholderPage {
    const UserControlClass* found = FirstUnbuilt();
    bool available = found != nullptr;
    UserControlClass type = found ? *found : UserControlClass{};
    XRPtr<IXRCustomUserControlBase> runtime{new IXRCustomUserControlBase(found ? found->name : "none")};
    XRPtr<IXRCustomUserControl> control;

    static const UserControlClass* FirstUnbuilt() {
        for (const UserControlClass& c : kUserControlClasses)
            if (!IsUserControlBuilt(c.name)) return &c;
        return nullptr;
    }

    HRESULT Show() {
        if (!available) return E_NOTIMPL;
        type.kind = UserControlKind::Page;
        const HRESULT hr = CreateUserControl(type, MakePlaceholderControl, runtime.Get(), &control);
        if (FAILED(hr)) return hr;
        XRPtr<IXRUIElementCollection> children;
        if (FAILED(GetRootGridChildren(&children)) || !children) return E_UNEXPECTED;
        children->Clear();
        return children->Add(runtime.Get());
    }
};
