/*
 * Lets the F(t) page exchange a channel choice with the picker pop-ups and asks the status control
 * to lay itself out again. FtPrepareSingleChannelChoice must run before the picker opens;
 * FtChosenChannel then reads the answer from the same pair of words, which gTenChannelVariant
 * selects in both.
 */
#include "ui/chart/ft/ft_placeholders.h"

#include "core/setup_record.h"
#include "ui/chart/ft/page_ft.h"
#include "runtime/program_entry.h"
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
    // A channel outside 0 to kChannelSlots - 1 opens the picker on 0. The result word is preset as
    // well, so a picker that writes no answer leaves FtChosenChannel returning the channel it
    // opened on.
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
int FtChosenTriggerChannelPlaceholder() { return gSetup.DisplayTriggerChannel; }
int FtChosenPowerItemPlaceholder() { return gFtSelectedChannel; }
void FtClearCustomChannelsAlternatePlaceholder() {}
void FtSetAcquisitionChannelsReviewPlaceholder() {}
void FtClearAcquisitionChannelsReviewPlaceholder() {}
void FtPrepareChannelChoicePlaceholder(int) {}
