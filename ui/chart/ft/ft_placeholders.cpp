#include "ui/chart/ft/ft_placeholders.h"

#include "core/setup_record.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/status_bar.h"

namespace {
int gSingleChannelChoice = 0;
}  // namespace

void StatusUpdateForPage(IXRUIElement* status) {
    if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(status)) {
        XRPtr<IXRCustomUserControl> object;
        if (SUCCEEDED(control->GetCustomUserControl(&object)))
            if (auto* bar = dynamic_cast<Status*>(object.Get())) bar->UpdateForPage();
    }
}

void FtPrepareSingleChannelChoicePlaceholder(int channel) { gSingleChannelChoice = channel; }
int FtChosenChannelPlaceholder() { return gSingleChannelChoice; }
int FtChosenTriggerChannelPlaceholder() { return gSetup.DisplayTriggerChannel; }
int FtChosenPowerItemPlaceholder() { return gFtSelectedChannel; }
void FtClearCustomChannelsAlternatePlaceholder() {}
void FtSetAcquisitionChannelsReviewPlaceholder() {}
void FtClearAcquisitionChannelsReviewPlaceholder() {}
void FtPrepareChannelChoicePlaceholder(int) {}
