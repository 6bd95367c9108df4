// PLACEHOLDERS of what the F(t) page exchanges with windows not built yet
// (the channel pickers' exchange words), and the page's routines that need
// nothing more: each does the least its caller here needs.
#pragma once
#include "platform/xaml/xaml_application.h"

class Page_Ft;

// The status control lays itself out for the page shown.
void StatusUpdateForPage(IXRUIElement* status);
// The display button's caption (child 1 of the tool bar): one routine for
// the set-up and the display panel.
void CaptionDisplayButton(Page_Ft* page);

// The single-channel choice (pop-ups 64/71) is given the page's channel
// and hands back the one chosen.
void FtPrepareSingleChannelChoice(int channel);
int FtChosenChannel();
// The choice of one of A1 to A4 (pop-up 13) opens on channel and hands
// back the one chosen.
void FtPrepareChannelChoice(int channel);
int FtChosenChoiceChannel();
// The recorded-channels window (59/69) limited to what the acquisition
// memory holds, while opened from this page.
void FtSetAcquisitionChannelsReview();
void FtClearAcquisitionChannelsReview();
// PLACEHOLDER: the custom-channels window (62/72) has no alternate flag of
// its own, so there is nothing to clear.
void FtClearCustomChannelsAlternatePlaceholder();
