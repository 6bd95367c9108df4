// The power-analysis strip that the network set-up, analysis recording,
// configuration, logic-input and home pages carry: a small phasor diagram,
// the U, I and F texts, inputs 3 to 6 with a check box each and the sixteen
// logic inputs. Its refresh shares timers 13 and 14 with the live view.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "ui/shell/custom_user_control.h"

class BargraphEPA : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    // Binding order of the named elements.
    enum Element {
        kRoot, kPhasors, kPhasorButton, kValues, kCheck3, kCheck6 = kCheck3 + 3, kValuesButton, kInputButton3,
        kInputButton6 = kInputButton3 + 3, kLogic, kLogicValues, kLogicButton, kLogicCheck, kElementCount
    };

    HRESULT OnLoaded(IXRDependencyObject* root) override;
    HRESULT BindElements();
    IXRDependencyObject* Element(int e) const { return e >= 0 && e < kElementCount ? elements_[e].Get() : nullptr; }
    XRPtr<IXRGrid> Grid(int e) const { return XRPtr<IXRGrid>(dynamic_cast<IXRGrid*>(Element(e))); }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnValuesButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnLogicButton(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnLogicCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args);
    HRESULT OnChannelCheck(IXRDependencyObject* sender, XRRoutedEventArgs* args);

    // Also run by the network set-up page after a change of the network
    // type or of the colours.
    void ApplyNetworkLayout();
    void RefreshChannelChecks();
    void RefreshLogicSection();

    static void OnPhasorTimer(struct HostWindow* window, uint32_t id);
    static void OnValuesTimer(struct HostWindow* window, uint32_t id);
    // True on the pages that carry the strip.
    static bool ServesPage(int32_t page);

private:
    XRPtr<IXRDependencyObject> elements_[kElementCount];
};

// The strip of the page shown; the page switch releases it.
extern XRPtr<IXRCustomUserControl>& gBargraphEpa;
extern uint32_t gBargraphEpaPhasorTimer;
extern uint32_t gBargraphEpaValuesTimer;

CustomUserControl* MakeBargraphEpa(const struct UserControlClass& type);
