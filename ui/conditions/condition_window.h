// The base of the condition windows: elements found by name, their Click
// and Loaded handlers hooked, and the one window of each class on screen
// that the answers of its pop-ups (plain functions) refresh.
#pragma once
#include <cstdio>
#include <utility>

#include "ui/shell/custom_user_control.h"

template <class Self>
class ConditionWindow : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    using Handler = HRESULT (Self::*)(IXRDependencyObject*, XRRoutedEventArgs*);

    // The window of this class on top of its openers, or null.
    static Self* Shown() { return static_cast<Self*>(shown_); }

protected:
    ~ConditionWindow() override {
        if (shown_ == this) shown_ = nullptr;
    }
    void MarkShown() { shown_ = this; }

    // Finds grid name into the slot (`&reference`); false (and *failed
    // set) when missing.
    bool BindGrid(const char* name, IXRGrid** slot, HRESULT* failed) {
        if (SUCCEEDED(FindElement(name, slot))) return true;
        *failed = E_FAIL;
        return false;
    }
    // Hooks handler to the Click of the button (of any kind) called name.
    void HookClick(const char* name, Handler handler, HRESULT* failed) {
        HookClick(name, CreateDelegate(static_cast<Self*>(this), handler), failed);
    }
    void HookClick(const char* name, XREvent<XRRoutedEventArgs>::Handler handler, HRESULT* failed) {
        XRPtr<IXRButtonBase> button;
        if (FAILED(FindElement(name, &button))) {
            *failed = E_FAIL;
            return;
        }
        button->AddClickEventHandler(std::move(handler));
    }
    // HookClick for format % i, i from first to last.
    void HookClicks(const char* format, int first, int last, Handler handler, HRESULT* failed) {
        char name[64];
        for (int i = first; i <= last; ++i) {
            std::snprintf(name, sizeof name, format, i);
            HookClick(name, handler, failed);
        }
    }
    void HookLoaded(const XRPtr<IXRGrid>& root, Handler handler) {
        if (root) root->AddLoadedEventHandler(CreateDelegate(static_cast<Self*>(this), handler));
    }

private:
    static inline ConditionWindow* shown_ = nullptr;
};
