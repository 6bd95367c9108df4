// PLACEHOLDERS of the F(t) page's interaction (cursors and their read-outs,
// the tool bar's actions, the review bar, the template view, the display
// trigger controls, page navigation) and of the status control: each does
// the least its caller here needs until those parts are built.
#pragma once
#include "platform/xaml/xaml_application.h"

class Page_Ft;

// Click handlers of the tool bar, the template bar, the review bar, the
// page arrows and the value-panel buttons: they check their arguments.
HRESULT FtParameterButtonPlaceholder(IXRDependencyObject* sender, XRRoutedEventArgs* args);
HRESULT FtInteractionPlaceholder(IXRDependencyObject* sender, XRRoutedEventArgs* args);
// The cursor lines and the measurement grid follow the cursor state.
void FtRefreshCursorsPlaceholder(Page_Ft* page);
void FtRefreshValueTablePlaceholder(Page_Ft* page);
void FtUpdateReviewScrollBarPlaceholder(Page_Ft* page);
// The trigger channel button's caption: the trigger channel's short name.
void FtRefreshTriggerControlsPlaceholder(Page_Ft* page);
void FtTemplateViewPlaceholder(Page_Ft* page);
// The captions of the item limit buttons ("Max.", "Min."): the markup's
// texts stand until the limits' actions are built.
void FtRefreshParameterLimitsPlaceholder(Page_Ft* page);
// The status control lays itself out for the page shown.
void StatusUpdateForPage(IXRUIElement* status);
// The display button's caption (child 1 of the tool bar): one routine for
// the set-up and the display panel.
void CaptionDisplayButton(Page_Ft* page);
