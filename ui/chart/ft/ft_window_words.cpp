#include "ui/chart/ft/ft_window_words.h"

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/pickers/channel_pickers.h"
#include "ui/shell/status_bar.h"

void StatusUpdateForPage(IXRUIElement* status) {
    if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(status)) {
        XRPtr<IXRCustomUserControl> object;
        if (SUCCEEDED(control->GetCustomUserControl(&object)))
            if (auto* bar = dynamic_cast<Status*>(object.Get())) bar->UpdateForPage();
    }
}

// The channel picker (pop-up 64, 71 on the ten-input model) opens on the
// channel its words hold and answers in its result word.
void FtPrepareSingleChannelChoice(int channel) {
    const int16_t shown = static_cast<int16_t>(channel >= 0 && channel < kChannelSlots ? channel : 0);
    if (gTenChannelVariant.load() != 0) {
        gChannelChoiceCurrent10 = gChannelChoiceResult10 = shown;
    } else {
        gChannelChoiceCurrent = gChannelChoiceResult = shown;
    }
}
int FtChosenChannel() {
    return gTenChannelVariant.load() != 0 ? gChannelChoiceResult10 : gChannelChoiceResult;
}
void FtClearCustomChannelsAlternate() {}

// The choice of one of A1 to A4 (pop-up 13) opens on its word and answers
// in it; a channel past A4 is left as it is, so that closing the window
// without a choice keeps it.
void FtPrepareChannelChoice(int channel) {
    gChosenChannel = static_cast<uint8_t>(channel >= 0 && channel < kChannelSlots ? channel : 0);
}
int FtChosenChoiceChannel() { return gChosenChannel; }

// The recorded-channels window (59/69) opened from the chart page offers
// what the acquisition memory holds while this flag is set.
void FtSetAcquisitionChannelsReview() { gAcquisitionFromChart = gAcquisitionFromChart10 = 1; }
void FtClearAcquisitionChannelsReview() { gAcquisitionFromChart = gAcquisitionFromChart10 = 0; }
