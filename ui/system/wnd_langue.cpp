/*
 * Two pop-ups, one choosing the interface language and one the backlight level. In both, OnLoaded
 * finds the named elements and hooks the handlers, and a handler writes the shared saved state
 * through the locked setters. A language click posts the commit of the setup record and closes the
 * window. A slider move changes the level and applies it at once, but the settings are saved by
 * the close button.
 */
#include "ui/system/wnd_langue.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "menus/backlight.h"
#include "storage/settings_save.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kLanguages = 6;
constexpr int kEnglish = 1;
constexpr uint8_t kDayFirst = 0;
constexpr uint8_t kMonthFirst = 1;
constexpr int kTitleChild = 1;
constexpr uint8_t kLowestLevel = 1;
constexpr uint8_t kHighestLevel = 63;

class Wnd_Langue : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        HRESULT hr = FindElement("grdLangue", &grdLangue);
        char name[24];
        // Runs one past the languages: buttons 0 to 5 choose a language, button 6 closes. A
        // missing button makes the result E_FAIL, yet the remaining ones are still hooked.
        for (int i = 0; i <= kLanguages; ++i) {
            std::snprintf(name, sizeof name, "btngrdLangue_%d", i);
            if (FAILED(FindElement(name, &buttons_[i]))) {
                hr = E_FAIL;
                continue;
            }
            buttons_[i]->AddClickEventHandler(
                CreateDelegate(this, i < kLanguages ? &Wnd_Langue::OnLanguageClick : &Wnd_Langue::OnCloseClick));
        }
        return hr;
    }

private:
    HRESULT OnLanguageClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The index is the button's place in its parent, so the order in the markup decides the
        // language. An index out of range changes nothing, but the window closes all the same.
        if (index >= 0 && index < kLanguages) {
            // Tr reads the language from other threads' texts too.
            SetLockedByte(&gSavedState.Language, index);
            SetLockedByte(&gSetup.DateFormat, index == kEnglish ? kMonthFirst : kDayFirst);
            PostUiAction(CommitSetupRecord);
        }
        ClosePopup(1);
        return S_OK;
    }
    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grdLangue;
    XRPtr<IXRButton> buttons_[kLanguages + 1];
};

class Wnd_Lumin : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr =
            BindElements("grdWndLumin", &grdWndLumin, "sldLumin", &sldLumin, "btngrdNetwork_2", &btngrdNetwork_2);
        if (sldLumin) sldLumin->AddValueChangedEventHandler(CreateDelegate(this, &Wnd_Lumin::OnBrightnessChanged));
        if (btngrdNetwork_2) btngrdNetwork_2->AddClickEventHandler(CreateDelegate(this, &Wnd_Lumin::OnCloseClick));
        SetChildText(grdWndLumin, kTitleChild, Tr(kTxtFwLuminositeEcran), nullptr);
        // The handler is hooked first: setting the position applies the
        // stored level once.
        if (sldLumin) sldLumin->SetValue(static_cast<float>(gSavedState.BacklightLevel));
        return hr;
    }

private:
    HRESULT OnBrightnessChanged(IXRDependencyObject* sender, XRValueChangedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        float value = 0;
        // Needs no null check, as this handler is hooked on the slider itself.
        sldLumin->GetValue(&value);
        SetLockedByte(&gSavedState.BacklightLevel, BacklightLevelFromSlider(value));
        RestoreBacklight();
        return S_OK;
    }
    HRESULT OnCloseClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        SaveAllSettings();
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grdWndLumin;
    XRPtr<IXRSlider> sldLumin;
    XRPtr<IXRButton> btngrdNetwork_2;
};

}  // namespace

uint8_t BacklightLevelFromSlider(float value) {
    // Written as a negation so that a NaN also ends at the lowest level. 0.4 gives 1, 62.5 rounds
    // to 63 and 200 gives 63, so the cast below cannot overflow.
    if (!(value >= kLowestLevel)) return kLowestLevel;
    if (value >= kHighestLevel) return kHighestLevel;
    return static_cast<uint8_t>(std::lround(value));
}

CustomUserControl* MakeWndLangue(const UserControlClass& type) { return new (std::nothrow) Wnd_Langue(type); }
CustomUserControl* MakeWndLumin(const UserControlClass& type) { return new (std::nothrow) Wnd_Lumin(type); }
