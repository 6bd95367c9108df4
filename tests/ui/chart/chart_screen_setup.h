// Puts channels on the F(t) page's chart screens the way a user does: a
// module display page whose slots hold them, a screen count, and the
// recorded and shown channels; restores the display pages afterwards.
#pragma once
#include <initializer_list>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "platform/os/os_sync.h"
#include "ui/chart/ft/page_ft.h"

class ChartScreenSetup {
public:
    ChartScreenSetup(std::initializer_list<int> channels, int screens, float traceHeight) : saved_(gDisplayPages) {
        if (!gDisplayPagesMutex) gDisplayPagesMutex = OsCreateMutex();
        DisplayPage& page = gDisplayPages.Pages[kFirstModulePage];
        page = DisplayPage{};
        page.PageNumber = kFirstModulePage;
        for (int& slot : page.SlotChannel) slot = -1;
        for (int& screen : page.SlotScreen) screen = -1;
        for (int& scale : page.ScreenScaleChannel) scale = -1;
        int slot = 0;
        for (int channel : channels) {
            page.SlotChannel[slot++] = channel;
            ChannelSetAdd(&gSetup.RecordedChannels, channel);
            ChannelSetAdd(&gSetup.MeterChannels, channel);
        }
        gDisplayPages.CurrentPage = kFirstModulePage;
        gSetup.ChartLayout.BandCount = static_cast<uint8_t>(screens);
        gFtShownChannelCount = static_cast<uint8_t>(slot);
        heightSaved_ = gFtTraceHeight;
        gFtTraceHeight = traceHeight;
        // As the trace step takes them.
        TakeZoneSettings();
    }
    ~ChartScreenSetup() {
        gDisplayPages = saved_;
        gFtTraceHeight = heightSaved_;
        gFtShownChannelCount = 0;
    }

private:
    DisplayPageTable saved_;
    float heightSaved_;
};
