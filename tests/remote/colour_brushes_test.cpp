// COLOR and DEFLOG run on the main processing thread; the brushes they
// recolour belong to the user-interface thread and change there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/setup_record.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_services.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/shell_fixture.h"

namespace {

using ColourBrushes = ShellFixture;

uint32_t ColourOf(const XRPtr<IXRSolidColorBrush>& brush) {
    XRColor colour = 0;
    brush->GetColor(&colour);
    return colour;
}

// The commands as the main loop runs them, on a thread of its own.
void RunOnProcessingThread(const std::string& commands) {
    std::thread processing([&commands] {
        ResetRemoteInterpreter();
        gRemoteMode = 1;
        AppendRemoteInput(reinterpret_cast<const uint8_t*>(commands.data()), static_cast<uint32_t>(commands.size()));
        for (int pass = 0; pass < 1000 && (gRemotePendingCount.load() > 0 || RemoteInputWaiting() != 0); ++pass) {
            ProcessRemoteCommands();
        }
    });
    processing.join();
}

TEST_F(ColourBrushes, ChannelAndLogicColoursReachTheirBrushesOnTheInterfaceThread) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.color[0] = 0;
        gSetup.LogicColour[1] = 0;
    }
    UpdateSharedBrushColours();
    Dispatch();  // this thread is the window's loop thread from now on
    ASSERT_EQ(ColourOf(gChannelBrushes[0]), 0xFF000000u);
    RunOnProcessingThread("CHannel A1\nCOLOR 100,0,0\nDEFLOG 2,0,100,0,'Valve'\n");
    EXPECT_EQ(gSetup.color[0], 0x0000FFu);
    EXPECT_EQ(ColourOf(gChannelBrushes[0]), 0xFF000000u) << "not from the processing thread";
    Dispatch();
    EXPECT_EQ(ColourOf(gChannelBrushes[0]), 0xFFFF0000u) << "red";
    EXPECT_EQ(ColourOf(gLogicBrushes[1]), 0xFF00FF00u) << "green";
}

}  // namespace
