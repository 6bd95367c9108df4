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
// PLACEHOLDERS of the other pickers' exchange words: the channel choice
// (13) its channel byte; the power-item choice (14) its item; the
// custom-channels window (62/72) its alternate flag; the recorded-channels
// window (59/69) its review flag. Until they are wired the chosen channel
// is the one the page had.
int FtChosenTriggerChannelPlaceholder();
int FtChosenPowerItemPlaceholder();
void FtClearCustomChannelsAlternatePlaceholder();
void FtSetAcquisitionChannelsReviewPlaceholder();
void FtClearAcquisitionChannelsReviewPlaceholder();
void FtPrepareChannelChoicePlaceholder(int channel);
