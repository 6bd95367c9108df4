/*
 * Edits one colour, held in gColourChoice, with three sliders and a palette of ready-made
 * swatches, and paints the result into a preview shape. Loading finds the elements and hooks the
 * handlers; the sliders and the preview are filled from gColourChoice later, when the root grid
 * raises its own loaded event. A moved slider rebuilds the colour from the three positions, while
 * a palette button sets the colour first and then moves the sliders to match. The exit button just
 * closes the pop-up, leaving the last colour in the global.
 */
#include "ui/chart/dialogs/wnd_couleur.h"

#include <cstdio>
#include <new>

#include "ui/shell/custom_user_control.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"

uint32_t gColourChoice = 0xFFFFFFFF;

namespace {

constexpr int kPreviewChild = 30;
constexpr int kPaletteButtons = 20;
constexpr int kRedSlider = 2, kGreenSlider = 5, kBlueSlider = 8;

// The negated test sends NaN to 0 together with zero and negatives; value <= 0 would let it reach
// the cast. The cap at 255 is needed because converting a float outside the byte's range is
// undefined. 254.9 gives 254.
uint8_t SliderByte(float value) {
    if (!(value > 0)) return 0;
    return value >= 255 ? 255 : static_cast<uint8_t>(value);
}

// The preview brush is the shell's own (gColourDialogBrush): it takes each
// colour chosen, so no palette button ever shares it.
IXRSolidColorBrush* PreviewBrush() { return gColourDialogBrush.Get(); }

class Wnd_Couleur : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        const HRESULT hr = BindElements();
        for (IXRSlider* slider : {sldgrdCouleur_2.Get(), sldgrdCouleur_5.Get(), sldgrdCouleur_8.Get()})
            if (slider) slider->AddValueChangedEventHandler(CreateDelegate(this, &Wnd_Couleur::OnSliderChanged));
        if (btngrdCouleur_51) btngrdCouleur_51->AddClickEventHandler(CreateDelegate(this, &Wnd_Couleur::OnExit));
        for (auto& button : btngrdCouleur_palette)
            if (button) button->AddClickEventHandler(CreateDelegate(this, &Wnd_Couleur::OnPaletteButton));
        if (grdCouleur) grdCouleur->AddLoadedEventHandler(CreateDelegate(this, &Wnd_Couleur::OnRootLoaded));
        return hr;
    }

private:
    HRESULT BindElements() {
        HRESULT hr = CustomUserControl::BindElements("grdCouleur", &grdCouleur, "sldgrdCouleur_2", &sldgrdCouleur_2,
                                                     "sldgrdCouleur_5", &sldgrdCouleur_5, "sldgrdCouleur_8",
                                                     &sldgrdCouleur_8);
        char name[32];
        // The palette buttons are named 31 to 50 and the exit button follows as 51. A missing one
        // marks the result as failed, but the loop goes on so that the others still work.
        for (int i = 0; i < kPaletteButtons; ++i) {
            std::snprintf(name, sizeof name, "btngrdCouleur_%d", 31 + i);
            if (FAILED(FindElement(name, &btngrdCouleur_palette[i]))) hr = E_FAIL;
        }
        if (FAILED(FindElement("btngrdCouleur_51", &btngrdCouleur_51))) hr = E_FAIL;
        return hr;
    }

    void ShowPreview() {
        if (!PreviewBrush()) return;
        PreviewBrush()->SetColor(gColourChoice);
        SetChildFill(grdCouleur, kPreviewChild, PreviewBrush(), 0);
    }

    HRESULT OnRootLoaded(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        // The opener's colour may come without alpha: 0x00102030 becomes 0xFF102030 before it is
        // shown.
        SetColourSliders(gColourChoice | 0xFF000000u);
        ShowPreview();
        return S_OK;
    }

    HRESULT OnSliderChanged(IXRDependencyObject* sender, XRValueChangedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        float r = 0, g = 0, b = 0;
        if (sldgrdCouleur_2) sldgrdCouleur_2->GetValue(&r);
        if (sldgrdCouleur_5) sldgrdCouleur_5->GetValue(&g);
        if (sldgrdCouleur_8) sldgrdCouleur_8->GetValue(&b);
        gColourChoice = ColourFromSliders(r, g, b);
        ShowPreview();
        return S_OK;
    }

    HRESULT OnPaletteButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        auto* button = dynamic_cast<IXRButton*>(sender);
        XRValue content;
        if (!button || FAILED(button->GetContent(&content))) return S_OK;
        auto* swatch = content.type == XRValueType_Object ? dynamic_cast<IXRShape*>(content.object.Get()) : nullptr;
        XRPtr<IXRBrush> fill;
        if (swatch) swatch->GetFill(&fill);
        // The fill is fetched into its own smart pointer before this, as swatch must not be used
        // once the value is freed.
        FreeXRValue(&content);
        auto* solid = dynamic_cast<IXRSolidColorBrush*>(fill.Get());
        if (!solid) return S_OK;
        XRColor colour = 0;
        solid->GetColor(&colour);
        gColourChoice = 0xFF000000u | (colour & 0xFFFFFF);
        // Painted here as well, because sliders already standing at this colour raise no change
        // that would do it.
        ShowPreview();
        SetColourSliders(gColourChoice);
        return S_OK;
    }

    // Each slider that moves raises its change, which rewrites the colour
    // from the three positions.
    void SetColourSliders(uint32_t colour) {
        // Set directly for the case where no slider moves. The colour is passed by value, so a
        // handler rewriting the global between the calls below does not disturb the parts still to
        // be set: from black to 0xFF102030 the global may pass through 0xFF100000 and 0xFF102000.
        gColourChoice = colour;
        if (sldgrdCouleur_2) sldgrdCouleur_2->SetValue(static_cast<float>((colour >> 16) & 0xFF));
        if (sldgrdCouleur_5) sldgrdCouleur_5->SetValue(static_cast<float>((colour >> 8) & 0xFF));
        if (sldgrdCouleur_8) sldgrdCouleur_8->SetValue(static_cast<float>(colour & 0xFF));
    }

    HRESULT OnExit(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (!sender || !args) return E_INVALIDARG;
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRGrid> grdCouleur;
    XRPtr<IXRSlider> sldgrdCouleur_2;
    XRPtr<IXRSlider> sldgrdCouleur_5;
    XRPtr<IXRSlider> sldgrdCouleur_8;
    XRPtr<IXRButton> btngrdCouleur_palette[kPaletteButtons];
    XRPtr<IXRButton> btngrdCouleur_51;
};

}  // namespace

uint32_t ColourFromSliders(float red, float green, float blue) {
    // Each part is within 0..255, so the sums never carry into the next byte: 16.7, 32 and 300
    // give 0xFF1020FF.
    return 0xFF000000u + SliderByte(red) * 65536u + SliderByte(green) * 256u + SliderByte(blue);
}

CustomUserControl* MakeWndCouleur(const UserControlClass& type) { return new (std::nothrow) Wnd_Couleur(type); }
