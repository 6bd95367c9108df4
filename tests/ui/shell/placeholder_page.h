// A placeholder page made through the placeholder factory itself, put in the
// root grid as the page switch puts a page: once every page id shows a built
// screen, this is how the shell's tests still reach a placeholder page.
#pragma once
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/placeholder_control.h"

// Built on the markup of the embedded "Bargraph" class, which no screen of
// this program builds: its packed markup is the placeholder's.
struct PlaceholderPage {
    UserControlClass type = *FindUserControlClass("Bargraph");
    XRPtr<IXRCustomUserControlBase> runtime{new IXRCustomUserControlBase("Bargraph")};
    XRPtr<IXRCustomUserControl> control;

    HRESULT Show() {
        type.kind = UserControlKind::Page;
        const HRESULT hr = CreateUserControl(type, MakePlaceholderControl, runtime.Get(), &control);
        if (FAILED(hr)) return hr;
        XRPtr<IXRUIElementCollection> children;
        if (FAILED(GetRootGridChildren(&children)) || !children) return E_UNEXPECTED;
        children->Clear();
        return children->Add(runtime.Get());
    }
};
