// What the F(t) page exchanges with the windows it opens (the channel
// pickers' words), and small routines of the page that need nothing more.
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
// The custom-channels window (62/72) keeps no alternate flag of its own,
// so there is nothing to clear.
void FtClearCustomChannelsAlternate();
