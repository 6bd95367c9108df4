// A placeholder shows its class name and "not built yet" in the user's
// language. On a page its button goes to the home page; on a window it
// closes the window as a finished dialog does, so that the opener's
// completion handler runs; an embedded control shows its name alone.
#include "ui/shell/placeholder_control.h"

#include <cmath>
#include <new>
#include <string>

#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "texts/text_tables.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/user_control_classes.h"

namespace {

constexpr int kHomePage = 2;

class PlaceholderControl : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        FindElement("brdPlaceholder", &brdPlaceholder);
        FindElement("txtPlaceholderText", &txtPlaceholderText);
        FindElement("btnPlaceholder", &btnPlaceholder);
        if (!brdPlaceholder || !txtPlaceholderText || !btnPlaceholder) return E_FAIL;
        txtPlaceholderText->SetText(Wide(Tr(kTxtPasEncoreConstruit)));
        switch (Type().kind) {
        case UserControlKind::Page:
            // A page fills the screen below nothing: the whole root grid.
            brdPlaceholder->SetWidth(NAN);
            brdPlaceholder->SetHeight(NAN);
            btnPlaceholder->SetContent(Wide(Tr(kTxtAccueil)).c_str());
            break;
        case UserControlKind::Window:
            btnPlaceholder->SetContent(Wide(Tr(kTxtFermer)).c_str());
            break;
        case UserControlKind::Control:
            brdPlaceholder->SetWidth(NAN);
            brdPlaceholder->SetHeight(NAN);
            txtPlaceholderText->SetVisibility(XRVisibility_Collapsed);
            btnPlaceholder->SetVisibility(XRVisibility_Collapsed);
            return S_OK;
        }
        return btnPlaceholder->AddClickEventHandler(CreateDelegate(this, &PlaceholderControl::OnButtonClick));
    }

private:
    // A text of the table as the elements take it.
    static std::u16string Wide(const char* text) {
        char16_t wide[kWideTextLength];
        AnsiToWide(wide, kWideTextLength, text);
        return wide;
    }
    static constexpr size_t kWideTextLength = 64;

    bool OnMessageStack() const {
        for (const auto& window : gMessageStack)
            if (window.Get() == this) return true;
        return false;
    }

    HRESULT OnButtonClick(IXRDependencyObject*, XRRoutedEventArgs*) {
        if (Type().kind == UserControlKind::Page) return ShowPage(kHomePage);
        if (OnMessageStack()) {
            // A message window finishes as its own handler does: disabled and
            // enabled again, its opener then removes it.
            SetIsEnabled(false);
            SetIsEnabled(true);
            return S_OK;
        }
        ClosePopup(1);
        return S_OK;
    }

    XRPtr<IXRBorder> brdPlaceholder;
    XRPtr<IXRTextBlock> txtPlaceholderText;
    XRPtr<IXRButton> btnPlaceholder;
};

}  // namespace

CustomUserControl* MakePlaceholderControl(const UserControlClass& type) {
    return new (std::nothrow) PlaceholderControl(type);
}
