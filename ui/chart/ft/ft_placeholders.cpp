#include "ui/chart/ft/ft_placeholders.h"

#include "menus/channel_texts.h"
#include "core/setup_record.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"

HRESULT FtParameterButtonPlaceholder(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return sender && args ? S_OK : E_INVALIDARG;
}

HRESULT FtInteractionPlaceholder(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    return sender && args ? S_OK : E_INVALIDARG;
}

void FtRefreshCursorsPlaceholder(Page_Ft* page) {
    const int shown = gFtCursorsShown == 1 ? 1 : 0;
    SetElementVisible(page->Get<IXRPolyline>(kFt_plnCurseur1).Get(), shown);
    SetElementVisible(page->Get<IXRPolyline>(kFt_plnCurseur2).Get(), shown);
}

void FtRefreshValueTablePlaceholder(Page_Ft*) {}

void FtUpdateReviewScrollBarPlaceholder(Page_Ft*) {}

void FtRefreshTriggerControlsPlaceholder(Page_Ft* page) {
    char name[8] = "";
    FormatChannelLabel(name, gSetup.DisplayTriggerChannel);
    SetChildText(page->Get<IXRGrid>(kFt_grdBoutonsFt), 17, name, nullptr);
}

void FtTemplateViewPlaceholder(Page_Ft*) {}

void FtRefreshParameterLimitsPlaceholder(Page_Ft*) {}

void StatusUpdateForPage(IXRUIElement*) {}
