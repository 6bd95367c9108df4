// The cover page as far as the shell needs it: the root grid, the model's
// name and one check box that shows that touches reach the page. Its
// start-up timer and version texts come with the cover page's own work.
#include "ui/shell/page_garde.h"

#include <new>

#include "runtime/program_entry.h"
#include "ui/shell/custom_user_control.h"

namespace {

class Page_Garde : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;

    HRESULT OnLoaded(IXRDependencyObject*) override {
        FindElement("grdPgGarde", &grdPgGarde);
        FindElement("txtPlaceholderTitle", &txtPlaceholderTitle);
        FindElement("chkPlaceholder", &chkPlaceholder);
        if (!grdPgGarde || !txtPlaceholderTitle || !chkPlaceholder) return E_FAIL;
        return txtPlaceholderTitle->SetText(gTenChannelVariant == 1 ? u"QES560" : u"QES580");
    }

private:
    XRPtr<IXRGrid> grdPgGarde;
    XRPtr<IXRTextBlock> txtPlaceholderTitle;
    XRPtr<IXRCheckBox> chkPlaceholder;
};

}  // namespace

CustomUserControl* MakePageGarde(const UserControlClass& type) { return new (std::nothrow) Page_Garde(type); }
